// The data-access objects over SQLite (see include/adodb.h).
#include "adodb.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <strings.h>

namespace {

// Blanks and ';' may follow the one statement of a text; anything else is a second statement.
bool OnlyEndOfStatement(const char* tail) {
    // The tail starts just past the first statement, so "select 1;; " leaves "; " and passes,
    // while "select 1; -- x" stops at '-' and is refused. A null or empty tail passes.
    for (; tail && *tail; ++tail)
        if (!std::strchr(" \t\r\n;", *tail))
            return false;
    return true;
}

// The SQL state that the database's error code stands for.
const char* SqlStateOf(int code) {
    // Extended codes keep the primary code in their low byte: 2067, a unique constraint, gives 19,
    // which is SQLITE_CONSTRAINT, hence "23000". Callers can therefore pass either form.
    switch (code & 0xFF) {
    case SQLITE_CONSTRAINT:
        return "23000";
    case SQLITE_ERROR:
        return "42000";
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return "08001";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "HYT00";
    default:
        return "HY000";
    }
}

// The value of key in a connection string, trimmed; empty when the key is missing.
CString ConnectionValue(const CString& text, LPCTSTR key) {
    int start = 0;
    // A text that ends in ';' gets one last pass with an empty pair; the step to end + 1 then ends
    // the loop.
    while (start <= text.GetLength()) {
        int end = text.Find(';', start);
        if (end < 0)
            end = text.GetLength();
        const CString pair = text.Mid(start, end - start);
        const int eq = pair.Find('=');
        // Only the first '=' splits a pair, so a value may hold more of them; a pair with no name
        // is skipped. In "A=1;Data Source = x.db" the second pair splits at 12, and both sides are
        // trimmed to "Data Source" and "x.db".
        if (eq > 0) {
            CString name = pair.Left(eq);
            name.Trim();
            if (strcasecmp(name, key) == 0) {
                CString value = pair.Mid(eq + 1);
                value.Trim();
                // The first match wins, even when its value is empty; a later pair with the same
                // key is not looked at.
                return value;
            }
        }
        start = end + 1;
    }
    return CString();
}

} // namespace

CString AdoErrorMessage(HRESULT code) {
    switch (code) {
    case S_OK:
        return "The operation completed successfully.";
    case E_FAIL:
        return "Unspecified error";
    case E_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG:
        return "The parameter is incorrect.";
    case ADO_E_OBJECT_CLOSED:
        return "Operation is not allowed when the object is closed.";
    case ADO_E_OBJECT_OPEN:
        return "Operation is not allowed when the object is open.";
    default:
        return AfxFormat("Unknown error 0x%08lX", (DWORD)code);
    }
}

// ---- connection

AdoConnection::AdoConnection() = default;

AdoConnection::~AdoConnection() {
    Close();
}

void AdoConnection::ClearErrors() {
    m_errors.clear();
    m_lastError = AdoErrorInfo{};
}

// Replaces the error list with this one entry and mirrors it in the last error, so the two agree.
// Returning the code lets a caller fail and return in one statement.
HRESULT AdoConnection::Fail(HRESULT code, LPCTSTR description, LONG native, LPCTSTR sqlState) {
    AdoError e;
    e.number = code;
    e.description = description;
    e.source = "SQLite";
    e.sqlState = sqlState;
    e.nativeError = native;
    m_errors.assign(1, e);
    m_lastError.code = code;
    m_lastError.hasInfo = TRUE;
    m_lastError.source = e.source;
    m_lastError.description = e.description;
    return code;
}

// Reads the handle's latest error, so it must run before another call on the same handle replaces
// it. It needs m_db, which Open sets only at its end.
HRESULT AdoConnection::FailFromDatabase() {
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_ERROR;
    return Fail(code == SQLITE_NOMEM ? E_OUTOFMEMORY : ADO_E_PROVIDER,
                m_db ? sqlite3_errmsg(m_db) : "no database", code, SqlStateOf(code));
}

HRESULT AdoConnection::Open(LPCTSTR connectionString, LPCTSTR, LPCTSTR, LONG) {
    ClearErrors();
    // This failure leaves the open database and its connection string as they were; only the
    // errors change.
    if (m_db)
        return Fail(ADO_E_OBJECT_OPEN, "The connection is open already.");
    const CString text = connectionString ? connectionString : "";
    const CString source = ConnectionValue(text, "Data Source");
    if (source.IsEmpty())
        return Fail(E_INVALIDARG, "The connection string names no Data Source.", 0, "IM002");
    const std::string path = winport::NativePath(source);
    if (path.empty())
        return Fail(ADO_E_PROVIDER, "The database file's drive does not exist.", SQLITE_CANTOPEN, "08001");
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new, empty database.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close that frees it.
        const CString message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return Fail(ADO_E_PROVIDER, message, rc, SqlStateOf(rc));
    }
    // A file that is not a database is found only when it is first read.
    if (sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const int code = sqlite3_extended_errcode(db);
        const CString message = sqlite3_errmsg(db);
        sqlite3_close(db);
        return Fail(ADO_E_PROVIDER, message, code, SqlStateOf(code));
    }
    // The members change only after both checks have passed, so a failed Open leaves the
    // connection closed.
    m_db = db;
    m_connectionString = text;
    // The wait is a setting of the handle, so a time-out chosen before Open, or kept from an
    // earlier one, is applied here.
    SetCommandTimeout(m_timeout);
    return S_OK;
}

HRESULT AdoConnection::Close() {
    if (!m_db)
        return ADO_E_OBJECT_CLOSED;
    // With statements still unfinalized, this form of close keeps the database alive until the
    // last of them is finalized. An open recordset still points to this object for its errors, so
    // the object itself must outlive the recordset's use.
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    return S_OK;
}

HRESULT AdoConnection::SetCommandTimeout(LONG seconds) {
    if (seconds < 0)
        return Fail(E_INVALIDARG, "The time-out cannot be negative.");
    m_timeout = seconds;
    // SQLite takes milliseconds in an int: 30 becomes 30000. Zero, or a value whose product would
    // overflow, becomes INT_MAX, since SQLite reads 0 as no waiting at all.
    if (m_db)
        sqlite3_busy_timeout(m_db, seconds == 0 || seconds > INT_MAX / 1000 ? INT_MAX : int(seconds * 1000));
    return S_OK;
}

// ---- command

HRESULT AdoCommand::Execute(LONG* rows) {
    // With no connection there is no error list to write to, so the code is all the caller gets.
    if (!m_connection || !m_connection->Handle())
        return m_connection ? m_connection->Fail(ADO_E_OBJECT_CLOSED, AdoErrorMessage(ADO_E_OBJECT_CLOSED))
                            : ADO_E_OBJECT_CLOSED;
    m_connection->ClearErrors();
    sqlite3* db = m_connection->Handle();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db, m_text, -1, &stmt, &tail) != SQLITE_OK)
        return m_connection->FailFromDatabase();
    // Preparing an empty or comment-only text succeeds but gives no statement, hence the null
    // check; finalizing null does nothing.
    if (!stmt || !OnlyEndOfStatement(tail)) {
        sqlite3_finalize(stmt);
        return m_connection->Fail(ADO_E_PROVIDER, "A command holds exactly one statement.", SQLITE_ERROR,
                                  "42000");
    }
    // SQLite would run a place left unbound as NULL, so a mismatch is refused first. Parameters
    // stay after Execute: adding two more for a second run of a two-place command makes 4 against
    // 2, unless ClearParameters is called between.
    if (sqlite3_bind_parameter_count(stmt) != (int)m_parameters.size()) {
        sqlite3_finalize(stmt);
        return m_connection->Fail(E_INVALIDARG, "The parameters do not match the command's places.",
                                  SQLITE_RANGE, "07002");
    }
    int rc = SQLITE_OK;
    for (size_t i = 0; i < m_parameters.size() && rc == SQLITE_OK; ++i) {
        const int place = int(i) + 1;
        const AdoValue& v = m_parameters[i];
        switch (v.kind) {
        case AdoValue::Integer:
            rc = sqlite3_bind_int64(stmt, place, v.integer);
            break;
        case AdoValue::Real:
            rc = sqlite3_bind_double(stmt, place, v.real);
            break;
        case AdoValue::Text:
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text.
            rc = sqlite3_bind_text(stmt, place, v.text, v.text.GetLength(), SQLITE_TRANSIENT);
            break;
        default:
            rc = sqlite3_bind_null(stmt, place);
        }
    }
    // Rows are stepped over and dropped, so the statement runs to its end. After a failed bind it
    // does not run, and rc goes to the check below as an error.
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        return m_connection->FailFromDatabase();
    if (rows)
        *rows = LONG(sqlite3_changes(db));
    return S_OK;
}

// ---- recordset

AdoRecordset::~AdoRecordset() {
    Close();
}

HRESULT AdoRecordset::Open(LPCTSTR source, AdoConnection* connection, CursorTypeEnum, LockTypeEnum, LONG) {
    if (m_stmt)
        return connection ? connection->Fail(ADO_E_OBJECT_OPEN, AdoErrorMessage(ADO_E_OBJECT_OPEN))
                          : ADO_E_OBJECT_OPEN;
    if (!connection || !connection->Handle())
        return connection ? connection->Fail(ADO_E_OBJECT_CLOSED, AdoErrorMessage(ADO_E_OBJECT_CLOSED))
                          : ADO_E_OBJECT_CLOSED;
    connection->ClearErrors();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection->Handle(), source ? source : "", -1, &stmt, &tail) != SQLITE_OK)
        return connection->FailFromDatabase();
    if (!stmt || !OnlyEndOfStatement(tail)) {
        sqlite3_finalize(stmt);
        return connection->Fail(ADO_E_PROVIDER, "A command holds exactly one statement.", SQLITE_ERROR,
                                "42000");
    }
    // The first step runs here, so a statement that returns no rows has done all its work before
    // Open returns.
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_finalize(stmt);
        return connection->FailFromDatabase();
    }
    if (sqlite3_column_count(stmt) == 0) {
        sqlite3_finalize(stmt); // a statement without rows leaves the recordset closed
        return S_OK;
    }
    m_connection = connection;
    m_stmt = stmt;
    // A query that finds nothing still opens the recordset, already at its end, so callers test
    // IsEOF before reading a field.
    m_eof = rc == SQLITE_DONE;
    return S_OK;
}

HRESULT AdoRecordset::Close() {
    if (!m_stmt)
        return ADO_E_OBJECT_CLOSED;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    m_eof = TRUE;
    return S_OK;
}

// With one row, the first call returns S_OK and sets the end, and the second fails.
HRESULT AdoRecordset::MoveNext() {
    if (!m_stmt)
        return ADO_E_OBJECT_CLOSED;
    if (m_eof)
        return m_connection->Fail(ADO_E_PROVIDER, "Either BOF or EOF is True.", 0, "HY109");
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return S_OK;
    // Set after an error too: another step would make SQLite run the statement again from the
    // start.
    m_eof = TRUE;
    return rc == SQLITE_DONE ? S_OK : m_connection->FailFromDatabase();
}

LONG AdoRecordset::GetFieldCount() const {
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

HRESULT AdoRecordset::GetCollect(LONG field, AdoValue& value) const {
    if (!m_stmt)
        return ADO_E_OBJECT_CLOSED;
    // Failures here return only a code: value keeps what it held and the connection's error list
    // is not touched.
    if (m_eof || field < 0 || field >= GetFieldCount())
        return E_INVALIDARG;
    switch (sqlite3_column_type(m_stmt, field)) {
    case SQLITE_INTEGER:
        value = LONGLONG(sqlite3_column_int64(m_stmt, field));
        break;
    case SQLITE_FLOAT:
        value = sqlite3_column_double(m_stmt, field);
        break;
    case SQLITE_NULL:
        value = AdoValue();
        break;
    default: {
        // Blobs come through here as well as texts. The text is fetched before its byte count,
        // because the fetch may convert the value and change its length.
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, field));
        value = CString(text ? text : "", sqlite3_column_bytes(m_stmt, field));
    }
    }
    return S_OK;
}
