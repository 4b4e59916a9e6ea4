#include "testutil.h"

#include "pathmanager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

using namespace rktest;

namespace {

const char* kGolden = QD_FIXTURES "/body_v2.bin";
// A version 1 body (no paths) of the same fixture, stored before paths joined the body.
const char* kVersion1 = QD_FIXTURES "/body_v1.bin";

// A cut path of the element on the layer.
void AddPath(CEleSet& set, int id, int layer) {
    CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
    path->ResetEleID(id);
    path->SetLayerID(layer);
    set.GetPathManager()->AddNewPath(path);
}

// Two graph elements (one of them locked), a picture, a table and three guide lines; one element was
// removed before storing, so the stored ids have a gap. The line has one path, the square two, and the
// removed element one that is not stored.
struct Fixture {
    Doc d;
    CHintLineSet lines;
    int line, square, picture, table;
    Fixture() {
        // A palette of the test's own, so that the bytes do not follow the default colours.
        tagDesignPalette* palette = d.set.GetColorManage()->GetDesignPalette();
        std::memset(palette, 0, sizeof *palette);
        palette->nColorNum = 8;
        palette->nCurrIndex = 3;
        for (int i = 0; i < 8; ++i)
            palette->crColor[i] = RGB(30 * i, 255 - 30 * i, 7 * i);
        CRingArray rings;
        rings.AddLine(CDPoint(1, 2), CDPoint(3, 4));
        line = AddRings(d.set, rings, 2, 0, 1);
        const int gone = AddSquare(d.set, 0, 0, 1, 1);
        square = AddSquare(d.set, 10, 10, 20, 15, 5, 1);
        picture = AddPicture(d.set, CDRect(30, 30, 40, 35));
        table = AddTable(d.set, 50, 50, 30, 20, 2, 3);
        d.set.RemoveEle(gone);
        d.set.SetEleAttr(square, ELE_ATTR_LOCKED);
        d.set.MoveEleBottomLayer(table);
        lines.AddNewHintLine(12.5, 0, 0);
        lines.AddNewHintLine(40, 0, 1);
        lines.AddNewHintLine(7.25, 1, 0);
        AddPath(d.set, square, 5);
        AddPath(d.set, line, 3);
        AddPath(d.set, gone, 9);
        AddPath(d.set, square, 6);
    }
};

// The body followed by the guide lines, as the design file holds them.
void Store(const char* path, CEleSet& set, CHintLineSet& lines) {
    CFile f(path, CFile::modeCreate | CFile::modeWrite);
    CArchive ar(&f, CArchive::store);
    set.Serialize(ar);
    lines.Serialize(ar);
}

void Load(const char* path, CEleSet& set, CHintLineSet& lines) {
    CFile f(path, CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    set.Serialize(ar);
    lines.Serialize(ar);
}

template <typename T> T At(const std::vector<BYTE>& b, size_t offset) {
    T v;
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

TEST(Body, StoredBytesMatchTheGoldenFile) {
    Fixture fx;
    TempFile tmp("golden.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    const std::vector<BYTE> bytes = tmp.Bytes();
    if (std::getenv("RECORDKEEP_WRITE_GOLDEN")) {
        CFile f(kGolden, CFile::modeCreate | CFile::modeWrite);
        f.Write(bytes.data(), (UINT)bytes.size());
    }
    CFile f(kGolden, CFile::modeRead);
    std::vector<BYTE> golden((size_t)f.GetLength());
    f.Read(golden.data(), (UINT)golden.size());
    EXPECT_EQ(bytes, golden);

    // Fields at the offsets the README gives.
    EXPECT_EQ(At<DWORD>(bytes, 0), ELESET_BODY_VERSION);
    EXPECT_EQ(At<int>(bytes, 4), 5);                        // next id
    EXPECT_EQ(At<int>(bytes, 8), 8);                        // the palette's colour count
    EXPECT_EQ(At<int>(bytes, 8 + 4), 3);                    // the palette's current index
    EXPECT_EQ(At<int>(bytes, 1040), 4);                     // elements stored
    EXPECT_EQ(At<int>(bytes, 1044), fx.table);              // bottom first
    EXPECT_EQ(At<int>(bytes, 1044 + 4), ELESET_TABLE);
    EXPECT_EQ(At<DWORD>(bytes, 1044 + 16), 48u);            // table payload
    EXPECT_EQ(At<double>(bytes, 1064), 50.0);               // table origin x
    EXPECT_EQ(At<int>(bytes, 1064 + 32), 2);                // rows
    EXPECT_EQ(At<DWORD>(bytes, 1064 + 48), 4u);             // the table's paths: their count alone
    EXPECT_EQ(At<int>(bytes, 1064 + 52), 0);
    const size_t lineHead = 1064 + 56;
    EXPECT_EQ(At<int>(bytes, lineHead), fx.line);
    EXPECT_EQ(At<int>(bytes, lineHead + 20), 1);            // graph kind
    EXPECT_EQ(At<int>(bytes, lineHead + 28), 2);            // colour index
    EXPECT_EQ(At<int>(bytes, lineHead + 76), 1);            // one ring
    EXPECT_EQ(At<int>(bytes, lineHead + 80), 1);            // of one figure
    EXPECT_EQ(At<INT16>(bytes, lineHead + 88), FIG_LINE);
    const size_t linePaths = lineHead + 20 + At<DWORD>(bytes, lineHead + 16);
    EXPECT_GT(At<DWORD>(bytes, linePaths), 8u);
    EXPECT_EQ(At<int>(bytes, linePaths + 4), 1);             // one path
    EXPECT_EQ(At<int>(bytes, linePaths + 8), DESIGN_PATH_LASER_CUT);
}

// Paths of an element, layers in list order.
std::vector<int> PathLayers(CEleSet& set, int id) {
    std::vector<int> layers;
    CPathManager* m = set.GetPathManager();
    for (int i = 0; i < m->GetAllPathNumber(); ++i)
        if (m->GetPath(i)->GetSrcEleID() == id)
            layers.push_back(m->GetPath(i)->GetLayerID());
    return layers;
}

TEST(Body, PathsComeBackOnTheirElements) {
    Fixture fx;
    TempFile tmp("paths.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    Doc back;
    AddPath(back.set, 0, 1); // replaced by the load
    CHintLineSet lines;
    Load(tmp.path.c_str(), back.set, lines);
    EXPECT_EQ(back.set.GetPathManager()->GetAllPathNumber(), 3);
    EXPECT_EQ(PathLayers(back.set, fx.line), std::vector<int>({3}));
    EXPECT_EQ(PathLayers(back.set, fx.square), std::vector<int>({5, 6}));
    EXPECT_TRUE(PathLayers(back.set, fx.table).empty());
    // Emptying the set empties the path manager too.
    back.set.RemoveAll();
    EXPECT_EQ(back.set.GetPathManager()->GetAllPathNumber(), 0);
}

// One element of count 10 x 10 squares in a row from (100, 10), 20 mm apart.
int AddSquareRow(CEleSet& set, int count) {
    CRingArray rings;
    for (int k = 0; k < count; ++k)
        rings.AddRectangle(CDPoint(100 + 20 * k, 10), CDPoint(110 + 20 * k, 20), 0);
    return AddRings(set, rings);
}

// Paths that work on some of their element's rings keep those rings through a store and a load; the
// covers follow the paths they belong to, a body stored again is the same byte for byte, and damaged covers
// refuse the body.
TEST(Body, RingCoversComeBackWithTheirPaths) {
    Fixture fx;
    // Five squares in one element, with two paths, the second on three of them.
    const int squares = AddSquareRow(fx.d.set, 5);
    AddPath(fx.d.set, squares, 7);
    AddPath(fx.d.set, squares, 8);
    CPathManager* m = fx.d.set.GetPathManager();
    std::vector<CBasePath*> squarePaths;
    for (int i = 0; i < m->GetAllPathNumber(); ++i)
        if (m->GetPath(i)->GetSrcEleID() == squares)
            squarePaths.push_back(m->GetPath(i));
    ASSERT_EQ(squarePaths.size(), 2u);
    squarePaths[1]->SetRingCover({4, 0, 2, 2});
    EXPECT_EQ(squarePaths[1]->GetRingCover(), std::vector<int>({0, 2, 4}));
    TempFile tmp("covers.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    const std::vector<BYTE> good = tmp.Bytes();
    Doc back;
    CHintLineSet lines;
    Load(tmp.path.c_str(), back.set, lines);
    std::vector<std::vector<int>> covers;
    for (int i = 0; i < back.set.GetPathManager()->GetAllPathNumber(); ++i) {
        CBasePath* path = back.set.GetPathManager()->GetPath(i);
        if (path->GetSrcEleID() == squares)
            covers.push_back(path->GetRingCover());
        else
            EXPECT_TRUE(path->GetRingCover().empty());
    }
    EXPECT_EQ(covers, (std::vector<std::vector<int>>{{}, {0, 2, 4}}));
    TempFile again("covers2.bin");
    Store(again.path.c_str(), back.set, lines);
    EXPECT_EQ(again.Bytes(), good);

    // The covers follow the element's paths: mark, one entry, place 1, three rings.
    const BYTE mark[4] = {'R', 'C', 'O', 'V'};
    const auto at = std::search(good.begin(), good.end(), mark, mark + 4);
    ASSERT_NE(at, good.end());
    const size_t covered = (size_t)(at - good.begin());
    EXPECT_EQ(At<int>(good, covered + 4), 1);
    EXPECT_EQ(At<int>(good, covered + 8), 1);
    EXPECT_EQ(At<int>(good, covered + 12), 3);
    EXPECT_EQ(At<int>(good, covered + 24), 4);
    struct Case {
        const char* what;
        size_t offset;
        int value;
    } cases[] = {
        {"another mark", covered, 0x564F4353},
        {"no entries", covered + 4, 0},
        {"more entries than paths", covered + 4, 3},
        {"a place beyond the paths", covered + 8, 2},
        {"a negative place", covered + 8, -1},
        {"no rings", covered + 12, 0},
        {"more rings than the record holds", covered + 12, 1 << 20},
        {"a negative ring", covered + 16, -1},
        {"rings out of order", covered + 20, 0},
        {"a ring just beyond the outline", covered + 24, 5},
        {"a ring far beyond the outline", covered + 24, 7},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + c.offset, &c.value, 4);
        tmp.Write(b);
        Fixture target;
        CHintLineSet lines2;
        const int cause = ArchiveCause([&] { Load(tmp.path.c_str(), target.d.set, lines2); });
        EXPECT_TRUE(cause == CArchiveException::badIndex || cause == CArchiveException::endOfFile)
            << c.what << ": " << cause;
        EXPECT_EQ(target.d.set.GetEleNumber(), 0) << c.what;
        EXPECT_EQ(target.d.set.GetPathManager()->GetAllPathNumber(), 0) << c.what;
    }
}

// A sweep's area clip comes back with it after its ring cover, and the body is stored again byte for byte; a
// clip that is not a region on an area path, or whose entry is out of order or bounds, is refused.
TEST(Body, AreaClipsComeBackWithTheirSweeps) {
    Fixture fx;
    const int squares = AddSquareRow(fx.d.set, 5);
    AddPath(fx.d.set, squares, 7);
    CBasePath* sweep = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_SWEEP);
    sweep->ResetEleID(squares);
    sweep->SetRingCover({1, 3});
    CRingArray clip;
    clip.AddRectangle(CDPoint(-100, -100), CDPoint(100, 100), 0);
    clip.AddRectangle(CDPoint(-1, -1), CDPoint(1, 1), 0);
    sweep->SetAreaClip(&clip);
    fx.d.set.GetPathManager()->AddNewPath(sweep);
    TempFile tmp("clips.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    const std::vector<BYTE> good = tmp.Bytes();
    Doc back;
    CHintLineSet lines;
    Load(tmp.path.c_str(), back.set, lines);
    int clipped = 0;
    for (int i = 0; i < back.set.GetPathManager()->GetAllPathNumber(); ++i) {
        CBasePath* path = back.set.GetPathManager()->GetPath(i);
        if (!path->GetAreaClip())
            continue;
        ++clipped;
        EXPECT_EQ(path->GetDesignPathType(), DESIGN_PATH_LASER_SWEEP);
        EXPECT_EQ(path->GetRingCover(), std::vector<int>({1, 3}));
        ASSERT_EQ(path->GetAreaClip()->GetRingNumbers(), 2);
        EXPECT_NEAR(const_cast<CRingArray*>(path->GetAreaClip())->CalcArea(), 200.0 * 200.0 - 4.0, 1e-9);
    }
    EXPECT_EQ(clipped, 1);
    TempFile again("clips2.bin");
    Store(again.path.c_str(), back.set, lines);
    EXPECT_EQ(again.Bytes(), good);

    // After the covers: mark, one entry, place 1 (the sweep), then the clip's rings.
    const BYTE mark[4] = {'C', 'L', 'I', 'P'};
    const auto at = std::search(good.begin(), good.end(), mark, mark + 4);
    ASSERT_NE(at, good.end());
    const size_t clips = (size_t)(at - good.begin());
    EXPECT_EQ(At<int>(good, clips + 4), 1);
    EXPECT_EQ(At<int>(good, clips + 8), 1);
    struct Case {
        const char* what;
        size_t offset;
        int value;
    } cases[] = {
        {"another mark", clips, 0x50494C44},       {"no entries", clips + 4, 0},
        {"more entries than paths", clips + 4, 3}, {"a place beyond the paths", clips + 8, 2},
        {"a negative place", clips + 8, -1},       {"a clip on a cut", clips + 8, 0},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + c.offset, &c.value, 4);
        tmp.Write(b);
        Fixture target;
        CHintLineSet lines2;
        const int cause = ArchiveCause([&] { Load(tmp.path.c_str(), target.d.set, lines2); });
        EXPECT_TRUE(cause == CArchiveException::badIndex || cause == CArchiveException::endOfFile)
            << c.what << ": " << cause;
        EXPECT_EQ(target.d.set.GetEleNumber(), 0) << c.what;
    }
}

// A cover naming rings the element lacks: the element's paths are not worked over part of it (the path stays
// as it was, and the caller is told), and a store writes only the places that name rings, so that what it
// writes loads again.
TEST(Body, ACoverBeyondTheOutlineIsNeitherWorkedNorStored) {
    Fixture fx;
    const int squares = AddSquareRow(fx.d.set, 3);
    CBasePath* path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
    CRingArray outline;
    fx.d.set.GetRealPureGraphRing(outline, squares);
    path->Calc(squares, outline);
    fx.d.set.GetPathManager()->AddNewPath(path);
    const CDRect worked = path->GetRealOutRect();
    path->SetRingCover({0, 7});
    CDPoint base(100, 10);
    fx.d.set.StretchEle(squares, base, 2.0, 1.0);
    EXPECT_TRUE(SameRect(path->GetRealOutRect(), worked)) << "worked over part of its cover";
    EXPECT_EQ(fx.d.set.RecalcElePaths(squares), 1);
    path->SetRingCover({1, 2});
    EXPECT_EQ(fx.d.set.RecalcElePaths(squares), 0);
    EXPECT_TRUE(SameRect(path->GetRealOutRect(), CDRect(140, 10, 200, 20)));

    path->SetRingCover({1, 3, 7});
    TempFile tmp("beyond.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    Doc back;
    CHintLineSet lines;
    Load(tmp.path.c_str(), back.set, lines);
    std::vector<std::vector<int>> covers;
    for (int i = 0; i < back.set.GetPathManager()->GetAllPathNumber(); ++i)
        if (back.set.GetPathManager()->GetPath(i)->GetSrcEleID() == squares)
            covers.push_back(back.set.GetPathManager()->GetPath(i)->GetRingCover());
    EXPECT_EQ(covers, (std::vector<std::vector<int>>{{1}}));
}

TEST(Body, Version1BodiesStillLoad) {
    Fixture fx;
    Doc back;
    CHintLineSet lines;
    Load(kVersion1, back.set, lines);
    EXPECT_EQ(back.set.GetBodyVersion(), ELESET_BODY_VERSION_NO_PATHS);
    EXPECT_EQ(back.set.GetEleNumber(), 4);
    for (int id : {fx.line, fx.square, fx.picture, fx.table})
        EXPECT_TRUE(SameRect(back.set.GetEleRect(id), fx.d.set.GetEleRect(id))) << id;
    EXPECT_EQ(back.set.GetPathManager()->GetAllPathNumber(), 0);
    EXPECT_EQ(lines.GetHintLineNumber(0), 2);
}

TEST(Body, LoadsBackEqualAndKeepsIds) {
    Fixture fx;
    TempFile tmp("roundtrip.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    Doc back;
    CHintLineSet lines;
    Load(tmp.path.c_str(), back.set, lines);
    EXPECT_EQ(back.set.GetEleNumber(), 4);
    for (int id : {fx.line, fx.square, fx.picture, fx.table}) {
        EXPECT_EQ(back.set.GetEleSetIndex(id), fx.d.set.GetEleSetIndex(id)) << id;
        EXPECT_EQ(back.set.GetElePage(id), fx.d.set.GetElePage(id)) << id;
        EXPECT_EQ(back.set.GetEleAttr(id), fx.d.set.GetEleAttr(id)) << id;
        EXPECT_EQ(back.set.GetEleLayer(id), fx.d.set.GetEleLayer(id)) << id;
        EXPECT_TRUE(SameRect(back.set.GetEleRect(id), fx.d.set.GetEleRect(id))) << id;
        EXPECT_EQ(back.set.GetEleColorIndex(id), fx.d.set.GetEleColorIndex(id)) << id;
    }
    EXPECT_EQ(back.set.IsEleValid(1), 0);
    EXPECT_EQ(back.set.GetLockObjID(0), fx.square);
    EXPECT_EQ(back.set.GetBodyVersion(), ELESET_BODY_VERSION);
    EXPECT_EQ(lines.GetHintLineNumber(0), 2);
    EXPECT_EQ(lines.GetHintLinePos(0, 1), 7.25);
    EXPECT_EQ(back.set.GetColorManage()->GetDesignPalette()->nCurrIndex, 3);
    // Stored again, the bytes are the same.
    TempFile again("again.bin");
    Store(again.path.c_str(), back.set, lines);
    EXPECT_EQ(again.Bytes(), tmp.Bytes());
    // New ids go on after the stored ones.
    EXPECT_EQ(AddSquare(back.set, 0, 0, 1, 1), 5);
}

// Loading reads figures straight into the elements' figure blocks, which may be blocks a closed set gave
// back with its figures still in them: a page loaded after a larger one was closed stores the bytes it was
// loaded from, and a figure added after loading lands on a block that reads as new.
TEST(Body, APageLoadedIntoReusedBlocksStoresItsOwnBytes) {
    const auto page = [](int elements, int figures, double shift) {
        auto d = std::make_unique<Doc>();
        for (int e = 0; e < elements; ++e) {
            CDPointArray pts;
            for (int i = 0; i < figures + e % 7; ++i)
                pts.Add(CDPoint(shift + e + 0.01 * i, std::sin(i + shift) * 3));
            CRingArray rings;
            rings.AddPolygon(pts);
            AddRings(d->set, rings, e % 5);
        }
        return d;
    };
    TempFile large("large.bin"), small("small.bin"), again("again.bin");
    CHintLineSet lines;
    Store(large.path.c_str(), page(300, 900, 0.5)->set, lines);
    Store(small.path.c_str(), page(200, 120, 7.25)->set, lines);
    for (int round = 0; round < 2; ++round) {
        {
            Doc big;
            Load(large.path.c_str(), big.set, lines);
            EXPECT_EQ(big.set.GetEleNumber(), 300);
        }
        Doc back;
        Load(small.path.c_str(), back.set, lines);
        Store(again.path.c_str(), back.set, lines);
        EXPECT_EQ(again.Bytes(), small.Bytes()) << round;
        CRingArray rings;
        back.set.GetRealGraphRing(rings, 0);
        const int figures = rings.GetRingFigureNumber(0);
        CGraphItem* g = back.set.GetGraphSet()->GetItem(back.set.GetEleTypeID(0));
        const int added = g->rings.m_FigureArray.Add(g->rings.GetFigure(0, 0));
        EXPECT_EQ(added, (int)g->rings.m_RingStart[0] + figures);
        const BYTE* after = static_cast<const BYTE*>(g->rings.m_FigureArray.CStructCollect::GetAt(added + 1));
        EXPECT_EQ(std::count(after, after + 70 * 10, 0), 700) << round; // past the count: as new
    }
}

// An element of thousands of rings (a page of small text set as one outline): its rings come back with their
// starts, figure counts and attributes, the body stores again byte for byte, and a ring count that does not
// match the rings the element holds is refused without keeping anything.
TEST(Body, AnElementOfManyRingsComesBackRingByRing) {
    constexpr int kRings = 3000;
    Doc d;
    CRingArray rings;
    for (int r = 0; r < kRings; ++r) {
        CDPointArray pts;
        for (int i = 0; i < 2 + r % 5; ++i)
            pts.Add(CDPoint(r * 0.5 + i, std::cos(r + i)));
        rings.AddPolyline(pts);
        rings.SetRingAttr(r, r % 7);
    }
    ASSERT_EQ(rings.GetRingNumbers(), kRings);
    const int id = AddRings(d.set, rings, 2);
    CRingArray holed; // a second element after it, of two rings
    holed.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    holed.AddRectangle(CDPoint(3, 3), CDPoint(7, 7), 0);
    holed.SetRingAttr(1, 5);
    const int second = AddRings(d.set, holed);
    TempFile tmp("manyrings.bin"), again("manyrings-again.bin");
    CHintLineSet lines;
    Store(tmp.path.c_str(), d.set, lines);
    Doc back;
    Load(tmp.path.c_str(), back.set, lines);
    const auto sameRings = [&](int element, const CRingArray& want) {
        const CRingArray& got = back.set.GetGraphSet()->GetItem(back.set.GetEleTypeID(element))->rings;
        ASSERT_EQ(got.GetRingNumbers(), want.GetRingNumbers());
        ASSERT_EQ(got.m_FigureNum.GetSize(), want.GetRingNumbers());
        ASSERT_EQ(got.m_RingAttr.GetSize(), want.GetRingNumbers());
        for (int r = 0; r < want.GetRingNumbers(); ++r) {
            ASSERT_EQ(got.GetRingFigureNumber(r), want.GetRingFigureNumber(r)) << r;
            ASSERT_EQ(got.GetRingAttr(r), want.GetRingAttr(r)) << r;
            ASSERT_EQ(got.GetFigure(r, 0).pt[0].x, want.GetFigure(r, 0).pt[0].x) << r;
        }
    };
    sameRings(id, rings);
    sameRings(second, holed);
    Store(again.path.c_str(), back.set, lines);
    EXPECT_EQ(again.Bytes(), tmp.Bytes());
    // Rings added after loading go on after the loaded ones.
    CGraphItem* g = back.set.GetGraphSet()->GetItem(back.set.GetEleTypeID(id));
    g->rings.AddLine(CDPoint(0, 0), CDPoint(1, 1));
    EXPECT_EQ(g->rings.GetRingNumbers(), kRings + 1);
    EXPECT_EQ(g->rings.GetRingAttr(kRings - 1), (kRings - 1) % 7);
    EXPECT_EQ(g->rings.GetRingFigureNumber(kRings), 1);

    // The first element's ring count: one less leaves bytes over, one more reads into the next element.
    const std::vector<BYTE> good = tmp.Bytes();
    const size_t ringCount = 1044 + 76;
    ASSERT_EQ(At<int>(good, ringCount), kRings);
    for (int count : {kRings - 1, kRings + 1, 1, kRings * 2}) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + ringCount, &count, 4);
        tmp.Write(b);
        Doc target;
        EXPECT_EQ(ArchiveCause([&] { Load(tmp.path.c_str(), target.set, lines); }), CArchiveException::badIndex)
            << count;
        EXPECT_EQ(target.set.GetEleNumber(), 0) << count;
    }
}

TEST(Body, ACutAtEveryLengthFailsCleanly) {
    Fixture fx;
    TempFile tmp("cut.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    const std::vector<BYTE> bytes = tmp.Bytes();
    size_t bodyBytes = 0;
    {
        TempFile body("bodyonly.bin");
        CFile f(body.path.c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        fx.d.set.Serialize(ar);
        ar.Close();
        bodyBytes = (size_t)f.GetLength();
    }
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        tmp.Write(std::vector<BYTE>(bytes.begin(), bytes.begin() + cut));
        Doc target; // a set with a locked element, so that emptying is seen
        const int held = AddSquare(target.set, 0, 0, 1, 1);
        target.set.SetEleAttr(held, ELE_ATTR_LOCKED);
        target.set.AppendNewSelEleID(held);
        target.set.AddNewSelLockObj();
        CHintLineSet lines;
        lines.AddNewHintLine(1, 0, 0);
        const int cause = ArchiveCause([&] { Load(tmp.path.c_str(), target.set, lines); });
        EXPECT_GE(cause, 0) << cut;
        if (cut < bodyBytes) {
            EXPECT_EQ(target.set.GetEleNumber(), 0) << cut;
            EXPECT_EQ(target.set.GetLockObjNumber(), 0) << cut;
            EXPECT_EQ(target.set.GetSelEleNumbers(), 0) << cut;
        } else {
            EXPECT_EQ(target.set.GetEleNumber(), 4) << cut;
            EXPECT_EQ(lines.GetHintLineNumber(0) + lines.GetHintLineNumber(1), 0) << cut;
        }
    }
}

// A next id far above the elements stored (elements removed before storing) costs no room: the body
// loads with its ids, stores again byte for byte, and new elements take ids above the highest one held.
TEST(Body, HighNextIdLoadsAndIsStoredAgain) {
    Fixture fx;
    TempFile tmp("high.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    std::vector<BYTE> b = tmp.Bytes();
    const int high = ELESET_ID_LIMIT;
    std::memcpy(b.data() + 4, &high, 4);
    tmp.Write(b);
    Fixture target;
    CHintLineSet lines;
    Load(tmp.path.c_str(), target.d.set, lines);
    EXPECT_EQ(target.d.set.GetEleNumber(), 4);
    EXPECT_EQ(target.d.set.GetEleSetIndex(fx.table), ELESET_TABLE);
    TempFile again("again.bin");
    Store(again.path.c_str(), target.d.set, lines);
    EXPECT_EQ(again.Bytes(), b);
    EXPECT_EQ(AddSquare(target.d.set, 0, 0, 1, 1), fx.table + 1);
    Store(again.path.c_str(), target.d.set, lines);
    EXPECT_EQ(At<int>(again.Bytes(), 4), high);
}

TEST(Body, DamagedFieldsAreRefused) {
    Fixture fx;
    TempFile tmp("damaged.bin");
    Store(tmp.path.c_str(), fx.d.set, fx.lines);
    const std::vector<BYTE> good = tmp.Bytes();
    const size_t lineHead = 1064 + 56;
    const size_t linePaths = lineHead + 20 + At<DWORD>(good, lineHead + 16);
    struct Case {
        const char* what;
        size_t offset;
        int value;
        int cause;
    } cases[] = {
        {"unknown version", 0, 4, CArchiveException::badSchema},
        {"an older body's version", 0, 101, CArchiveException::badSchema},
        {"negative next id", 4, -1, CArchiveException::badIndex},
        // Next ids that would have the set reserve room for millions of elements the body does not hold.
        {"next id of 2^26", 4, 1 << 26, CArchiveException::badIndex},
        {"largest next id", 4, 0x7FFFFFFF, CArchiveException::badIndex},
        {"next id just past the limit", 4, ELESET_ID_LIMIT + 1, CArchiveException::badIndex},
        {"palette count beyond 256", 8, 257, CArchiveException::badIndex},
        {"more elements than ids", 1040, 6, CArchiveException::badIndex},
        {"element count beyond the file", 1040, 0x7FFFFFFF, CArchiveException::badIndex},
        {"id beyond the next id", 1044, 5, CArchiveException::badIndex},
        {"unknown set", 1044 + 4, 4, CArchiveException::badSchema},
        {"table payload size", 1044 + 16, 40, CArchiveException::badIndex},
        {"table without rows", 1064 + 32, 0, CArchiveException::badIndex},
        {"payload beyond the file", lineHead + 16, 0x7FFFFFF0, CArchiveException::endOfFile},
        {"ring count beyond the payload", lineHead + 76, 1000, CArchiveException::badIndex},
        {"figure count beyond the payload", lineHead + 80, 2, CArchiveException::badIndex},
        {"ring without figures", lineHead + 80, 0, CArchiveException::badIndex},
        {"path bytes beyond the file", (size_t)linePaths, 0x7FFFFFF0, CArchiveException::endOfFile},
        {"path bytes cut inside a path", (size_t)linePaths, 8, CArchiveException::endOfFile},
        {"path bytes longer than the paths", (size_t)linePaths + 4, 0, CArchiveException::badIndex},
        {"path count beyond the path bytes", (size_t)linePaths + 4, 2, CArchiveException::endOfFile},
        {"unknown path kind", (size_t)linePaths + 8, 77, CArchiveException::badIndex},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + c.offset, &c.value, 4);
        tmp.Write(b);
        Fixture target;
        CHintLineSet lines;
        EXPECT_EQ(ArchiveCause([&] { Load(tmp.path.c_str(), target.d.set, lines); }), c.cause) << c.what;
        EXPECT_EQ(target.d.set.GetEleNumber(), 0) << c.what;
        EXPECT_EQ(target.d.set.GetPathManager()->GetAllPathNumber(), 0) << c.what;
    }
    // A duplicated id: the second element claims the first one's id.
    std::vector<BYTE> b = good;
    std::memcpy(b.data() + lineHead, &fx.table, 4);
    tmp.Write(b);
    Fixture target;
    CHintLineSet lines;
    EXPECT_EQ(ArchiveCause([&] { Load(tmp.path.c_str(), target.d.set, lines); }), CArchiveException::badIndex);
}

} // namespace
