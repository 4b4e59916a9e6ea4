// Access to the operation-log database: a connection wrapper with its command and recordset, the insert
// of one operation-log row into table OperateLog, and small helpers for prompts and database times.
//
// The database is chosen by a connection string; an empty one takes the database file kept in the
// application profile ("Configure", "DatabaseFile"), or asks the user for a file and keeps the choice.
// Values go into statements only as bound parameters. Failures end in the error sink (the debug trace);
// only Open shows a message box, offering to choose another database.
#pragma once

#include "adodb.h"
#include "winport.h"

#include <atomic>
#include <memory>
#include <vector>

class CADODatabase {
public:
    CADODatabase();
    virtual ~CADODatabase();
    CADODatabase(const CADODatabase&) = delete;
    CADODatabase& operator=(const CADODatabase&) = delete;

    // 1 when the connection is open, else 0.
    BOOL Open(LPCTSTR connect, BOOL promptNew);
    void Close();
    // Runs one statement; 1 on success.
    BOOL ExecuteSQL(LPCTSTR sql);
    // Runs one statement with values bound to its '?' places in order; 1 on success.
    BOOL ExecuteSQL(LPCTSTR sql, const std::vector<AdoValue>& parameters);
    void CloseRecordset();
    void SetCommandTimeOut(LONG seconds);
    // Counts the rows sql gives, stopping after the first when limit is negative. options is accepted for
    // callers of the wider interface and has no effect here.
    LONG QueryRowCount(LPCTSTR sql, LONG options, LONG limit);

    // Where every error text goes: the debug trace.
    virtual void ReportError(LPCTSTR text);

    CString GetProviderError() const;
    CString GetComError(const AdoErrorInfo& error) const;
    CString GetErrorReport(const AdoErrorInfo& error) const;

    CString connectionString;
    std::unique_ptr<AdoConnection> connection;
    std::unique_ptr<AdoCommand> command;
    std::unique_ptr<AdoRecordset> recordset;
    std::atomic<BOOL> busy{FALSE};
    CMutex lock;
    LONG state = adStateClosed;
    LONG commandTimeout = 0;         // seconds
    BOOL recordsetInterface = FALSE; // a row count's recordset is held

private:
    // The error text of a failed call: the provider's errors, else the code's text.
    CString ErrorText(const AdoErrorInfo& error) const;
    // Picks the database: the profile's file, or the user's choice; empty when there is none.
    CString ChooseDatabase(BOOL promptNew);
};

// The connection string the operation log is written with and the account it names; empty until the
// program sets them.
extern CString g_OperateLogConnect;
extern CString g_OperateAccount;

// Writes one row into OperateLog: the account, the local time "%Y-%m-%d %H:%M:%S", the XID when it is
// not 0, and the memo. Failures go to the debug trace only.
void WriteOperateLog(DWORD xid, LPCTSTR memo);

// A message box owned by the main window with the caption "提示信息"; returns the button pressed.
int ShowPromptMessage(LPCTSTR text, UINT type);

// Database timestamps and date-time values (the fraction is neither read nor written).
COleDateTime DBTimeStampToDateTime(const DBTIMESTAMP& stamp);
void DateTimeToDBTimeStamp(const COleDateTime& time, DBTIMESTAMP& stamp);

// A connection string with the value of every password key ("Password", "Pwd", "...Password") replaced
// by "***", for traces.
CString MaskConnectionSecrets(const CString& connect);
