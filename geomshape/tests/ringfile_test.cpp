// Ring array archive and file forms: golden heads, round trips of every figure type, older forms, and
// damaged input refused with the set left as it was.
#include "ringarray.h"
#include "ringfile.h"

#include "testhooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Writes ring sets in the archive form and the file form, reads them back and compares the result
// with the source, figure by figure and word by word. FillAllTypes supplies the set that several
// tests share, and the sizes and byte offsets they expect follow from its two rings of six figures
// and one. Archive tests pass byte vectors through StoreBytes and LoadBytes; file tests go through
// SaveFile and LoadFile, which use a scratch file and turn a thrown exception into its cause. The
// older forms are put together field by field with Put.
tagFIGURE Fig(int type, CDPoint p0, CDPoint p1, CDPoint p2, CDPoint p3, int flag = 0) {
    tagFIGURE f;
    f.type = (INT16)type;
    f.pt[0] = p0, f.pt[1] = p1, f.pt[2] = p2, f.pt[3] = p3;
    f.flag = flag;
    return f;
}

// Ring 0: every figure type (clockwise ellipse, counter-clockwise arc); ring 1: a single line.
void FillAllTypes(CRingArray& set, bool attributes) {
    CFigureArray a;
    a.Add(Fig(FIG_LINE, CDPoint(0, 0), CDPoint(), CDPoint(), CDPoint(10, 0)));
    a.Add(Fig(FIG_ELLIPSE, CDPoint(12, 0), CDPoint(10, 0), CDPoint(11, 0), CDPoint(12, 0), 0));
    a.Add(Fig(FIG_EARC, CDPoint(10, 0), CDPoint(10, 5), CDPoint(10, 5), CDPoint(10, 10), 1));
    a.Add(Fig(FIG_BEZIER, CDPoint(10, 10), CDPoint(7, 12), CDPoint(3, 12), CDPoint(0, 10), 0));
    // The flag needs more than 16 bits, so a form that kept only its low word would bring back
    // 0x2345 and fail the comparison.
    a.Add(Fig(FIG_POINT, CDPoint(0, 10), CDPoint(), CDPoint(), CDPoint(0, 10), 0x12345));
    a.Add(Fig(FIG_LINE, CDPoint(0, 10), CDPoint(), CDPoint(), CDPoint(0, 0)));
    set.AddNewRing(a);
    CFigureArray b;
    b.Add(Fig(FIG_LINE, CDPoint(-1.25, 2.5), CDPoint(), CDPoint(), CDPoint(3.75, -4)));
    set.AddNewRing(b);
    if (attributes) {
        // One word per ring, set directly; 0xFFFF fills both bytes, so a lost high byte would
        // show.
        set.m_RingAttr.SetSize(2);
        set.m_RingAttr[0] = 7;
        set.m_RingAttr[1] = 0xFFFF;
    } else {
        // Adding a ring also gives it an attribute, so the array has to be emptied to get a set
        // without words, which the writers store with a different head.
        set.m_RingAttr.RemoveAll();
    }
}

std::vector<tagFIGURE> Figures(const CRingArray& set, int ring) {
    std::vector<tagFIGURE> out;
    for (int i = 0; i < set.GetRingFigureNumber(ring); i++)
        out.push_back(set.GetFigure(ring, i));
    return out;
}

// Compares want with the rings of got from firstGot on, so a test can skip rings that were there
// before an append. Figures are compared as raw memory: a record is 70 bytes (2 for the type, 64
// for four points, 4 for the flag), which leaves no padding to differ. A failed ASSERT leaves only
// this helper, and the calling test goes on.
void ExpectSameRings(const CRingArray& got, const CRingArray& want, int firstGot = 0) {
    ASSERT_EQ(got.GetRingNumbers() - firstGot, want.GetRingNumbers());
    for (int r = 0; r < want.GetRingNumbers(); r++) {
        const std::vector<tagFIGURE> g = Figures(got, firstGot + r), w = Figures(want, r);
        ASSERT_EQ(g.size(), w.size()) << "ring " << r;
        for (size_t i = 0; i < g.size(); i++)
            EXPECT_EQ(std::memcmp(&g[i], &w[i], sizeof(tagFIGURE)), 0) << "ring " << r << " figure " << i;
    }
}

std::vector<WORD> Attrs(const CRingArray& set) {
    return std::vector<WORD>(set.m_RingAttr.GetData(), set.m_RingAttr.GetData() + set.m_RingAttr.GetSize());
}

std::vector<BYTE> SaveFile(CRingArray& set) {
    const std::string path = archive_io::ScratchPath();
    {
        // The block closes the file before ReadAll opens the same path, so that everything written
        // is on disk by then.
        CFile file(path.c_str(), CFile::modeCreate | CFile::modeReadWrite);
        set.SaveTo(file);
    }
    std::vector<BYTE> bytes = archive_io::ReadAll(path);
    std::remove(path.c_str());
    return bytes;
}

// Runs load over a file of the given bytes; returns the exception's cause, or -1 when none was thrown.
// position receives the file position after the call.
int LoadFile(const std::vector<BYTE>& bytes, const std::function<void(CFile&)>& load,
             ULONGLONG* position = nullptr) {
    const std::string path = archive_io::ScratchPath();
    {
        // The stream must be closed, and so flushed, before CFile opens the path for reading.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    int cause = -1;
    {
        CFile file(path.c_str(), CFile::modeRead);
        // Only CFileException is turned into a cause; its values start at 0, so -1 stays free for
        // "nothing thrown". MFC throws a pointer, which the handler has to release with Delete.
        try {
            load(file);
        } catch (CFileException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        // Read after the handler, so the position is reported for a refused load as well.
        if (position)
            *position = file.GetPosition();
    }
    std::remove(path.c_str());
    return cause;
}

// Appends the bytes of v as they lie in memory. Callers name the type, as in Put<WORD>(bytes, 1),
// since a bare 1 is an int and would add four bytes instead of two.
template <class T> void Put(std::vector<BYTE>& out, T v) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

// ---- Archive form ----

TEST(RingFile, ArchiveRoundTripsEveryTypeWithHeadAndSize) {
    struct Case {
        const char* name;
        bool attributes;
        std::vector<BYTE> head;
    };
    // The archive head is the ring count and the attribute count, two bytes each with the low byte
    // first; the next four bytes are the figure count of ring 0, here 6.
    const Case cases[] = {
        {"with attribute words", true, {2, 0, 2, 0, 6, 0, 0, 0}},
        {"without attribute words", false, {2, 0, 0, 0, 6, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CRingArray src;
        FillAllTypes(src, c.attributes);
        ULONG written = 0;
        const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { written = src.WriteToFile(ar); });
        // Head 4, ring 0 with its count 4 + 420, ring 1 with its count 4 + 70, and two attribute
        // words: 506 bytes, or 502 without the words.
        const ULONG want = 4 + (4 + 70 * 6) + (4 + 70) + (c.attributes ? 4 : 0);
        EXPECT_EQ(written, want) << c.name;
        ASSERT_EQ(bytes.size(), want) << c.name;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 8), c.head) << c.name;
        if (c.attributes) {
            EXPECT_EQ(std::vector<BYTE>(bytes.end() - 4, bytes.end()), (std::vector<BYTE>{7, 0, 0xFF, 0xFF}));
        }

        CRingArray dst;
        ULONG read = 0;
        LoadBytes(bytes, [&](CArchive& ar) { read = dst.ReadFromFile(ar); });
        EXPECT_EQ(read, want) << c.name;
        ExpectSameRings(dst, src);
        // When the archive holds no words, the reader still leaves one attribute per ring, each 0.
        EXPECT_EQ(Attrs(dst), c.attributes ? Attrs(src) : std::vector<WORD>({0, 0})) << c.name;
    }
}

// A ring without figures is not read back, and its attribute word goes with it: the rings after it keep
// their own words (attributes label rings, the pen of a plotter output among them).
TEST(RingFile, RingWithoutFiguresTakesItsAttributeAlong) {
    struct Form {
        const char* name;
        std::function<void(CRingArray&, CRingArray&)> roundTrip;
    } forms[] = {
        {"archive form",
         [](CRingArray& src, CRingArray& dst) {
             const std::vector<BYTE> bytes = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });
             LoadBytes(bytes, [&](CArchive& ar) { dst.ReadFromFile(ar); });
         }},
        {"file form",
         [](CRingArray& src, CRingArray& dst) {
             EXPECT_EQ(LoadFile(SaveFile(src), [&](CFile& f) { dst.LoadFrom(f); }), -1);
         }},
    };
    for (const Form& form : forms)
        for (int empty = 0; empty < 4; empty++) { // the empty ring at the start, in the middle, at the end
            CRingArray src;
            std::vector<WORD> kept;
            for (int r = 0; r < 4; r++) {
                CFigureArray figures;
                if (r != empty)
                    figures.Add(Fig(FIG_LINE, CDPoint(r, 0), CDPoint(), CDPoint(), CDPoint(r, 1)));
                // This call keeps a ring without figures in the set, which the check for four
                // attributes below relies on; it is the reading that drops the ring.
                src.AddNewPureRing(figures);
                // Words 11, 22, 33, 44 tell which ring they came from: with ring 1 empty, 11, 33,
                // 44 must remain.
                src.SetRingAttr(r, 11 * (r + 1));
                if (r != empty)
                    kept.push_back((WORD)(11 * (r + 1)));
            }
            ASSERT_EQ(Attrs(src), (std::vector<WORD>{11, 22, 33, 44}));
            CRingArray dst;
            form.roundTrip(src, dst);
            ASSERT_EQ(dst.GetRingNumbers(), 3) << form.name << ", empty ring " << empty;
            EXPECT_EQ(Attrs(dst), kept) << form.name << ", empty ring " << empty;
            // Ring r was drawn at x = r, so a word gives back its x: 33 / 11 - 1 = 2.
            for (int r = 0; r < 3; r++) // each ring is still the one its word labels
                EXPECT_EQ(dst.GetFigure(r, 0).pt[0].x, kept[(size_t)r] / 11 - 1)
                    << form.name << ", ring " << r;
        }
}

TEST(RingFile, DamagedArchiveIsRefusedAndLeavesTheSet) {
    CRingArray src;
    FillAllTypes(src, true);
    const std::vector<BYTE> good = StoreBytes([&](CArchive& ar) { src.WriteToFile(ar); });
    // Overwrites bytes of a copy of the good archive from offset at on; the length stays the same,
    // so the patch must fit inside.
    auto patched = [&](size_t at, std::vector<BYTE> with) {
        std::vector<BYTE> b = good;
        std::copy(with.begin(), with.end(), b.begin() + (long)at);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
        int cause;
    };
    // Offsets follow the head: ring count at 0, attribute count at 2, first figure count at 4. The
    // bytes 0, 0, 1, 0 make 65536, which is refused as a count, while 32767 passes that check and
    // fails only when the data runs out. Byte 100 lies in the second record, which starts at 78.
    // The two words take the last four bytes, so cutting three leaves half of the first word and
    // cutting one leaves half of the second.
    const Case cases[] = {
        {"empty", {}, CArchiveException::endOfFile},
        {"negative ring count", patched(0, {0xFF, 0xFF}), CArchiveException::badIndex},
        {"negative attribute count", patched(2, {0xFE, 0xFF}), CArchiveException::badIndex},
        {"negative figure count", patched(4, {0xFF, 0xFF, 0xFF, 0xFF}), CArchiveException::badIndex},
        {"figure count above the ring limit", patched(4, {0, 0, 1, 0}), CArchiveException::badIndex},
        {"figure count beyond the data", patched(4, {0xFF, 0x7F, 0, 0}), CArchiveException::endOfFile},
        {"ring count beyond the data", patched(0, {0xFF, 0x7F}), CArchiveException::endOfFile},
        {"cut in a record", std::vector<BYTE>(good.begin(), good.begin() + 100),
         CArchiveException::endOfFile},
        {"cut in the attribute words", std::vector<BYTE>(good.begin(), good.end() - 3),
         CArchiveException::endOfFile},
        {"last attribute word cut", std::vector<BYTE>(good.begin(), good.end() - 1),
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases) {
        CRingArray dst;
        // The target starts with the same content as src, so comparing it with src afterwards
        // shows whether the failed read added, removed or changed something.
        FillAllTypes(dst, true);
        int cause = -1;
        LoadBytes(c.bytes, [&](CArchive& ar) {
            try {
                dst.ReadFromFile(ar);
            } catch (CArchiveException* e) {
                cause = e->m_cause;
                e->Delete();
            }
        });
        EXPECT_EQ(cause, c.cause) << c.name;
        ExpectSameRings(dst, src);
        EXPECT_EQ(Attrs(dst), Attrs(src)) << c.name;
    }
}

// ---- File form ----

TEST(RingFile, FileRoundTripKeepsEllipsesArcsAndFlags) {
    struct Case {
        const char* name;
        bool attributes;
        std::vector<BYTE> head;
    };
    // The long head starts with a zero word, then the ring count and the attribute count; the
    // short head is the ring count alone. The last two bytes in each row are already the figure
    // count of ring 0, which takes two bytes here and four in the archive.
    const Case cases[] = {
        {"long head", true, {0, 0, 2, 0, 2, 0, 6, 0}},
        {"short head", false, {2, 0, 6, 0}},
    };
    for (const Case& c : cases) {
        CRingArray src;
        FillAllTypes(src, c.attributes);
        const std::vector<BYTE> bytes = SaveFile(src);
        // The head without ring 0's count, two figure counts, seven records, the words and a
        // six-byte trailer: 6 + 4 + 490 + 4 + 6 = 510 for the long head, 2 + 4 + 490 + 6 = 502 for
        // the short one.
        const size_t want = c.head.size() - 2 + 2 * 2 + 70 * 7 + (c.attributes ? 4 : 0) + 6;
        ASSERT_EQ(bytes.size(), want) << c.name;
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + (long)c.head.size()), c.head) << c.name;
        // The explicit length 6 keeps the final zero byte, at which a plain C string would end.
        EXPECT_EQ(std::string(bytes.end() - 6, bytes.end()), std::string("QRNG\x02\x00", 6)) << c.name;

        CRingArray dst;
        FillAllTypes(dst, false); // readers append
        ULONGLONG end = 0;
        EXPECT_EQ(LoadFile(
                      bytes, [&](CFile& f) { dst.LoadFrom(f); }, &end),
                  -1)
            << c.name;
        // The trailer is consumed too, so the position ends up behind it.
        EXPECT_EQ(end, bytes.size()) << c.name;
        // The two rings dst held before come first, so the loaded ones start at index 2.
        ExpectSameRings(dst, src, 2);
        // The short head leaves the attributes to what AddNewRing gives the appended rings.
        const std::vector<WORD> attrs = c.attributes ? Attrs(src) : std::vector<WORD>{0, 0};
        EXPECT_EQ(Attrs(dst), attrs) << c.name;
    }
}

TEST(RingFile, EmptySetSavesALongHeadThatReadsBack) {
    // A ring count of 0 in a short head would look like the zero word that opens the long one, so
    // an empty set needs the long head even without attributes.
    CRingArray empty;
    const std::vector<BYTE> bytes = SaveFile(empty);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 6), (std::vector<BYTE>{0, 0, 0, 0, 0, 0}));
    CRingArray dst;
    EXPECT_EQ(LoadFile(bytes, [&](CFile& f) { dst.LoadFrom(f); }), -1);
    EXPECT_EQ(dst.GetRingNumbers(), 0);
}

// A file without the trailer uses the older numbering; its flags are dropped, and the reader stops at the
// end of the rings (what follows is left to the caller).
TEST(RingFile, OlderFileConvertsTypeCodes) {
    // The two tables are paired by position: 5 becomes 6, 6 becomes 7, 14 becomes 13, and 1, 16
    // and 9 stay as they are.
    const int oldTypes[] = {1, 5, 6, 14, 16, 9};
    const int newTypes[] = {1, 6, 7, 13, 16, 9};
    std::vector<BYTE> bytes;
    Put<WORD>(bytes, 1);
    Put<WORD>(bytes, 6);
    // The old code is also put into the coordinates, so the checks below can tell that each record
    // kept its place and its points while its type changed.
    for (int t : oldTypes)
        Put(bytes, Fig(t, CDPoint(t, 1), CDPoint(2, t), CDPoint(3, 3), CDPoint(4, t), 0x55));
    // Six bytes, as many as the trailer has: the reader must see that they are no trailer and
    // leave the position in front of them.
    Put<WORD>(bytes, 0xBEEF); // data of the caller after the rings
    Put<WORD>(bytes, 0xBEEF);
    Put<WORD>(bytes, 0xBEEF);
    CRingArray dst;
    ULONGLONG end = 0;
    EXPECT_EQ(LoadFile(
                  bytes, [&](CFile& f) { dst.LoadFrom(f); }, &end),
              -1);
    EXPECT_EQ(end, bytes.size() - 6);
    ASSERT_EQ(dst.GetRingNumbers(), 1);
    const std::vector<tagFIGURE> got = Figures(dst, 0);
    ASSERT_EQ(got.size(), 6u);
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_EQ(got[i].type, newTypes[i]) << i;
        EXPECT_EQ(got[i].flag, 0) << i;
        EXPECT_EQ(got[i].pt[0].x, oldTypes[i]) << i;
        EXPECT_EQ(got[i].pt[3].y, oldTypes[i]) << i;
    }
}

TEST(RingFile, OldSixtyEightByteForm) {
    std::vector<BYTE> bytes;
    Put<WORD>(bytes, 2);
    Put<WORD>(bytes, 2);
    tagOLDFIGURE a;
    a.type = 5;
    a.pt[0] = CDPoint(1, 2), a.pt[1] = CDPoint(0, 0), a.pt[2] = CDPoint(0.5, 0), a.pt[3] = CDPoint(1, 2);
    // All 16 bits are set, so widening the flag with its sign would give -1 instead of 65535.
    a.flag = 0xFFFF;
    tagOLDFIGURE b = a;
    b.type = 14;
    b.flag = 1;
    Put(bytes, a);
    Put(bytes, b);
    Put<WORD>(bytes, 0); // an empty second ring
    ASSERT_EQ(bytes.size(), 2 + 2 + 68 * 2 + 2u);

    CRingArray dst;
    EXPECT_EQ(LoadFile(bytes, [&](CFile& f) { dst.LoadFromOld(f); }), -1);
    ASSERT_EQ(dst.GetRingNumbers(), 2);
    // Unlike the other two forms, this one keeps a ring without figures.
    EXPECT_EQ(dst.GetRingFigureNumber(1), 0);
    const std::vector<tagFIGURE> got = Figures(dst, 0);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, FIG_ELLIPSE);
    EXPECT_EQ(got[0].flag, 0xFFFF); // the low half; the high half is 0
    EXPECT_EQ(got[1].type, FIG_BEZIER);
    EXPECT_EQ(got[1].flag, 1);
    EXPECT_EQ(got[0].pt[0], CDPoint(1, 2));
    EXPECT_EQ(got[0].pt[2], CDPoint(0.5, 0));

    // The same bytes cut anywhere are refused whole.
    for (size_t len : {0ul, 1ul, 3ul, 40ul, bytes.size() - 1}) {
        // The cuts fall before the ring count, inside it, inside the first figure count, inside
        // the first record (bytes 4 to 71) and inside the last count. In the last case the whole
        // first ring has been read, and still nothing of it may reach the set.
        CRingArray cut;
        EXPECT_EQ(LoadFile(std::vector<BYTE>(bytes.begin(), bytes.begin() + (long)len),
                           [&](CFile& f) { cut.LoadFromOld(f); }),
                  CFileException::endOfFile)
            << len;
        EXPECT_EQ(cut.GetRingNumbers(), 0) << len;
    }
}

TEST(RingFile, DamagedFileIsRefusedAndLeavesTheSet) {
    CRingArray src;
    FillAllTypes(src, true);
    const std::vector<BYTE> good = SaveFile(src);
    // With the long head the ring count lies at offset 2, the attribute count at 4 and ring 0's
    // figure count at 6. Each is raised beyond what the file holds: 255 attribute words need 510
    // bytes, but only 10 follow the rings.
    std::vector<BYTE> hugeCount = good;
    hugeCount[6] = 0xFF, hugeCount[7] = 0xFF; // first ring's figure count
    std::vector<BYTE> manyRings = good;
    manyRings[2] = 0xFF, manyRings[3] = 0xFF;
    std::vector<BYTE> manyAttrs = good;
    manyAttrs[4] = 0xFF, manyAttrs[5] = 0x00;
    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    // Ring 0's records start at 8, 78 and 148, so byte 200 lies in the third. Dropping seven bytes
    // takes the trailer and half of the last attribute word.
    const Case cases[] = {
        {"empty", {}},
        {"head cut", std::vector<BYTE>(good.begin(), good.begin() + 3)},
        {"cut in a record", std::vector<BYTE>(good.begin(), good.begin() + 200)},
        {"cut in the attribute words", std::vector<BYTE>(good.begin(), good.end() - 7)},
        {"figure count beyond the data", hugeCount},
        {"ring count beyond the data", manyRings},
        {"attribute count beyond the data", manyAttrs},
    };
    for (const Case& c : cases) {
        CRingArray dst;
        FillAllTypes(dst, true);
        EXPECT_EQ(LoadFile(c.bytes, [&](CFile& f) { dst.LoadFrom(f); }), CFileException::endOfFile) << c.name;
        ExpectSameRings(dst, src);
        EXPECT_EQ(Attrs(dst), Attrs(src)) << c.name;
    }
}

} // namespace
