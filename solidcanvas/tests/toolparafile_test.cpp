// The tool library file: creation, reading by tool number, changing, adding, deleting and reusing slots,
// and damaged counts.
#include "savecopies.h"
#include "filesizelimit.h"
#include "killedsave.h"
#include "toolfolder.h"

namespace {

using ToolLibrary = ToolFolderTest;

TEST_F(ToolLibrary, EveryFunctionCreatesAMissingFileOf116ZeroBytes) {
    const struct {
        const char* name;
        std::function<void()> call;
    } cases[] = {
        {"GetToolParaFile",
         [] {
             CString p;
             EXPECT_EQ(GetToolParaFile(p), 1);
         }},
        {"GetActiveToolPara",
         [] {
             tagTOOLPARA t = MakeTool("x", 0, 1);
             GetActiveToolPara(t);
             EXPECT_EQ(t.nID, 0);
         }},
        {"GetAllToolName",
         [] {
             CStringArray n;
             CWordArray i;
             EXPECT_EQ(GetAllToolName(n, i), 0);
         }},
        {"GetToolPara",
         [] {
             tagTOOLPARA t = MakeTool("x", 0, 1);
             GetToolPara(0, t);
             EXPECT_EQ(t.nID, -1);
         }},
        {"SetToolPara",
         [] {
             tagTOOLPARA t = MakeTool("x", 0, 1);
             SetToolPara(0, t);
         }},
        {"DeleteToolPara", [] { DeleteToolPara(0); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(Native("ToolPara.dat"));
        c.call();
        EXPECT_EQ(Read(), Bytes(116, 0)) << c.name;
    }
    CString path;
    GetToolParaFile(path);
    EXPECT_EQ(path, winport::GetProgramFolder() + "ToolPara.dat");
    // An existing file is left alone.
    Write(Bytes{1, 2, 3});
    GetToolParaFile(path);
    EXPECT_EQ(Read(), (Bytes{1, 2, 3}));
}

// The program folder comes from the whole executable path, however long.
TEST_F(ToolLibrary, LongProgramPathIsTakenWhole) {
    const std::string deep = m_native + "/" + std::string(150, 'd') + "/" + std::string(150, 'e');
    std::filesystem::create_directories(deep);
    winport::SetProgramFolder(deep.c_str());
    tagTOOLPARA t = MakeTool("deep", TOOL_SHAPE_BALL, 2, 0, 1);
    EXPECT_EQ(AddToolPara(t), 0);
    EXPECT_EQ(std::filesystem::file_size(deep + "/ToolPara.dat"), 116u + 112u);
    winport::SetProgramFolder(m_native.c_str());
}

TEST_F(ToolLibrary, ActiveToolIsTheFirst112Bytes) {
    AddTools(2);
    tagTOOLPARA active = MakeTool("active", TOOL_SHAPE_VCONE, 6, 0.2, 0, 30);
    active.nID = 7;
    SetActiveToolPara(active);
    Bytes b = Read();
    ASSERT_EQ(b.size(), 116u + 2 * 112u);
    EXPECT_EQ(std::memcmp(b.data(), &active, 112), 0);
    EXPECT_EQ(StoredCount(), 2);
    tagTOOLPARA back = MakeTool("other", 1, 1);
    GetActiveToolPara(back);
    EXPECT_EQ(std::memcmp(&back, &active, 112), 0);

    // A file too short for the active record leaves the caller's record as it was.
    Write(Bytes(50, 0x11));
    back = MakeTool("kept", 1, 1);
    GetActiveToolPara(back);
    EXPECT_STREQ(back.szName, "kept");
}

TEST_F(ToolLibrary, ToolNumbersReadTheirSlotClampedToTheLast) {
    AddTools(5);
    const struct {
        int n;
        const char* name;
    } cases[] = {
        {0, "T0"}, {3, "T3"}, {-3, "T3"}, {4, "T4"}, {99, "T4"}, {-99, "T4"}, {TOOL_ID_DELETED_FIRST, "T0"}};
    for (const auto& c : cases) {
        tagTOOLPARA t = MakeTool("none", 0, 0);
        GetToolPara(c.n, t);
        EXPECT_STREQ(t.szName, c.name) << c.n;
    }
    // With no records nothing is read.
    std::filesystem::remove(Native("ToolPara.dat"));
    tagTOOLPARA t = MakeTool("kept", 0, 0);
    GetToolPara(0, t);
    EXPECT_STREQ(t.szName, "kept");
}

TEST_F(ToolLibrary, ChangingWritesOnlyOverAnExistingRecord) {
    AddTools(5);
    const Bytes before = Read();
    for (int n : {5, 99, -1, -3}) {
        tagTOOLPARA t = MakeTool("changed", TOOL_SHAPE_BALL, 9, 0, 4.5);
        SetToolPara(n, t);
        EXPECT_EQ(t.nID, n);
        EXPECT_EQ(Read(), before) << n; // nothing written, the count unchanged
    }
    tagTOOLPARA t = MakeTool("changed", TOOL_SHAPE_BALL, 9, 0, 4.5);
    SetToolPara(2, t);
    EXPECT_EQ(Read().size(), before.size());
    const tagTOOLPARA stored = StoredRecord(2);
    EXPECT_EQ(stored.nID, 2);
    EXPECT_STREQ(stored.szName, "changed");
    EXPECT_EQ(stored.dTopWidth, 9.0);
    EXPECT_EQ(StoredCount(), 5);
}

TEST_F(ToolLibrary, DeletedSlotsAreHiddenAndReused) {
    AddTools(5);
    DeleteToolPara(2);
    EXPECT_EQ(StoredRecord(2).nID, -2);
    EXPECT_STREQ(StoredRecord(2).szName, "T2"); // name and values stay
    CStringArray names;
    CWordArray ids;
    names.Add("before");
    EXPECT_EQ(GetAllToolName(names, ids), 5); // appended after the caller's entry
    ASSERT_EQ(ids.GetSize(), 4);
    EXPECT_EQ(names[3], "T3");
    EXPECT_EQ(ids[2], 3);

    tagTOOLPARA t = MakeTool("new", TOOL_SHAPE_FLAT, 3);
    EXPECT_EQ(AddToolPara(t), 2);
    EXPECT_EQ(t.nID, 2);
    EXPECT_EQ(StoredCount(), 5);
    EXPECT_STREQ(StoredRecord(2).szName, "new");
    tagTOOLPARA more = MakeTool("more", TOOL_SHAPE_FLAT, 3);
    EXPECT_EQ(AddToolPara(more), 5);
    EXPECT_EQ(StoredCount(), 6);

    // The first record: marked with the reserved id, read back from its own slot, hidden and reused.
    DeleteToolPara(0);
    EXPECT_EQ(StoredRecord(0).nID, TOOL_ID_DELETED_FIRST);
    tagTOOLPARA first = MakeTool("none", 0, 0);
    GetToolPara(StoredRecord(0).nID, first);
    EXPECT_STREQ(first.szName, "T0");
    names.RemoveAll();
    ids.RemoveAll();
    EXPECT_EQ(GetAllToolName(names, ids), 5);
    EXPECT_EQ(ids[0], 1);
    tagTOOLPARA again = MakeTool("again", TOOL_SHAPE_FLAT, 3);
    EXPECT_EQ(AddToolPara(again), 0);
    EXPECT_EQ(StoredCount(), 6);
    // Deleting a tool number beyond the last record deletes the last one.
    DeleteToolPara(99);
    EXPECT_EQ(StoredRecord(5).nID, -5);
}

TEST_F(ToolLibrary, DamagedCountsReadAsTheRecordsPresent) {
    std::vector<tagTOOLPARA> tools = {MakeTool("A", 1, 1), MakeTool("B", 1, 2)};
    tools[0].nID = 0, tools[1].nID = 1;
    for (int32_t count : {-4, 3, 1000000, INT32_MIN}) {
        WriteLibrary(tools, count);
        CStringArray names;
        CWordArray ids;
        EXPECT_EQ(GetAllToolName(names, ids), 2) << count;
        tagTOOLPARA t = MakeTool("none", 0, 0);
        GetToolPara(99, t);
        EXPECT_STREQ(t.szName, "B") << count;
        tagTOOLPARA added = MakeTool("C", 1, 3);
        EXPECT_EQ(AddToolPara(added), 2) << count;
        EXPECT_EQ(StoredCount(), 3) << count;
        EXPECT_EQ(Read().size(), 116u + 3 * 112u) << count;
    }
    // A half record at the end is not a record.
    WriteLibrary(tools, 2);
    Bytes b = Read();
    ASSERT_GT(b.size(), 50u);
    b.erase(b.end() - 50, b.end());
    Write(b);
    CStringArray names;
    CWordArray ids;
    EXPECT_EQ(GetAllToolName(names, ids), 1);
}

// A full disk during any change: the library stays as it was, and adding says so.
TEST_F(ToolLibrary, FailedChangesLeaveTheLibraryAsItWas) {
    std::vector<tagTOOLPARA> tools = {MakeTool("A", 1, 1), MakeTool("B", 1, 2), MakeTool("C", 1, 3)};
    for (int i = 0; i < 3; ++i)
        tools[(size_t)i].nID = i;
    WriteLibrary(tools, 3);
    const Bytes before = Read();
    {
        FileSizeLimit full(before.size() / 2);
        tagTOOLPARA t = MakeTool("new", 2, 2);
        EXPECT_EQ(AddToolPara(t), -1);
        SetToolPara(1, t);
        DeleteToolPara(2);
        SetActiveToolPara(t);
    }
    EXPECT_EQ(Read(), before);
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("ToolPara.dat")), 0);
}

// The new library is made whole or not at all: made on a full disk or by a program killed at its write,
// no file cut short is left to pass for a library; the next call makes it.
TEST_F(ToolLibrary, ANewLibraryCutShortIsNeverLeft) {
    for (const rlim_t disk : {rlim_t(0), rlim_t(50)}) {
        std::filesystem::remove(Native("ToolPara.dat"));
        {
            FileSizeLimit full(disk);
            CString path;
            GetToolParaFile(path);
        }
        EXPECT_FALSE(std::filesystem::exists(Native("ToolPara.dat"))) << disk;
        EXPECT_TRUE(KilledAtWrite(disk, [] {
            CString path;
            GetToolParaFile(path);
        })) << disk;
        EXPECT_FALSE(std::filesystem::exists(Native("ToolPara.dat"))) << disk;
    }
    CString path;
    GetToolParaFile(path);
    EXPECT_EQ(Read(), Bytes(116, 0));
}

TEST_F(ToolLibrary, AFileThatCannotBeOpenedChangesNothing) {
    std::filesystem::create_directory(Native("ToolPara.dat"));
    CStringArray names;
    CWordArray ids;
    EXPECT_EQ(GetAllToolName(names, ids), 0);
    tagTOOLPARA t = MakeTool("kept", 1, 1);
    EXPECT_EQ(AddToolPara(t), -1);
    GetToolPara(0, t);
    GetActiveToolPara(t);
    EXPECT_STREQ(t.szName, "kept");
    SetActiveToolPara(t);
    DeleteToolPara(0);
}

} // namespace
