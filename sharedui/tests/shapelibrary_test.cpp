// Symbol and graphic libraries: new files byte for byte, adding, inserting, deleting, moving and
// compacting symbols, graphics and groups placed in the management list, changes, and damaged files.
#include "filesizelimit.h"
#include "killedsave.h"
#include "shareduitestdir.h"
#include "testvalues.h"

#include <functional>

namespace {

// A symbol told apart by its number of rings.
void Rects(CRingArray& rings, int count) {
    // Ring i spans x from 10i to 10i + 5, so neighbours stay 5 apart and remain separate rings.
    // Three rings cover 25 by 4.
    for (int i = 0; i < count; ++i)
        rings.Add(CDRect(10.0 * i, 0, 10.0 * i + 5, 4), nullptr);
}

// Holds a fresh library for each test. Symbols are identified by their ring count, so a list such
// as {2, 3, 1} shows both which records are listed and in what order.
class SymbolLibrary : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_file = "lib.smb";
        // The bare name goes in and the full path comes back in the same variable. The later calls
        // use m_file as that path.
        ASSERT_EQ(CreateNewSymbolmanage(Folder(), m_file, "Title"), 1);
    }
    // Adds symbols of 1, 2, ... count rings.
    void AddSymbols(int count) {
        for (int i = 1; i <= count; ++i) {
            CRingArray rings;
            Rects(rings, i);
            ASSERT_EQ(AddNewSymbolManage(m_file, rings), 1);
        }
    }
    // The ring counts of the listed symbols, in list order.
    std::vector<int> Listed(const CString& file) {
        tagSymbolManageHead head;
        // EXPECT is used because ASSERT returns without a value and cannot stand in a function
        // that returns one. A symbol that cannot be read therefore does not end the loop; it shows
        // up as a wrong ring count.
        EXPECT_EQ(GetSymbolManageHead(file, head), 1);
        std::vector<int> out;
        for (int i = 0; i < head.nCount; ++i) {
            CRingArray rings;
            EXPECT_EQ(GetSymbol(file, i, rings), 1);
            out.push_back(rings.GetRingNumbers());
        }
        return out;
    }
    CString m_file;
};

TEST_F(SymbolLibrary, NewLibraryIsHeadAndEmptyIndex) {
    EXPECT_EQ(m_file, Path("lib.smb"));
    const Bytes bytes = Read("lib.smb");
    // The head takes 72 bytes and the index 16384, which is 1024 entries of 16 bytes, together
    // 16456. The count lies at 36 and the title in the 32 bytes from 40 to 71.
    ASSERT_EQ(bytes.size(), 16456u);
    EXPECT_EQ(Int32At(bytes, 0), 100);
    EXPECT_EQ(Int32At(bytes, 4), 32);
    EXPECT_EQ(Int32At(bytes, 36), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 40), "Title");
    EXPECT_EQ(Bytes(bytes.begin() + 72, bytes.end()), Bytes(16384, 0));
    EXPECT_TRUE(Listed(m_file).empty());
    CRingArray rings;
    EXPECT_EQ(GetSymbol(m_file, 0, rings), 0);

    // The folder gets its backslash once; a long title is cut at a character boundary.
    CString name = "two.smb";
    // The 30 letters and the two-byte character would fill all 32 title bytes and leave no room
    // for the final zero. Cutting after 31 would keep half a character, so both of its bytes go
    // and 30 letters remain.
    ASSERT_EQ(
        CreateNewSymbolmanage(Folder() + "\\", name, CString(std::string(30, 't').c_str()) + "\xB0\xA1"), 1);
    EXPECT_EQ(name, Path("two.smb"));
    tagSymbolManageHead head;
    ASSERT_EQ(GetSymbolManageHead(name, head), 1);
    EXPECT_EQ(std::string(head.szTitle), std::string(30, 't'));
    EXPECT_EQ(GetSymbolManageHead(Path("missing.smb"), head), 0);

    CString ini;
    EXPECT_EQ(GetSymbolManageINI(ini), 1);
    EXPECT_EQ(ini, Path("English\\smbman.ini"));
}

TEST_F(SymbolLibrary, RecordsAreAppendedAndListedByTheIndex) {
    AddSymbols(3);
    const Bytes bytes = Read("lib.smb");
    EXPECT_EQ(Int32At(bytes, 36), 3);
    // Index entry i starts at 72 + 16i, with the record's offset first and its length 4 bytes
    // later. The first record begins right behind the index, the second where the first ends.
    EXPECT_EQ(Int32At(bytes, 72), 16456);
    const int32_t len0 = Int32At(bytes, 76);
    EXPECT_EQ(Int32At(bytes, 88), 16456 + len0);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{1, 2, 3}));

    CRingArray four;
    Rects(four, 4);
    EXPECT_EQ(InsertNewSymbolManage(m_file, 1, four), 1);
    // Position 99 is cut to the count, which is 4 after the insertion above, so the symbol becomes
    // the fifth.
    EXPECT_EQ(InsertNewSymbolManage(m_file, 99, four), 1); // limited to the end
    EXPECT_EQ(Listed(m_file), (std::vector<int>{1, 4, 2, 3, 4}));
}

TEST_F(SymbolLibrary, DeleteAndMoveChangeOnlyTheIndex) {
    AddSymbols(3);
    const size_t length = Read("lib.smb").size();
    ASSERT_EQ(DelSymbolManage(m_file, 0), 1);
    // The record's bytes remain in the file with no index entry naming them, so the length does
    // not change. PackSymbol is what leaves such bytes out.
    EXPECT_EQ(Read("lib.smb").size(), length);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{2, 3}));
    // Two symbols are left, so 2 is the first position past the end.
    EXPECT_EQ(DelSymbolManage(m_file, 2), 0);
    EXPECT_EQ(DelSymbolManage(m_file, -1), 0);

    CString other = "abc.smb";
    ASSERT_EQ(CreateNewSymbolmanage(Folder(), other, "t"), 1);
    // AddSymbols works on m_file, so the new library has to take its place there.
    std::swap(other, m_file);
    AddSymbols(3); // A, B, C
    // The target is the place the symbol has after the move: taking 1 out of {1, 2, 3} leaves {2,
    // 3}, and place 2 is then the end. Moving from 2 to 0 undoes it.
    ASSERT_EQ(MoveSymbol(m_file, 0, 2), 1);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{2, 3, 1}));
    ASSERT_EQ(MoveSymbol(m_file, 2, 0), 1);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(MoveSymbol(m_file, 0, 3), 0);
}

TEST_F(SymbolLibrary, PackedCopyHoldsOnlyTheListedRecords) {
    AddSymbols(3);
    ASSERT_EQ(DelSymbolManage(m_file, 1), 1);
    const Bytes before = Read("lib.smb");
    // After the deletion entries 0 and 1 belong to the symbols of one and three rings, so the
    // lengths at 76 and 92 add up to what the packed copy has to carry behind its 16456 bytes of
    // head and index.
    const int32_t kept = Int32At(before, 76) + Int32At(before, 92);
    ASSERT_EQ(PackSymbol(m_file), 1);
    // Packing writes its result beside the library under the extension .tmp and leaves the library
    // itself alone. Putting the copy in its place is up to the caller.
    EXPECT_EQ(Read("lib.smb"), before);
    ASSERT_TRUE(Exists("lib.tmp"));
    EXPECT_EQ(Read("lib.tmp").size(), 16456u + (size_t)kept);
    EXPECT_EQ(Listed(Path("lib.tmp")), (std::vector<int>{1, 3}));
    tagSymbolManageHead head;
    ASSERT_EQ(GetSymbolManageHead(Path("lib.tmp"), head), 1);
    EXPECT_STREQ(head.szTitle, "Title");

    // A library that already ends in ".tmp" is never emptied by its own copy.
    CString tmp = "own.tmp";
    ASSERT_EQ(CreateNewSymbolmanage(Folder(), tmp, "t"), 1);
    std::swap(tmp, m_file);
    AddSymbols(1);
    EXPECT_EQ(PackSymbol(m_file), 0);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{1}));
}

// Each change of a symbol library on a disk that takes only part of it, or in a program killed at that
// write: the library stays byte for byte, the change says it failed, and the symbols all read.
TEST_F(SymbolLibrary, AChangeThatFailsPartWayLeavesTheLibraryByteForByte) {
    AddSymbols(3);
    const Bytes before = Read("lib.smb");
    // Four rings tell this symbol from the three already stored, so a change that got through by
    // mistake would be seen in the list.
    CRingArray four;
    Rects(four, 4);
    const struct {
        const char* what;
        std::function<int()> change;
    } changes[] = {
        {"add", [&] { return AddNewSymbolManage(m_file, four); }},
        {"insert", [&] { return InsertNewSymbolManage(m_file, 0, four); }},
        {"delete", [&] { return DelSymbolManage(m_file, 1); }},
        {"move", [&] { return MoveSymbol(m_file, 0, 2); }},
        {"a new library over it",
         [&] {
             CString name = "lib.smb";
             return CreateNewSymbolmanage(Folder(), name, "Other");
         }},
    };
    for (const auto& c : changes) {
        // The three limits stop a write at its first byte, in the middle, and just where the old
        // library ended. The last one catches a change that writes all the old bytes and fails on
        // the added ones.
        for (const rlim_t disk : {rlim_t(0), rlim_t(before.size() / 2), rlim_t(before.size())}) {
            if (disk == before.size() && std::string(c.what) != "add" && std::string(c.what) != "insert")
                continue; // a change that does not grow the library fits a disk of its size
            int result = -1;
            {
                // The limit applies to this block alone, so the comparison below and the killed
                // run that follows do not take place under it.
                FileSizeLimit limit(disk);
                result = c.change();
            }
            EXPECT_EQ(result, 0) << c.what << " " << disk;
            EXPECT_EQ(Read("lib.smb"), before) << c.what << " " << disk;
            // The same change is run again, now ending the program at the write, so no clean-up
            // code after the write can help to keep the library whole.
            EXPECT_TRUE(KilledAtWrite(disk, [&] { c.change(); })) << c.what << " " << disk;
            EXPECT_EQ(Read("lib.smb"), before) << c.what << " killed at " << disk;
        }
        EXPECT_EQ(Listed(m_file), (std::vector<int>{1, 2, 3})) << c.what;
    }
    // An ordinary insertion must still work after all the failed ones, so nothing they left behind
    // may stand in the way of a later save.
    EXPECT_EQ(InsertNewSymbolManage(m_file, 0, four), 1);
    EXPECT_EQ(Listed(m_file), (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(SymbolLibrary, DamagedIndexAndFullLibraryAreRefused) {
    AddSymbols(2);
    Bytes bytes = Read("lib.smb");
    // Each case spoils one number in a fresh copy of the good file: the offset at 72 and the
    // length at 76 of the first entry, or the count at 36. Offset 100 lies within the file but
    // before 16456, where records begin.
    const struct {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"record past the end", 72, (int32_t)bytes.size()},
        {"length past the end", 76, 1 << 20},
        {"offset inside the index", 72, 100},
        {"count beyond the index", 36, 1025},
        {"negative count", 36, -1},
    };
    for (const auto& c : cases) {
        Bytes damaged = bytes;
        memcpy(damaged.data() + c.at, &c.value, 4);
        Write("lib.smb", damaged);
        CRingArray rings;
        EXPECT_EQ(GetSymbol(m_file, 0, rings), 0) << c.what;
        // A refused read leaves the caller's rings empty, with no partly loaded symbol in them.
        EXPECT_EQ(rings.GetRingNumbers(), 0) << c.what;
    }

    // 1024 is a permitted count, unlike the 1025 above, but it leaves no free index entry. Adding
    // and inserting must both refuse before they write, which the comparison with the unchanged
    // bytes shows.
    const int32_t full = 1024;
    memcpy(bytes.data() + 36, &full, 4);
    Write("lib.smb", bytes);
    CRingArray one;
    Rects(one, 1);
    EXPECT_EQ(AddNewSymbolManage(m_file, one), 0);
    EXPECT_EQ(InsertNewSymbolManage(m_file, 0, one), 0);
    EXPECT_EQ(Read("lib.smb"), bytes);
}

// The group argument is the list position of the group the record belongs to, or -1 for the top
// level. The record is zeroed first because the tests compare it byte for byte with the file, and
// the zero in nGroup marks it as a graphic.
tagTUKUMANAGE Graphic(int group, double w, double h) {
    tagTUKUMANAGE m;
    memset(&m, 0, sizeof m);
    memcpy(m.user0, "name", 4);
    m.dWidth = w;
    m.dHeight = h;
    m.nGroupPosition = group;
    return m;
}

// A group is the same kind of record with nGroup set and no size, so groups and graphics share one
// list and one numbering.
tagTUKUMANAGE Group(int group) {
    tagTUKUMANAGE m = Graphic(group, 0, 0);
    m.nGroup = TUKU_GROUP;
    return m;
}

// The list and the head are copies in memory of what the file holds. InsertNewTuku updates both
// along with the file, so a test passes the same pair from one insertion to the next.
class GraphicLibrary : public ProgramFolderTest {
protected:
    // A library made as callers make it, by reading its list, and a graphic of one ring.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_file = Path("g.kvd");
        ASSERT_EQ(ReadTukuManage(m_list, m_head, m_file), 1);
        Rects(m_rings, 1);
    }
    CString m_file;
    CTukuManageArray m_list;
    tagTUKUHEAD m_head{};
    CRingArray m_rings;
};

TEST_F(GraphicLibrary, NewLibraryAndFirstGraphic) {
    const CString file = Path("new.kvd"); // made by ReadTukuHead
    tagTUKUHEAD head{};
    ASSERT_EQ(ReadTukuHead(head, file), 1);
    // An empty library is a 44-byte head alone: the version at 0, the mark at 4, the count at 36
    // and the list offset at 40. With no graphics the list would begin at 44, right at the end of
    // the file.
    Bytes expected(44, 0);
    const int32_t version = 101, offset = 44;
    memcpy(expected.data(), &version, 4);
    memcpy(expected.data() + 4, "KVD", 4);
    memcpy(expected.data() + 40, &offset, 4);
    EXPECT_EQ(Read("new.kvd"), expected);
    EXPECT_EQ(head.nCount, 0);
    EXPECT_EQ(head.nOffset, 44);
    tagTUKUFILEHEAD fileHead;
    EXPECT_EQ(ReadTukuFileHead(fileHead, file), 1);
    EXPECT_STREQ(fileHead.szMagic, "KVD");
    EXPECT_EQ(ReadTukuFileHead(fileHead, ""), 0);

    CTukuManageArray list;
    CRingArray rings;
    Rects(rings, 2);
    tagTUKUMANAGE m = Graphic(-1, 50, 20);
    // The graphic's data takes the place where the list began, and the list is written anew behind
    // it. With the list at 44 the data goes to 44 and the list moves to 44 + nDataLength. The call
    // fills in the data offset and length in m.
    ASSERT_EQ(InsertNewTuku(list, m, head, file, rings), 1);
    EXPECT_EQ(m.nDataOffset, 44);
    EXPECT_EQ(head.nCount, 1);
    EXPECT_EQ(head.nOffset, 44 + m.nDataLength);
    const Bytes bytes = Read("new.kvd");
    // One list record is 58 bytes and the list is the last thing in the file, so the file size
    // follows from the list offset and the count.
    ASSERT_EQ(bytes.size(), (size_t)head.nOffset + 58);
    EXPECT_EQ(Bytes(bytes.begin() + head.nOffset, bytes.end()), BytesOf(m));

    CTukuManageArray read;
    tagTUKUHEAD readHead{};
    ASSERT_EQ(ReadTukuManage(read, readHead, file), 1);
    ASSERT_EQ(read.GetSize(), 1);
    EXPECT_EQ(BytesOf(read[0]), BytesOf(m));

    CRingArray back;
    ASSERT_EQ(GetTukuData(back, 0, file, 1, "KVD"), 1);
    EXPECT_EQ(back.GetRingNumbers(), 2);
    const CDRect box = back.GetOutRect();
    EXPECT_LE(box.Width(), 50 + 1e-3);
    EXPECT_LE(box.Height(), 20 + 1e-3);
    // The result has to fit the 50 by 20 box and touch it in at least one direction. The two rings
    // span 15 by 4; one scale of 50 / 15 for both directions gives about 50 by 13.3, so the width
    // ratio is 1 and the height stays below 20.
    EXPECT_NEAR(std::max(box.Width() / 50, box.Height() / 20), 1.0, 1e-3);
    EXPECT_EQ(GetTukuData(back, 1, file, 1, "KVD"), 0);
}

TEST_F(GraphicLibrary, GroupGoesAfterItsGroupsAndBeforeItsGraphics) {
    const CString& file = m_file;
    CTukuManageArray& list = m_list;
    tagTUKUHEAD& head = m_head;
    CRingArray& rings = m_rings;
    // Position 0 is a top-level group; the other three records name it as their group: a subgroup
    // at 1 and two graphics at 2 and 3.
    tagTUKUMANAGE records[] = {Group(-1), Group(0), Graphic(0, 10, 10), Graphic(0, 10, 10)};
    for (auto& r : records)
        ASSERT_EQ(InsertNewTuku(list, r, head, file, rings), 1);
    ASSERT_EQ(list.GetSize(), 4);
    EXPECT_EQ(list[1].nGroup, TUKU_GROUP);
    EXPECT_EQ(list[2].nPosition, 2);
    EXPECT_EQ(list[3].nPosition, 3);

    tagTUKUMANAGE added = Group(0);
    ASSERT_EQ(InsertNewTuku(list, added, head, file, rings), 1);
    // The new subgroup goes behind the subgroup at 1 and ahead of the first graphic, so it gets
    // position 2 and the graphics move on to 3 and 4. Their group position stays 0, because their
    // group lies before the insertion.
    EXPECT_EQ(added.nPosition, 2);
    const struct {
        int32_t group, position, groupPosition;
    } want[] = {{1, 0, -1}, {1, 1, 0}, {1, 2, 0}, {0, 3, 0}, {0, 4, 0}};
    ASSERT_EQ(list.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i].nGroup, want[i].group) << i;
        EXPECT_EQ(list[i].nPosition, want[i].position) << i;
        EXPECT_EQ(list[i].nGroupPosition, want[i].groupPosition) << i;
    }
    // A graphic of group 0 goes behind all of the group's records.
    tagTUKUMANAGE last = Graphic(0, 10, 10);
    ASSERT_EQ(InsertNewTuku(list, last, head, file, rings), 1);
    EXPECT_EQ(last.nPosition, 5);

    CTukuManageArray read;
    tagTUKUHEAD readHead{};
    ASSERT_EQ(ReadTukuManage(read, readHead, file), 1);
    ASSERT_EQ(read.GetSize(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(BytesOf(read[i]), BytesOf(list[i])) << i;
    // The file ends right after the six records, so the shorter lists written by the earlier
    // insertions leave nothing behind the current one.
    EXPECT_EQ(Read("g.kvd").size(), (size_t)readHead.nOffset + 6 * 58);
}

TEST_F(GraphicLibrary, ChangeWritesANewRecordAndKeepsTheList) {
    const CString& file = m_file;
    CTukuManageArray& list = m_list;
    tagTUKUHEAD& head = m_head;
    CRingArray& one = m_rings;
    CRingArray three;
    Rects(three, 3);
    tagTUKUMANAGE group = Group(-1), graphic = Graphic(0, 30, 30);
    ASSERT_EQ(InsertNewTuku(list, group, head, file, one), 1);
    ASSERT_EQ(InsertNewTuku(list, graphic, head, file, one), 1);
    // Taken before the change, because the new data is expected exactly where the list stood until
    // then.
    const int32_t oldListOffset = head.nOffset;

    tagTUKUMANAGE changed = list[1];
    // The last argument is the position in the list. The call gets no head, so m_head keeps the
    // old list offset, and the check below goes through the file by reading the graphic back.
    ASSERT_EQ(ChangeTuku(list, changed, file, three, 1), 1);
    EXPECT_EQ(changed.nDataOffset, oldListOffset);
    EXPECT_EQ(list[1].nDataOffset, oldListOffset);
    CRingArray back;
    ASSERT_EQ(GetTukuData(back, 1, file, 1, "KVD"), 1);
    EXPECT_EQ(back.GetRingNumbers(), 3);

    tagTUKUMANAGE g = list[0];
    EXPECT_EQ(ChangeTuku(list, g, file, three, 0), 0); // a group has no graphic
    // The list has two records, so position 2 is just past its end.
    EXPECT_EQ(ChangeTuku(list, g, file, three, 2), 0);
    EXPECT_EQ(GetTukuData(back, 0, file, 1, "KVD"), 0);
}

TEST_F(GraphicLibrary, DamagedListsAreRefused) {
    const CString& file = m_file;
    CTukuManageArray& list = m_list;
    tagTUKUHEAD& head = m_head;
    CRingArray& rings = m_rings;
    tagTUKUMANAGE m = Graphic(-1, 10, 10);
    ASSERT_EQ(InsertNewTuku(list, m, head, file, rings), 1);
    const Bytes good = Read("g.kvd");
    // The good file holds one record. A count of 2 needs 58 bytes more than there are, offset 8
    // falls within the 44-byte head, and an offset equal to the file size leaves no room for the
    // record.
    const struct {
        const char* what;
        int32_t count, offset;
    } cases[] = {{"count past the end", 2, head.nOffset},
                 {"negative count", -1, head.nOffset},
                 {"list inside the file head", 1, 8},
                 {"list past the end", 1, (int32_t)good.size()}};
    for (const auto& c : cases) {
        Bytes damaged = good;
        memcpy(damaged.data() + 36, &c.count, 4);
        memcpy(damaged.data() + 40, &c.offset, 4);
        Write("g.kvd", damaged);
        CTukuManageArray read;
        tagTUKUHEAD h{};
        EXPECT_EQ(ReadTukuManage(read, h, file), 0) << c.what;
        EXPECT_EQ(read.GetSize(), 0) << c.what;
        tagTUKUMANAGE more = Graphic(-1, 10, 10);
        // The list in memory is still the good one, so the refusal has to come from the damaged
        // file or the head read from it. The file must stay as it is, damage included.
        EXPECT_EQ(InsertNewTuku(list, more, h, file, rings), 0) << c.what;
        EXPECT_EQ(Read("g.kvd"), damaged) << c.what;
    }
    Write("g.kvd", good);
    tagTUKUMANAGE outside = m;
    // The data starts at 44, so a length equal to the whole file reaches 44 bytes past its end.
    // This form of GetTukuData takes the record itself in place of a position.
    outside.nDataLength = (int32_t)good.size();
    CRingArray back;
    EXPECT_EQ(GetTukuData(back, outside, file, 1, "KVD"), 0);
}

// A position or group position that names no place in the list refuses it, so that no insertion moves one
// past what a position can hold; a new record's group position past the list puts it at the end.
TEST_F(GraphicLibrary, PositionsOutsideTheListRefuseIt) {
    tagTUKUMANAGE group = Group(-1), graphic = Graphic(0, 10, 10);
    ASSERT_EQ(InsertNewTuku(m_list, group, m_head, m_file, m_rings), 1);
    ASSERT_EQ(InsertNewTuku(m_list, graphic, m_head, m_file, m_rings), 1);
    const Bytes good = Read("g.kvd");
    const int32_t listAt = m_head.nOffset;
    // With two records the positions 0 and 1 name places and -1 is accepted as well, so 2 and -2
    // are the nearest values to be refused. In a record the own position lies at byte 46 and the
    // group position at byte 50.
    const struct {
        const char* what;
        size_t field; // offset in the second record
        int32_t value;
    } cases[] = {{"own position at the top", 46, INT32_MAX},
                 {"own position past the list", 46, 2},
                 {"own position below -1", 46, -2},
                 {"group position at the top", 50, INT32_MAX},
                 {"group position past the list", 50, 2},
                 {"group position below -1", 50, INT32_MIN}};
    for (const auto& c : cases) {
        Bytes damaged = good;
        // The second record starts 58 bytes into the list.
        memcpy(damaged.data() + listAt + 58 + c.field, &c.value, 4);
        Write("g.kvd", damaged);
        CTukuManageArray read;
        tagTUKUHEAD h{};
        EXPECT_EQ(ReadTukuManage(read, h, m_file), 0) << c.what;
        EXPECT_EQ(read.GetSize(), 0) << c.what;
        // A list held in memory with such a position is refused as well.
        CTukuManageArray held;
        held.Copy(m_list);
        // The record has the same layout in memory as in the file, so the same field offset serves
        // for both.
        memcpy((BYTE*)&held[1] + c.field, &c.value, 4);
        tagTUKUMANAGE more = Graphic(0, 10, 10);
        // Both calls take the head by reference, and m_head is still needed unchanged for the
        // insertion after the loop.
        tagTUKUHEAD head = m_head;
        EXPECT_EQ(InsertNewTuku(held, more, head, m_file, m_rings), 0) << c.what;
        EXPECT_EQ(WriteTukuManage(held, head, m_file), 0) << c.what;
        EXPECT_EQ(Read("g.kvd"), damaged) << c.what;
    }
    Write("g.kvd", good);
    tagTUKUMANAGE far = Graphic(INT32_MAX, 10, 10);
    ASSERT_EQ(InsertNewTuku(m_list, far, m_head, m_file, m_rings), 1);
    EXPECT_EQ(far.nPosition, 2);
}

// An insertion or a list write killed half-way leaves the library as it was: every graphic still reads.
TEST_F(GraphicLibrary, ASaveKilledMidwayLeavesTheLibrary) {
    for (int i = 0; i < 3; ++i) {
        tagTUKUMANAGE m = Graphic(-1, 10, 10);
        ASSERT_EQ(InsertNewTuku(m_list, m, m_head, m_file, m_rings), 1);
    }
    const Bytes before = Read("g.kvd");
    const struct {
        const char* what;
        std::function<void()> save;
    } saves[] = {{"insert",
                  [&] {
                      CRingArray big;
                      // Forty rings make the save much larger than the old file, so it runs into
                      // the limit used below before it is complete.
                      Rects(big, 40);
                      tagTUKUMANAGE m = Graphic(-1, 10, 10);
                      InsertNewTuku(m_list, m, m_head, m_file, big);
                  }},
                 {"change",
                  [&] {
                      CRingArray big;
                      Rects(big, 40);
                      tagTUKUMANAGE m = m_list[1];
                      ChangeTuku(m_list, m, m_file, big, 1);
                  }},
                 {"list", [&] {
                      CTukuManageArray more;
                      more.Copy(m_list);
                      more.Append(m_list);
                      // Append brings the positions 0, 1, 2 a second time. They are renumbered 0
                      // to 5 to match their places, so that the list counts as valid and the write
                      // gets as far as the limit. Its three added records are 174 bytes.
                      for (INT_PTR i = 0; i < more.GetSize(); ++i)
                          more[i].nPosition = (int32_t)i;
                      tagTUKUHEAD head = m_head;
                      WriteTukuManage(more, head, m_file);
                  }}};
    for (const auto& s : saves) {
        // The limit lies 20 bytes past the old end, so the save gets well under way and is killed
        // before it can finish.
        ASSERT_TRUE(KilledAtWrite(before.size() + 20, s.save)) << s.what;
        EXPECT_EQ(Read("g.kvd"), before) << s.what;
        for (int i = 0; i < 3; ++i) {
            CRingArray back;
            EXPECT_EQ(GetTukuData(back, i, m_file, 1, "KVD"), 1) << s.what << " " << i;
            // One ring is also expected of graphic 1, which the killed change was to replace with
            // forty.
            EXPECT_EQ(back.GetRingNumbers(), 1) << s.what << " " << i;
        }
    }
    // The next save goes through.
    tagTUKUMANAGE m = Graphic(-1, 10, 10);
    ASSERT_EQ(InsertNewTuku(m_list, m, m_head, m_file, m_rings), 1);
    CTukuManageArray read;
    tagTUKUHEAD h{};
    ASSERT_EQ(ReadTukuManage(read, h, m_file), 1);
    // Three graphics and this one make 4, so the killed insertion left no trace in the list held
    // in memory either.
    EXPECT_EQ(read.GetSize(), 4);
}

} // namespace
