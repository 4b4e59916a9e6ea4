/*
 * Checks the outline font reader against small files made by WriteUserFontFile. The fixture writes
 * one good font before each test; the first test reads back its metrics, characters, character
 * sets and names. The second takes the bytes of that file, shortens or patches copies of them and
 * expects the reader to refuse these. The count ReadFontHead returns is handed on to
 * ReadNewFontWord as the number of table entries to search.
 */
#include "ingestortest.h"
#include "userfont.h"
#include "userfontwriter.h"

#include <cstring>

namespace {

// Holds three glyphs with none, one and two rings, so that a ring count alone tells which glyph
// was read.
class UserFontTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_a.AddRectangle(CDPoint(10, 20), CDPoint(50, 80), 0);
        m_han.AddRectangle(CDPoint(0, 0), CDPoint(90, 90), 0);
        m_han.AddRectangle(CDPoint(20, 20), CDPoint(70, 70), 0);
        m_path = Path("song.vfn");
        // The glyphs are passed out of order on purpose: the writer sorts them by code, so the
        // table runs ' ' (0x20), 'A' (0x41), 0xBAD6. The tests below rely on these places. A
        // failed write ends the test here, before its body runs.
        ASSERT_TRUE(WriteUserFontFile(m_path, UserFontMetrics(100, 80), "\xD3\xC3\xBB\xA7", "Song",
                                      {GB2312_CHARSET, ANSI_CHARSET},
                                      {{0xBAD6, 100, &m_han}, {'A', 60, &m_a}, {' ', 30, &m_empty}}));
    }
    CRingArray m_a, m_han, m_empty;
    CString m_path;
};

TEST_F(UserFontTest, HeadCharactersAndSetsReadBack) {
    TEXTMETRIC tm{};
    const int head = ReadFontHead(m_path, tm, 0);
    EXPECT_EQ(head, 3);
    EXPECT_EQ(tm.tmHeight, 100);
    EXPECT_EQ(tm.tmAscent, 80);

    struct Case {
        int code;
        int advance;
        // An advance of -1 means not found, which differs from the blank: found with advance 30
        // but no rings. 'B' lies between two stored codes, while 0x10000 and -5 do not fit the
        // table's 16-bit code.
        int rings;
    } cases[] = {{'A', 60, 1}, {0xBAD6, 100, 2}, {' ', 30, 0}, {'B', -1, 0}, {0x10000, -1, 0}, {-5, -1, 0}};
    for (const Case& c : cases) {
        CRingArray out;
        EXPECT_EQ(ReadNewFontWord(out, m_path, c.code, head), c.advance) << c.code;
        EXPECT_EQ(out.GetRingNumbers(), c.rings) << c.code;
    }
    CRingArray out;
    ReadNewFontWord(out, m_path, 'A', head);
    const CDRect box = out.GetOutRect();
    EXPECT_NEAR(box.left, 10, 1e-3);
    EXPECT_NEAR(box.bottom, 80, 1e-3);
    // Characters are appended to what the set holds.
    ReadNewFontWord(out, m_path, 0xBAD6, head);
    EXPECT_EQ(out.GetRingNumbers(), 3);
    // A head of 0 (an unread font) finds nothing; a head of 1 searches the first entry only.
    EXPECT_EQ(ReadNewFontWord(out, m_path, 'A', 0), -1);
    EXPECT_EQ(ReadNewFontWord(out, m_path, ' ', 1), 30);
    EXPECT_EQ(ReadNewFontWord(out, m_path, 0xBAD6, 1), -1);

    CWordArray sets;
    // The 7 shows that sets are appended: the call returns the 2 it added, while the array grows
    // to 3.
    sets.Add(7);
    EXPECT_EQ(GetFontCharSetArray(sets, m_path), 2);
    ASSERT_EQ(sets.GetSize(), 3);
    EXPECT_EQ(sets[1], GB2312_CHARSET);
    EXPECT_EQ(sets[2], ANSI_CHARSET);

    CString group, name;
    EXPECT_TRUE(GetFontGroupAndGroup(m_path, group, name));
    EXPECT_STREQ(group, "\xD3\xC3\xBB\xA7");
    EXPECT_STREQ(name, "Song");
}

TEST_F(UserFontTest, UnreadableFilesFailAndNameFallsBackToTheFile) {
    const std::vector<BYTE> good = Bytes("song.vfn");
    CString group, name;
    // Without a readable head the call returns false but still fills both texts from the path: the
    // file name without its extension and the folder's name.
    EXPECT_FALSE(GetFontGroupAndGroup(winport::GetProgramFolder() + "My Fonts\\Kai.vfn", group, name));
    EXPECT_STREQ(name, "Kai");
    EXPECT_STREQ(group, "My Fonts");

    // Cuts of the file all through it, and a few damaged heads and tables, fail cleanly or read only what is
    // there.
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        Put("cut.vfn", std::vector<BYTE>(good.begin(), good.begin() + (long)cut));
        TEXTMETRIC tm{};
        const int head = ReadFontHead(Path("cut.vfn"), tm, 0);
        if (cut < sizeof(tagUSERFONTHEAD) + 3 * sizeof(tagUSERFONTCHAR)) {
            EXPECT_EQ(head, 0) << cut;
        }
        CRingArray out;
        // The count 3 is passed even where the head was refused, so the reader must check each
        // entry and outline against the file itself. At most 0 + 1 + 2 rings can come back.
        for (int code : {(int)'A', (int)' ', 0xBAD6})
            ReadNewFontWord(out, Path("cut.vfn"), code, 3);
        EXPECT_LE(out.GetRingNumbers(), 3) << cut;
    }
    struct Damage {
        size_t offset;
        std::vector<BYTE> bytes;
    } damages[] = {
        {0, {'X'}},                     // magic
        {8, {2}},                       // version
        {12, {0xFF, 0xFF, 0xFF, 0x7F}}, // character count far past the file
        {16, {0, 0, 0, 0}},             // no height
        {136, {17, 0}},                 // too many character sets
    };
    for (const Damage& d : damages) {
        // Each round starts from a fresh copy, so just one field is wrong at a time.
        std::vector<BYTE> bad = good;
        std::copy(d.bytes.begin(), d.bytes.end(), bad.begin() + (long)d.offset);
        Put("bad.vfn", bad);
        TEXTMETRIC tm{};
        CWordArray sets;
        EXPECT_EQ(ReadFontHead(Path("bad.vfn"), tm, 0), 0) << d.offset;
        EXPECT_EQ(GetFontCharSetArray(sets, Path("bad.vfn")), 0) << d.offset;
        EXPECT_FALSE(GetFontGroupAndGroup(Path("bad.vfn"), group, name)) << d.offset;
    }
    // An outline offset or size pointing past the file, or into the head, is not read.
    for (uint32_t offset : {0u, 0x7FFFFFF0u}) {
        std::vector<BYTE> bad = good;
        // This is the first table entry, the blank's. Even a glyph without rings must give -1
        // here, not its advance of 30.
        const size_t entry = sizeof(tagUSERFONTHEAD) + offsetof(tagUSERFONTCHAR, dwOffset);
        memcpy(bad.data() + entry, &offset, 4);
        Put("bad.vfn", bad);
        CRingArray out;
        EXPECT_EQ(ReadNewFontWord(out, Path("bad.vfn"), ' ', 3), -1) << offset;
    }
    // An outline whose record claims fewer bytes than its rings take is refused.
    std::vector<BYTE> bad = good;
    // Skipping two entries reaches the third, 0xBAD6, whose two rings need more than 4 bytes. The
    // set must stay empty: a refused outline leaves no ring behind.
    const size_t last =
        sizeof(tagUSERFONTHEAD) + 2 * sizeof(tagUSERFONTCHAR) + offsetof(tagUSERFONTCHAR, dwSize);
    const uint32_t tiny = 4;
    memcpy(bad.data() + last, &tiny, 4);
    Put("bad.vfn", bad);
    CRingArray out;
    EXPECT_EQ(ReadNewFontWord(out, Path("bad.vfn"), 0xBAD6, 3), -1);
    EXPECT_EQ(out.GetRingNumbers(), 0);
}

} // namespace
