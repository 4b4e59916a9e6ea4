/*
 * Runs SQL through a connection, a command and a recordset owned by one CADODatabase, and turns
 * failures into text. Open has to succeed first: it connects with a given string or with a
 * database file remembered in the profile or picked by the user, and creates the other two
 * objects. The statement methods refuse to work without them, take the same lock and close what an
 * earlier statement left open in the shared recordset. Provider calls report failure by HRESULT,
 * and the text is then fetched from the connection. The operation log uses a short-lived database
 * object of its own for each entry.
 */
#include "adodatabase.h"

#include <new>
#include <strings.h>

// While this is empty, WriteOperateLog opens the database file remembered in the profile, or asks
// the user for one.
CString g_OperateLogConnect;
CString g_OperateAccount;

namespace {

constexpr LONG kMaxCommandTimeout = 100000; // seconds; a stored value from here on means no limit (0)
constexpr char kProfileSection[] = "Configure";
constexpr char kTimeoutKey[] = "QueryTimeOut";
constexpr char kDatabaseFileKey[] = "DatabaseFile";

// The name "pwd" must match as a whole, whereas "password" may stand anywhere in the key, so
// "Database Password" counts as well. Case and surrounding blanks do not matter.
bool IsSecretKey(CString key) {
    key.Trim();
    key.MakeLower();
    return key == "pwd" || key.Find("password") >= 0;
}

} // namespace

// Copies the string piece by piece between semicolons and replaces the value of each secret key:
// "Data Source=a.db;Pwd=x;" becomes "Data Source=a.db;Pwd=***;". Pieces without "=" or without a
// name before it are copied unchanged.
CString MaskConnectionSecrets(const CString& connect) {
    CString out;
    int start = 0;
    while (start <= connect.GetLength()) {
        int end = connect.Find(';', start);
        if (end < 0)
            end = connect.GetLength();
        CString pair = connect.Mid(start, end - start);
        const int eq = pair.Find('=');
        if (eq > 0 && IsSecretKey(pair.Left(eq)))
            pair = pair.Left(eq + 1) + "***";
        out += pair;
        // A semicolon is put back only where one was found, so a string without a trailing one
        // does not gain it.
        if (end < connect.GetLength())
            out += ';';
        start = end + 1;
    }
    return out;
}

CADODatabase::CADODatabase() {
    // The stored number is taken as it is; Open brings it into range before it is used.
    commandTimeout = (LONG)winport::GetAppProfileInt(kProfileSection, kTimeoutKey, 0);
}

CADODatabase::~CADODatabase() {
    Close();
}

// Writes to the trace only. A caller whose statement failed learns it from the FALSE or 0
// returned; just Open also shows the text to the user.
void CADODatabase::ReportError(LPCTSTR text) {
    TRACE("%s\n", text);
}

// Lists all errors the connection holds, one paragraph each, without the line breaks after the
// last. The result is empty without a connection or without errors, and ErrorText relies on that
// to fall back on the HRESULT.
CString CADODatabase::GetProviderError() const {
    CString text;
    if (!connection)
        return text;
    for (const AdoError& e : connection->GetErrors()) {
        text.AppendFormat("State: %s; Native: %d; Description: %s; ", (LPCTSTR)e.sqlState, (int)e.nativeError,
                          (LPCTSTR)e.description);
        text += "\n\n";
    }
    return text.GetLength() >= 2 ? text.Left(text.GetLength() - 2) : text;
}

CString CADODatabase::GetComError(const AdoErrorInfo& error) const {
    CString text;
    text.Format("HRESULT: 0x%08lx; Error: %s", (DWORD)error.code, (LPCTSTR)AdoErrorMessage(error.code));
    if (error.hasInfo) {
        text += "; Source: " + error.source;
        text += "; Description: " + error.description;
    }
    return text;
}

// Describes only the first of the connection's errors. The error passed in is used when the
// connection has none to offer.
CString CADODatabase::GetErrorReport(const AdoErrorInfo& error) const {
    CString text;
    if (connection && !connection->GetErrors().empty()) {
        const AdoError& e = connection->GetErrors().front();
        text.AppendFormat("Error #%d\n", (int)e.number);
        text.AppendFormat(" %s\n", (LPCTSTR)e.description);
        text.AppendFormat(" (Source: %s)\n", (LPCTSTR)e.source);
        text.AppendFormat(" (SQL State: %s)\n", (LPCTSTR)e.sqlState);
        text.AppendFormat(" (NativeError: %d)\n", (int)e.nativeError);
        if (e.helpFile.IsEmpty()) {
            text += "\tNo Help file available\n";
        } else {
            text.AppendFormat("\t(HelpFile: %s\n)", (LPCTSTR)e.helpFile);
            text.AppendFormat("\t(HelpContext: %ld\n)", e.helpContext);
        }
        return text;
    }
    text = "Error\n";
    text.AppendFormat("\tCode = %08lx\n", (DWORD)error.code);
    text.AppendFormat("\tCode meaning = %s", (LPCTSTR)AdoErrorMessage(error.code));
    text.AppendFormat("\tSource = %s\n", (LPCTSTR)error.source);
    text.AppendFormat("\tDescription = %s\n", (LPCTSTR)error.description);
    return text;
}

CString CADODatabase::ErrorText(const AdoErrorInfo& error) const {
    const CString provider = GetProviderError();
    return provider.IsEmpty() ? GetComError(error) : provider;
}

// Returns the remembered path without a dialog unless promptNew is set or nothing is stored. It
// does not look whether that file exists; a failure shows when Open connects. An empty result
// means the user cancelled.
CString CADODatabase::ChooseDatabase(BOOL promptNew) {
    CString file = winport::GetAppProfileString(kProfileSection, kDatabaseFileKey, "");
    if (!promptNew && !file.IsEmpty())
        return file;
    CFileDialog dialog(TRUE, "db", promptNew ? nullptr : (LPCTSTR)file, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "Database files (*.db;*.sqlite)|*.db;*.sqlite|All files (*.*)|*.*||", AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return CString();
    file = dialog.GetPathName();
    if (!winport::WriteAppProfileString(kProfileSection, kDatabaseFileKey, file)) {
        // The database chosen is opened now; the user learns it will be asked for again the next time.
        CString message;
        message.Format("The database chosen could not be saved in %s. It is used this time.",
                       (LPCTSTR)winport::GetAppProfileFile());
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    return file;
}

// A null or empty connect string leads to ChooseDatabase. FALSE comes back without any message
// when the user cancels there, since no error text is set.
BOOL CADODatabase::Open(LPCTSTR connect, BOOL promptNew) {
    BOOL result = FALSE;
    CString errorText;
    try {
        if (connect && *connect) {
            connection = std::make_unique<AdoConnection>();
            connectionString = connect;
        } else {
            const CString file = ChooseDatabase(promptNew);
            if (!file.IsEmpty()) {
                connection = std::make_unique<AdoConnection>();
                connectionString = "Data Source=" + file + ";";
                TRACE("Connect String: %s\n", (LPCTSTR)MaskConnectionSecrets(connectionString));
            } else {
                // The empty string is what makes a cancelled choice skip the connecting below.
                connectionString.Empty();
            }
        }
        if (!connectionString.IsEmpty()) {
            TRACE("Establishing new connection...");
            const HRESULT hr = connection->Open(connectionString, "", "", adConnectUnspecified);
            // Read after a failed attempt too, because Close and SetCommandTimeOut go by this
            // member.
            state = connection->GetState();
            if (FAILED(hr)) {
                errorText = ErrorText(connection->LastError());
            } else {
                if (!command)
                    command = std::make_unique<AdoCommand>();
                // The command may be left from an earlier Open and would still point to the
                // connection that was just replaced.
                command->SetActiveConnection(connection.get());
                // 100000 and -1 both become 0, while 99999 is kept. The value in the profile is
                // not rewritten.
                if (commandTimeout >= kMaxCommandTimeout || commandTimeout < 0)
                    commandTimeout = 0;
                connection->SetCommandTimeout(commandTimeout);
                if (!recordset)
                    recordset = std::make_unique<AdoRecordset>();
                result = TRUE;
            }
        }
    } catch (const std::bad_alloc&) {
        errorText = winport::Utf8ToAcp("发生内存溢出错误\n");
    } catch (...) {
        errorText = winport::Utf8ToAcp("Open Database 发生错误\n");
    }
    if (!errorText.IsEmpty())
        ReportError(errorText);
    if (!result && !errorText.IsEmpty() &&
        AfxMessageBox(errorText, MB_RETRYCANCEL | MB_ICONQUESTION) == IDRETRY) {
        // Retry goes through the file dialog even if the first attempt had a connection string
        // from the caller. The calls nest until one connects or the user gives up.
        connectionString.Empty();
        return Open(nullptr, TRUE);
    }
    return result;
}

// May be called repeatedly, as each step checks for its object. The connection object is released
// last because the command and the recordset work on it. Afterwards statements fail until the next
// Open.
void CADODatabase::Close() {
    if (connection) {
        if (state == adStateOpen)
            connection->Close();
        state = connection->GetState();
    }
    if (recordset) {
        CloseRecordset();
        recordset.reset();
    }
    command.reset();
    connection.reset();
}

void CADODatabase::CloseRecordset() {
    recordsetInterface = FALSE;
    if (recordset && recordset->GetState() == adStateOpen)
        recordset->Close();
}

// Opens the recordset on the statement and closes it again at once, so rows it may yield are
// dropped and only success or failure is returned.
BOOL CADODatabase::ExecuteSQL(LPCTSTR sql) {
    busy = TRUE;
    CSingleLock hold(&lock, TRUE);
    BOOL result = TRUE;
    CloseRecordset();
    if (!recordset || !connection) {
        result = FALSE;
        ReportError(winport::Utf8ToAcp("ExecuteSQL 发生错误\n"));
    } else if (FAILED(recordset->Open(sql, connection.get(), adOpenDynamic, adLockOptimistic, adCmdText))) {
        result = FALSE;
        ReportError(ErrorText(connection->LastError()));
    }
    CloseRecordset();
    hold.Unlock();
    busy = FALSE;
    return result;
}

// Binds the values to the question marks in their order, so they are never read as SQL. It runs on
// the command object and needs no recordset.
BOOL CADODatabase::ExecuteSQL(LPCTSTR sql, const std::vector<AdoValue>& parameters) {
    busy = TRUE;
    CSingleLock hold(&lock, TRUE);
    BOOL result = TRUE;
    CloseRecordset();
    if (!command || !connection) {
        result = FALSE;
        ReportError(winport::Utf8ToAcp("ExecuteSQL 发生错误\n"));
    } else {
        command->SetActiveConnection(connection.get());
        command->SetCommandText(sql);
        // The command is reused: without this a call with three values after one with four would
        // carry seven.
        command->ClearParameters();
        for (const AdoValue& v : parameters)
            command->AppendParameter(v);
        if (FAILED(command->Execute())) {
            result = FALSE;
            ReportError(ErrorText(connection->LastError()));
        }
    }
    hold.Unlock();
    busy = FALSE;
    return result;
}

// Does nothing unless the connection is open. The number is kept and saved only after the
// connection has accepted it, so a refused one changes neither the member nor the profile; objects
// made later read it in their constructor.
void CADODatabase::SetCommandTimeOut(LONG seconds) {
    if (state != adStateOpen || !connection)
        return;
    if (FAILED(connection->SetCommandTimeout(seconds))) {
        ReportError(winport::Utf8ToAcp("SetCommandTimeOut 发生错误\n"));
        return;
    }
    commandTimeout = seconds;
    winport::WriteAppProfileInt(kProfileSection, kTimeoutKey, seconds);
}

// Counts by stepping through the rows. A negative limit stops at the first row, so the answer is 1
// or 0 and tells only whether there is any. 0 is also returned without a connection or when the
// statement fails.
LONG CADODatabase::QueryRowCount(LPCTSTR sql, LONG, LONG limit) {
    CSingleLock hold(&lock, TRUE);
    recordsetInterface = FALSE;
    if (!recordset || !connection)
        return 0;
    if (recordset->GetState() == adStateOpen)
        recordset->Close();
    recordset->SetCursorLocation(adUseClient);
    if (FAILED(recordset->Open(sql, connection.get(), adOpenKeyset, adLockOptimistic, adCmdText))) {
        ReportError(connection->LastError().description);
        return 0;
    }
    // The recordset stays open after the return, and this flag stays set until the next statement
    // or Close resets it.
    recordsetInterface = TRUE;
    LONG count = 0;
    if (recordset->GetState() == adStateOpen && recordset->GetFieldCount() > 0) {
        while (!recordset->IsEOF()) {
            ++count;
            if (limit < 0 || FAILED(recordset->MoveNext()))
                break;
        }
    }
    return count;
}

// Opens and closes its own connection, so a statement the caller has in progress elsewhere is not
// disturbed. An xid of 0 means there is none, and the column is left out of the insert. Widening
// to LONGLONG keeps values above 0x7FFFFFFF positive.
void WriteOperateLog(DWORD xid, LPCTSTR memo) {
    CADODatabase db;
    if (!db.Open(g_OperateLogConnect, FALSE))
        return;
    const CString now = COleDateTime::GetCurrentTime().Format("%Y-%m-%d %H:%M:%S");
    const CString text = memo ? memo : "";
    // The account and memo are bound, never part of the statement's text.
    if (xid != 0)
        db.ExecuteSQL("insert into OperateLog (Account, OperateTime, XID, Memo) values (?, ?, ?, ?)",
                      {g_OperateAccount, now, LONGLONG(xid), text});
    else
        db.ExecuteSQL("insert into OperateLog (Account, OperateTime, Memo) values (?, ?, ?)",
                      {g_OperateAccount, now, text});
    db.Close();
}

int ShowPromptMessage(LPCTSTR text, UINT type) {
    CWnd* main = AfxGetMainWnd();
    return ::MessageBox(main ? main->m_hWnd : nullptr, text, winport::Utf8ToAcp("提示信息"), type);
}

COleDateTime DBTimeStampToDateTime(const DBTIMESTAMP& stamp) {
    return COleDateTime(stamp.year, stamp.month, stamp.day, stamp.hour, stamp.minute, stamp.second);
}

// Sets the fields from year to second, so anything finer than a second is not carried over; other
// content of stamp stays as the caller left it.
void DateTimeToDBTimeStamp(const COleDateTime& time, DBTIMESTAMP& stamp) {
    stamp.year = (SHORT)time.GetYear();
    stamp.month = (USHORT)time.GetMonth();
    stamp.day = (USHORT)time.GetDay();
    stamp.hour = (USHORT)time.GetHour();
    stamp.minute = (USHORT)time.GetMinute();
    stamp.second = (USHORT)time.GetSecond();
}
