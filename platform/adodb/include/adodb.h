// The database objects the station's operation log is written through: a connection, a command with
// bound parameters and a recordset, in the shape of the platform's data-access objects, over SQLite.
//
// A connection string is a list of "key=value" pairs separated by ';'. "Data Source" names the database
// file (a Windows path; the file must exist: an empty file is an empty database); other keys, among them
// any user or password, are accepted and not used, since a database file has no logins. Calls return an
// HRESULT; a failed call leaves its errors in the connection's error list and in LastError().
//
// A statement text holds one statement: text after it (other than blanks and ';') is refused, so one
// call can never run a second statement. Values from outside go into a statement only as parameters of a
// command ('?' places), never as text.
#pragma once

#include "winport.h"

#include <cstddef>
#include <memory>
#include <vector>

#define ADODB_API __attribute__((visibility("default")))

typedef LONG HRESULT;
#ifndef S_OK
#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#endif
#ifndef E_FAIL
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#endif
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

// The data-access error codes this layer reports.
#define ADO_E_OBJECT_CLOSED ((HRESULT)0x800A0E78L) // the operation needs an open object
#define ADO_E_OBJECT_OPEN ((HRESULT)0x800A0E79L)   // the object is open already
#define ADO_E_PROVIDER ((HRESULT)0x80004005L)      // the database reported an error

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };
enum CursorTypeEnum {
    adOpenUnspecified = -1,
    adOpenForwardOnly = 0,
    adOpenKeyset = 1,
    adOpenDynamic = 2,
    adOpenStatic = 3
};
enum LockTypeEnum { adLockUnspecified = -1, adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3 };
enum CommandTypeEnum { adCmdUnspecified = -1, adCmdText = 1 };
enum CursorLocationEnum { adUseServer = 2, adUseClient = 3 };
enum ConnectOptionEnum { adConnectUnspecified = -1 };

// The OLE DB timestamp record (16 bytes).
struct DBTIMESTAMP {
    SHORT year;     // offset 0
    USHORT month;   // offset 2
    USHORT day;     // offset 4
    USHORT hour;    // offset 6
    USHORT minute;  // offset 8
    USHORT second;  // offset 10
    ULONG fraction; // offset 12, billionths of a second
};
static_assert(sizeof(DBTIMESTAMP) == 16 && offsetof(DBTIMESTAMP, fraction) == 12);

// One entry of a connection's error list.
struct AdoError {
    HRESULT number = 0;
    CString description;
    CString source;
    CString sqlState;
    LONG nativeError = 0;
    CString helpFile;
    LONG helpContext = 0;
};

// The error of the last failed call of an object, as the platform's error objects carry it.
struct AdoErrorInfo {
    HRESULT code = S_OK;
    BOOL hasInfo = FALSE; // source and description are set
    CString source;
    CString description;
};

// The system's message text of an error code ("Unspecified error" for E_FAIL).
ADODB_API CString AdoErrorMessage(HRESULT code);

// A value bound to a command's parameter or read from a field: NULL, an integer, a real or a text.
struct AdoValue {
    enum Kind { Null, Integer, Real, Text };
    AdoValue() = default;
    AdoValue(LONGLONG value) : kind(Integer), integer(value) {}
    AdoValue(double value) : kind(Real), real(value) {}
    AdoValue(const CString& value) : kind(Text), text(value) {}
    AdoValue(LPCTSTR value) : kind(Text), text(value) {}

    Kind kind = Null;
    LONGLONG integer = 0;
    double real = 0.0;
    CString text;
};

struct sqlite3;
struct sqlite3_stmt;

class ADODB_API AdoConnection {
public:
    AdoConnection();
    ~AdoConnection();
    AdoConnection(const AdoConnection&) = delete;
    AdoConnection& operator=(const AdoConnection&) = delete;

    HRESULT Open(LPCTSTR connectionString, LPCTSTR user, LPCTSTR password, LONG options);
    HRESULT Close();
    LONG GetState() const { return m_db ? adStateOpen : adStateClosed; }
    CString GetConnectionString() const { return m_connectionString; }
    // Seconds a statement waits for a database another program holds; 0 waits without limit.
    HRESULT SetCommandTimeout(LONG seconds);
    LONG GetCommandTimeout() const { return m_timeout; }
    const std::vector<AdoError>& GetErrors() const { return m_errors; }
    const AdoErrorInfo& LastError() const { return m_lastError; }

    // For the command and recordset of this connection.
    sqlite3* Handle() const { return m_db; }
    HRESULT Fail(HRESULT code, LPCTSTR description, LONG native = 0, LPCTSTR sqlState = "HY000");
    HRESULT FailFromDatabase();
    void ClearErrors();

private:
    sqlite3* m_db = nullptr;
    CString m_connectionString;
    LONG m_timeout = 30;
    std::vector<AdoError> m_errors;
    AdoErrorInfo m_lastError;
};

class ADODB_API AdoCommand {
public:
    void SetActiveConnection(AdoConnection* connection) { m_connection = connection; }
    AdoConnection* GetActiveConnection() const { return m_connection; }
    void SetCommandText(LPCTSTR text) { m_text = text; }
    void AppendParameter(const AdoValue& value) { m_parameters.push_back(value); }
    void ClearParameters() { m_parameters.clear(); }
    // Runs the statement with its parameters bound in order; rows the number of rows it changed.
    HRESULT Execute(LONG* rows = nullptr);

private:
    AdoConnection* m_connection = nullptr;
    CString m_text;
    std::vector<AdoValue> m_parameters;
};

class ADODB_API AdoRecordset {
public:
    AdoRecordset() = default;
    ~AdoRecordset();
    AdoRecordset(const AdoRecordset&) = delete;
    AdoRecordset& operator=(const AdoRecordset&) = delete;

    // Runs source on the connection. A statement that returns rows leaves the recordset open on its
    // first row; any other leaves it closed.
    HRESULT Open(LPCTSTR source, AdoConnection* connection, CursorTypeEnum cursor, LockTypeEnum lock,
                 LONG options);
    HRESULT Close();
    LONG GetState() const { return m_stmt ? adStateOpen : adStateClosed; }
    void SetCursorLocation(CursorLocationEnum location) { m_location = location; }
    CursorLocationEnum GetCursorLocation() const { return m_location; }
    BOOL IsEOF() const { return m_eof; }
    HRESULT MoveNext();
    LONG GetFieldCount() const;
    // The value of a field of the current row.
    HRESULT GetCollect(LONG field, AdoValue& value) const;

private:
    AdoConnection* m_connection = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    BOOL m_eof = TRUE;
    CursorLocationEnum m_location = adUseServer;
};
