/*
 * Drives the database classes against a real file in a fresh temporary folder, so each test starts
 * from an empty database. The fixture opens the connection and ties the command to it; tests then
 * set SQL, append parameters, execute, and read back through a recordset on the same connection.
 * The file has to exist before the connection opens, because a path to a missing file is refused.
 */
#include "adodb.h"
#include "qdtesttmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("adodb-XXXXXX");
        // mkdtemp overwrites the X's in place, so the template is a mutable string and folder is
        // set only afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        std::ofstream(folder / "log.db").flush(); // an empty file is an empty database
        connect =
            "Provider=any; Data Source=" + winport::WindowsPath((folder / "log.db").string()) + "; Pwd=x";
        ASSERT_EQ(db.Open(connect, "", "", adConnectUnspecified), S_OK);
        command.SetActiveConnection(&db);
    }
    void TearDown() override {
        db.Close();
        fs::remove_all(folder);
    }
    // Clearing the parameters keeps values appended for an earlier statement from being counted
    // against this one, which would fail with 07002.
    HRESULT Run(const char* sql) {
        command.SetCommandText(sql);
        command.ClearParameters();
        return command.Execute();
    }
    fs::path folder;
    CString connect;
    AdoConnection db;
    AdoCommand command;
};

TEST_F(Database, ParametersRoundTripVerbatim) {
    ASSERT_EQ(Run("create table t (a integer, b real, c text, d text)"), S_OK);
    // Spliced into the SQL, the quote would end the literal and start a second statement. Byte B1
    // before a backslash is not valid UTF-8, so a conversion along the way would show.
    const CString hostile = "x'); drop table t; --\"\xB1\x5C";
    command.SetCommandText("insert into t values (?, ?, ?, ?)");
    // 2^32 - 1 does not fit a signed 32-bit integer; narrowed on the way, it would come back as
    // -1.
    command.AppendParameter(LONGLONG(4294967295LL));
    command.AppendParameter(2.5);
    command.AppendParameter(hostile);
    command.AppendParameter(AdoValue());
    LONG rows = 0;
    ASSERT_EQ(command.Execute(&rows), S_OK);
    EXPECT_EQ(rows, 1);

    AdoRecordset rs;
    ASSERT_EQ(rs.Open("select a, b, c, d from t", &db, adOpenKeyset, adLockOptimistic, adCmdText), S_OK);
    ASSERT_EQ(rs.GetState(), adStateOpen);
    EXPECT_EQ(rs.GetFieldCount(), 4);
    AdoValue v;
    ASSERT_EQ(rs.GetCollect(0, v), S_OK);
    EXPECT_EQ(v.kind, AdoValue::Integer);
    EXPECT_EQ(v.integer, 4294967295LL);
    ASSERT_EQ(rs.GetCollect(1, v), S_OK);
    EXPECT_EQ(v.kind, AdoValue::Real);
    EXPECT_EQ(v.real, 2.5);
    ASSERT_EQ(rs.GetCollect(2, v), S_OK);
    EXPECT_EQ(v.kind, AdoValue::Text);
    EXPECT_EQ(v.text, hostile);
    ASSERT_EQ(rs.GetCollect(3, v), S_OK);
    EXPECT_EQ(v.kind, AdoValue::Null);
    // Stepping off the only row still succeeds; the end shows in IsEOF, and reading a field there
    // is refused.
    EXPECT_EQ(rs.MoveNext(), S_OK);
    EXPECT_TRUE(rs.IsEOF());
    EXPECT_EQ(rs.GetCollect(0, v), E_INVALIDARG);
}

TEST_F(Database, RefusesSecondStatementsAndMismatchedParameters) {
    // The trailing semicolon is accepted because no second statement follows it.
    ASSERT_EQ(Run("create table t (a text);"), S_OK);
    struct Case {
        const char* sql;
        int parameters;
        const char* state;
    } const cases[] = {
        {"insert into t values ('a'); drop table t", 0, "42000"},
        {"insert into t values (?)", 0, "07002"},
        {"insert into t values ('a')", 1, "07002"},
        {"insert into nothing values (1)", 0, "42000"},
        {"not sql at all", 0, "42000"},
    };
    for (const Case& c : cases) {
        command.SetCommandText(c.sql);
        command.ClearParameters();
        for (int i = 0; i < c.parameters; ++i)
            command.AppendParameter(CString("p"));
        EXPECT_TRUE(FAILED(command.Execute())) << c.sql;
        // The count stays at one across the failing cases, so errors of earlier executions do not
        // pile up.
        ASSERT_EQ(db.GetErrors().size(), 1u) << c.sql;
        EXPECT_EQ(db.GetErrors()[0].sqlState, CString(c.state)) << c.sql;
        EXPECT_TRUE(db.LastError().hasInfo);
        EXPECT_FALSE(db.GetErrors()[0].description.IsEmpty());
    }
    AdoRecordset rs;
    EXPECT_TRUE(FAILED(rs.Open("select 1; drop table t", &db, adOpenKeyset, adLockOptimistic, adCmdText)));
    ASSERT_EQ(rs.Open("select count(*) from t", &db, adOpenKeyset, adLockOptimistic, adCmdText), S_OK);
    AdoValue v;
    rs.GetCollect(0, v);
    // Zero also shows that the insert before the refused drop took no effect.
    EXPECT_EQ(v.integer, 0); // the table is still there, empty
}

TEST_F(Database, OpenRefusesWhatIsNoDatabase) {
    std::ofstream(folder / "text.db") << "this is not a database file, it is plain text of some length....";
    struct Case {
        CString connect;
        // A connect string naming no data source is an argument error; a named file that cannot be
        // used is a provider error.
        HRESULT code;
    } const cases[] = {
        {"", E_INVALIDARG},
        {"Provider=x", E_INVALIDARG},
        {"Data Source=" + winport::WindowsPath((folder / "missing.db").string()), ADO_E_PROVIDER},
        {"Data Source=" + winport::WindowsPath((folder / "text.db").string()), ADO_E_PROVIDER},
    };
    for (const Case& c : cases) {
        AdoConnection other;
        EXPECT_EQ(other.Open(c.connect, "", "", adConnectUnspecified), c.code) << (LPCTSTR)c.connect;
        EXPECT_EQ(other.GetState(), adStateClosed);
        EXPECT_EQ(other.GetErrors().size(), 1u);
    }
    EXPECT_FALSE(fs::exists(folder / "missing.db"));
    // The fixture's connection is still open, so even its own valid string is refused.
    EXPECT_EQ(db.Open(connect, "", "", adConnectUnspecified), ADO_E_OBJECT_OPEN);
    EXPECT_EQ(AdoErrorMessage(E_FAIL), CString("Unspecified error"));
}

} // namespace
