// The older body: written here by a small writer of its own (the set never writes it) and read back with
// SerializeOld, as the document reads an older design file.
#include "testutil.h"

using namespace rktest;

namespace {

// An older body: a square (graph element 0, colour 4), a removed id 1 and a 2 x 3 table (id 2, page 1).
std::vector<BYTE> OldBody(DWORD version, bool hintLines) {
    TempFile tmp("old_writer.bin");
    {
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        tagDesignPalette palette;
        std::memset(&palette, 0, sizeof palette);
        palette.nColorNum = 5;
        palette.nCurrIndex = 4;
        palette.crColor[4] = RGB(1, 2, 3);
        ar << (unsigned)version << 3;
        ar.Write(&palette, sizeof palette);
        ar << 2;
        // The square: its head, then kind, flag, attribute record, rectangle, one ring of four lines.
        ar << 0 << ELESET_GRAPH << 0 << 0u << (unsigned)(60 + 8 + 4 * 70);
        ar << 14 << 1;
        tagELEATTRIBUTE attr;
        attr.color = 4;
        ar.Write(&attr, sizeof attr);
        ar << 0.0 << 10.0 << 0.0 << 10.0 << 1 << 4 << 0;
        const CDPoint corners[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
        for (int i = 0; i < 4; ++i) {
            CRingArray one;
            one.AddLine(corners[i], corners[i + 1]);
            const tagFIGURE fig = one.GetFigure(0, 0);
            ar.Write(&fig, sizeof fig);
        }
        ar << 2 << ELESET_TABLE << 1 << 0u << 48u << 20.0 << 20.0 << 30.0 << 15.0 << 2 << 3 << 0.2;
        if (hintLines) {
            CHintLineSet lines;
            lines.AddNewHintLine(5.5, 0, 1);
            lines.Serialize(ar);
        }
    }
    return tmp.Bytes();
}

// Reads as the document does: the older body, then the guide lines from version 102 on.
void ReadOld(const std::vector<BYTE>& bytes, CEleSet& set, CHintLineSet& lines) {
    TempFile tmp("old_reader.bin");
    tmp.Write(bytes);
    CFile f(tmp.path.c_str(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    set.SerializeOld(ar);
    if (set.GetBodyVersion() >= ELESET_OLD_BODY_HINT_LINES)
        lines.Serialize(ar);
}

TEST(OldBody, Versions101And102Load) {
    for (DWORD version : {ELESET_OLD_BODY_FIRST, ELESET_OLD_BODY_HINT_LINES}) {
        const bool withLines = version >= ELESET_OLD_BODY_HINT_LINES;
        Doc d;
        CHintLineSet lines;
        ReadOld(OldBody(version, withLines), d.set, lines);
        EXPECT_EQ(d.set.GetBodyVersion(), version);
        EXPECT_EQ(d.set.GetEleNumber(), 2) << version;
        EXPECT_NEAR(Area(d.set, 0), 100.0, 1e-9) << version;
        EXPECT_EQ(d.set.GetEleColorIndex(0), 4);
        EXPECT_EQ(d.set.IsEleValid(1), 0);
        EXPECT_EQ(d.set.GetEleSetIndex(2), ELESET_TABLE);
        EXPECT_EQ(d.set.GetElePage(2), 1);
        EXPECT_EQ(d.set.GetColorManage()->GetDesignPalette()->crColor[4], RGB(1, 2, 3));
        EXPECT_EQ(lines.GetHintLineNumber(0), withLines ? 1 : 0) << version;
        // New ids go on after the stored ones.
        EXPECT_EQ(AddSquare(d.set, 0, 0, 1, 1), 3);
    }
}

TEST(OldBody, OtherVersionsAndStoringAreRefused) {
    for (DWORD version : {1u, 2u, 100u, 103u}) {
        Doc d;
        AddSquare(d.set, 0, 0, 1, 1);
        CHintLineSet lines;
        EXPECT_EQ(ArchiveCause([&] { ReadOld(OldBody(version, false), d.set, lines); }),
                  CArchiveException::badSchema)
            << version;
        EXPECT_EQ(d.set.GetEleNumber(), 0) << version;
    }
    // Storing writes nothing.
    Doc d;
    AddSquare(d.set, 0, 0, 1, 1);
    TempFile tmp("old_store.bin");
    {
        CFile f(tmp.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        d.set.SerializeOld(ar);
    }
    EXPECT_TRUE(tmp.Bytes().empty());
    EXPECT_EQ(d.set.GetEleNumber(), 1);
}

TEST(OldBody, ACutAtEveryLengthFailsCleanly) {
    const std::vector<BYTE> whole = OldBody(ELESET_OLD_BODY_HINT_LINES, true);
    const size_t bodyBytes = OldBody(ELESET_OLD_BODY_HINT_LINES, false).size();
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        Doc d;
        AddSquare(d.set, 0, 0, 1, 1);
        CHintLineSet lines;
        EXPECT_GE(ArchiveCause([&] {
                      ReadOld(std::vector<BYTE>(whole.begin(), whole.begin() + cut), d.set, lines);
                  }),
                  0)
            << cut;
        EXPECT_EQ(d.set.GetEleNumber(), cut < bodyBytes ? 0 : 2) << cut;
        EXPECT_EQ(lines.GetHintLineNumber(0), 0) << cut;
    }
}

} // namespace
