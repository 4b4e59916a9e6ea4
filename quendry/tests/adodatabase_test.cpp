/*
 * Checks the operation log, the database wrapper under it and two helper conversions against a
 * real database file in a temporary folder. The fixture creates the file and its table and points
 * the global connection string and account at them. Tests write through WriteOperateLog or a
 * RecordingDatabase, and Rows reads the table back over a connection of its own, so the wrapper
 * does not vouch for itself. The globals, the profile file and the scripted dialog answers are
 * shared by the whole process, so SetUp sets them up and TearDown clears them for the next test.
 */
#include "adodatabase.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keeps what went to the error sink.
class RecordingDatabase : public CADODatabase {
public:
    // Copies each report, so a test can count the errors and look at their text afterwards.
    void ReportError(LPCTSTR text) override { errors.push_back(text); }
    std::vector<std::string> errors;
};

class OperateLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-oplog-XXXXXX");
        // mkdtemp replaces the X characters in place, so the folder name may be taken only after
        // this call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        // Creates an empty file, because Open is expected to fail on a missing one.
        std::ofstream(folder / "log.db").flush();
        file = winport::WindowsPath((folder / "log.db").string());
        // Keeps the settings the tests write inside the temporary folder.
        winport::SetAppProfileFile(winport::WindowsPath((folder / "app.ini").string()));
        winport::user::Reset();
        g_OperateLogConnect = "Data Source=" + file + ";";
        // The quote in the account would break a statement that pasted the name in unescaped.
        g_OperateAccount = "op'erator";
        RecordingDatabase db;
        ASSERT_TRUE(db.Open(g_OperateLogConnect, FALSE));
        ASSERT_TRUE(db.ExecuteSQL(
            "create table OperateLog (Account text, OperateTime text, XID integer, Memo text)"));
    }
    void TearDown() override {
        g_OperateLogConnect.Empty();
        g_OperateAccount.Empty();
        winport::SetAppProfileFile(nullptr);
        winport::user::Reset();
        fs::remove_all(folder);
    }
    struct Row {
        std::string account, time;
        // Kept as an AdoValue so that a test can tell null from the number 0.
        AdoValue xid;
        std::string memo;
    };
    // Uses EXPECT because ASSERT needs a function that returns void; if the recordset does not
    // open, the state check in the loop ends it and the result is empty. Ordering by rowid gives
    // the order of insertion, so tests can compare by index.
    std::vector<Row> Rows() {
        AdoConnection c;
        EXPECT_EQ(c.Open(g_OperateLogConnect, "", "", adConnectUnspecified), S_OK);
        AdoRecordset rs;
        EXPECT_EQ(rs.Open("select Account, OperateTime, XID, Memo from OperateLog order by rowid", &c,
                          adOpenKeyset, adLockOptimistic, adCmdText),
                  S_OK);
        std::vector<Row> rows;
        for (; rs.GetState() == adStateOpen && !rs.IsEOF(); rs.MoveNext()) {
            AdoValue a, t, x, m;
            rs.GetCollect(0, a);
            rs.GetCollect(1, t);
            rs.GetCollect(2, x);
            rs.GetCollect(3, m);
            rows.push_back({(LPCTSTR)a.text, (LPCTSTR)t.text, x, (LPCTSTR)m.text});
        }
        return rows;
    }
    fs::path folder;
    CString file;
};

// Memos with quotes, SQL, format signs, non-ASCII bytes or nothing at all must come back byte for
// byte.
TEST_F(OperateLog, HostileMemosAreStoredAsText) {
    struct Case {
        DWORD xid;
        std::string memo;
    } const cases[] = {
        {0, "plain"},
        {7, "it's"},
        {0xFFFFFFFF, "x'); drop table OperateLog; --"},
        {0, "a; delete from OperateLog"},
        {3, "\"quoted\" %s %d \\"},
        {0, winport::Utf8ToAcp("作业") + std::string("\xB1\x5C")},
        {0, ""},
    };
    for (const Case& c : cases)
        WriteOperateLog(c.xid, c.memo.c_str());
    const std::vector<Row> rows = Rows();
    // Stops here on a wrong count, since the loop indexes cases by row. A memo that ran as SQL
    // would already show up as missing rows.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].memo, cases[i].memo);
        EXPECT_EQ(rows[i].account, "op'erator");
        EXPECT_EQ(rows[i].time.size(), 19u); // "%Y-%m-%d %H:%M:%S"
        // An ID of 0 is stored as null. 0xFFFFFFFF must come back as 4294967295 and not as -1,
        // hence the 64-bit comparison.
        EXPECT_EQ(rows[i].xid.kind, cases[i].xid ? AdoValue::Integer : AdoValue::Null);
        EXPECT_EQ(rows[i].xid.integer, LONGLONG(cases[i].xid));
    }
}

TEST_F(OperateLog, FailedStatementsGoToTheErrorSink) {
    RecordingDatabase db;
    ASSERT_TRUE(db.Open(g_OperateLogConnect, FALSE));
    // Two statements in one call must be refused as a whole: the empty but readable table at the
    // end shows that neither the insert nor the drop took effect.
    EXPECT_FALSE(db.ExecuteSQL("insert into OperateLog (Memo) values ('a'); drop table OperateLog"));
    EXPECT_FALSE(db.ExecuteSQL("insert into Missing values (?)", {CString("a")}));
    ASSERT_EQ(db.errors.size(), 2u);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(db.errors[0].rfind("State: 42000; Native: 1; Description: ", 0), 0u) << db.errors[0];
    EXPECT_NE(db.errors[1].find("no such table: Missing"), std::string::npos) << db.errors[1];
    // As a signed 32-bit number the code is -2147467259, so nine characters reach its first digit.
    EXPECT_EQ(db.GetErrorReport({}).Left(9), CString("Error #-2")); // 0x80004005 as %d
    EXPECT_FALSE(db.busy);
    EXPECT_EQ(Rows().size(), 0u);
}

TEST_F(OperateLog, RowCountStopsAfterTheFirstRowWithANegativeLimit) {
    for (int i = 0; i < 3; ++i)
        WriteOperateLog(0, "m");
    RecordingDatabase db;
    ASSERT_TRUE(db.Open(g_OperateLogConnect, FALSE));
    // A limit of 0 counts all three rows, while -1 stops at the first.
    EXPECT_EQ(db.QueryRowCount("select * from OperateLog", 0, 0), 3);
    EXPECT_TRUE(db.recordsetInterface);
    EXPECT_EQ(db.QueryRowCount("select * from OperateLog", 0, -1), 1);
    EXPECT_EQ(db.QueryRowCount("select * from OperateLog where 0", 0, 0), 0);
    // A missing table gives 0 like an empty result, but it leaves no recordset open and adds the
    // single error expected below.
    EXPECT_EQ(db.QueryRowCount("select * from Nothing", 0, 0), 0);
    EXPECT_FALSE(db.recordsetInterface);
    EXPECT_EQ(db.errors.size(), 1u);
    db.CloseRecordset();
    EXPECT_FALSE(db.recordsetInterface);
}

TEST_F(OperateLog, OpenFailureOffersRetryWithAnotherDatabaseFile) {
    const CString missing = winport::WindowsPath((folder / "missing.db").string());
    // Cancel: nothing opened, the error shown once.
    {
        RecordingDatabase db;
        // The answer has to be queued first, because the box comes up inside Open.
        winport::user::AnswerNextMessageBox(IDCANCEL);
        EXPECT_FALSE(db.Open("Data Source=" + missing, FALSE));
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
        // The low byte of the type holds the button set and the icon, here 5 and 0x20.
        EXPECT_EQ(winport::user::MessageBoxes()[0].type & 0xFF, (UINT)(MB_RETRYCANCEL | MB_ICONQUESTION));
        EXPECT_NE(winport::user::MessageBoxes()[0].text.find("State: 08001"), std::string::npos);
        EXPECT_EQ(db.state, adStateClosed);
    }
    // Retry: the user picks the real file, which is kept for the next empty connection string.
    {
        RecordingDatabase db;
        winport::user::AnswerNextMessageBox(IDRETRY);
        winport::user::FileDialogAnswer pick;
        pick.paths = {(LPCTSTR)file};
        winport::user::AnswerNextFileDialog(pick);
        EXPECT_TRUE(db.Open("Data Source=" + missing, FALSE));
        EXPECT_EQ(db.connectionString, "Data Source=" + file + ";");
        EXPECT_EQ(db.state, adStateOpen);
    }
    RecordingDatabase again;
    EXPECT_TRUE(again.Open(nullptr, FALSE)); // the kept file, no dialog
    // The one dialog is the file choice made after Retry, so the last Open showed none.
    EXPECT_EQ(winport::user::CommonDialogs().size(), 1u);
    // The failed attempts must not have created the file.
    EXPECT_FALSE(fs::exists(folder / "missing.db"));
}

TEST_F(OperateLog, CommandTimeOutIsKeptInTheProfileAndClamped) {
    {
        RecordingDatabase db;
        db.SetCommandTimeOut(20); // closed: nothing happens
        EXPECT_EQ(db.commandTimeout, 0);
        ASSERT_TRUE(db.Open(g_OperateLogConnect, FALSE));
        db.SetCommandTimeOut(20);
        EXPECT_EQ(db.connection->GetCommandTimeout(), 20);
    }
    // This object is never opened, so the 20 must come from the profile while it is constructed.
    EXPECT_EQ(RecordingDatabase().commandTimeout, 20);
    winport::WriteAppProfileInt("Configure", "QueryTimeOut", 100000);
    RecordingDatabase db;
    // The oversized value is held as read until Open, which replaces it with 0 rather than with
    // some upper limit.
    EXPECT_EQ(db.commandTimeout, 100000);
    ASSERT_TRUE(db.Open(g_OperateLogConnect, FALSE));
    EXPECT_EQ(db.commandTimeout, 0);
    EXPECT_EQ(db.connection->GetCommandTimeout(), 0);
}

TEST(OperateLogHelpers, SecretsAreMaskedAndTimestampsRoundTrip) {
    // Keys match in upper or mixed case and also at the end of a longer key, as in "Jet
    // OLEDB:Database Password". Only the value is masked; separators and the other pairs stay as
    // they were.
    struct Case {
        const char* in;
        const char* out;
    } const cases[] = {
        {"Data Source=a.db", "Data Source=a.db"},
        {"Data Source=a.db;Password=hunter2;", "Data Source=a.db;Password=***;"},
        {"PWD=x; User ID=me", "PWD=***; User ID=me"},
        {"Jet OLEDB:Database Password=s;x=1", "Jet OLEDB:Database Password=***;x=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskConnectionSecrets(c.in), CString(c.out));

    const DBTIMESTAMP stamp{2026, 12, 13, 10, 45, 59, 123};
    DBTIMESTAMP back{};
    // The conversion back must leave fraction alone: the 77 set here survives, and the 123 of the
    // source is not carried over.
    back.fraction = 77;
    DateTimeToDBTimeStamp(DBTimeStampToDateTime(stamp), back);
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.month, 12);
    EXPECT_EQ(back.day, 13);
    EXPECT_EQ(back.hour, 10);
    EXPECT_EQ(back.minute, 45);
    EXPECT_EQ(back.second, 59);
    EXPECT_EQ(back.fraction, 77u);
}

} // namespace
