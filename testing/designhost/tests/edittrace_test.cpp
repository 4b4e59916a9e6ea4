// The edit view's raster commands in the design host: pictures from files or picture elements traced
// into outlines and centre lines, placed in the picture's rectangle, and quick intersect.
#include "../../../platform/rasterkit/tests/picturefiles.h"
#include "editcmdfixture.h"
#include "figuregeom.h"
#include "rasterkit.h"
#include "tracesheet.h"
#include "winport/diblimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using namespace picturefiles;

const COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);

class TraceCommandTest : public EditCommandTest {
protected:
    // Writes the file into the test's folder and answers the next file dialog with it.
    void PickFile(const std::string& name, const std::vector<BYTE>& bytes) {
        const std::string path = m_native + "/" + name;
        ASSERT_TRUE(WriteBytes(path, bytes));
        AnswerNextFileDialog({IDOK, {path}});
    }
    // Runs the wizard through both pages to Finish, or cancels it.
    static void RunWizard(bool finish = true) {
        OnNextModal<CTraceSheet>([finish](CTraceSheet& s) {
            winport::PumpUntilIdle();
            Click(&s, ID_WIZNEXT);
            winport::PumpUntilIdle();
            Click(&s, finish ? ID_WIZFINISH : IDCANCEL);
        });
    }
    bool IsPicture(int id) { return Set().GetEleSetIndex(id) == MorGetImageSetIndex(&Set()); }
    // A picture element of a copy of the picture, placed in place (the block is freed); its id.
    int AddPicture(HDIB dib, const CDRect& place) {
        const int index = Set().GetImageSet()->AddAnImage(dib, place, 0);
        GlobalFree(dib);
        return Set().AddAnEle(MorGetImageSetIndex(&Set()), index, 0, 0);
    }
    CDRect Rect(int id) {
        CDRect r = Set().GetEleRect(id);
        r.NormalizeRect();
        return r;
    }
    // A one-bit picture, black where black(x, y) holds.
    static std::vector<BYTE> BlackWhite(int w, int h, std::function<bool(int, int)> black, LONG ppm) {
        return PackedDib(w, h, 1, {kBlack, kWhite}, [&](int x, int y) { return black(x, y) ? 0u : 1u; }, ppm, ppm);
    }
};

// A picture file is laid on the page at its own resolution: one that would reach past the import's bound
// (1 000 000 mm) is refused with a message and nothing is added; one that reaches the bound is traced.
TEST_F(TraceCommandTest, APictureFileLaidPastTheImportBoundIsRefused) {
    for (const int width : {1000, 1001}) { // pixels at one pixel a metre
        SCOPED_TRACE(width);
        ClearMessageBoxes();
        const size_t before = Ids().size();
        PickFile("far.bmp", BmpFile(BlackWhite(width, 2, [](int x, int) { return x < 10; }, 1)));
        if (width == 1000)
            RunWizard();
        view->OnFileVectoarize();
        if (width == 1000) {
            ASSERT_EQ(Ids().size(), before + 2);
            EXPECT_NEAR(Rect(Ids().back()).right, 1e6, 1e-6);
            continue;
        }
        EXPECT_EQ(Ids().size(), before);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, "The picture \"" + m_native +
                                              "/far.bmp\" (1001 x 2 pixels) was not traced: at its resolution of "
                                              "1 x 1 pixels a metre it would reach beyond 1000000 mm.");
    }
}

TEST_F(TraceCommandTest, APictureFromAFileTracesInItsRectangleAndIsAddedAfter) {
    // 600 pixels at 600 dots per inch: 25.4 mm wide (to the resolution's whole pixels per metre), a black
    // band in the top 30 rows from pixel 60 to 540.
    const LONG ppm = 23622;
    const double mm = 1000.0 / ppm;
    PickFile("band.bmp", BmpFile(BlackWhite(600, 60, [](int x, int y) { return y < 30 && x >= 60 && x < 540; }, ppm)));
    RunWizard();
    view->OnFileVectoarize();

    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 2u); // white is never traced; the picture comes last
    EXPECT_FALSE(IsPicture(ids[0]));
    EXPECT_EQ(Set().GetEleColorIndex(ids[0]), 0);
    ASSERT_TRUE(IsPicture(ids[1]));
    const CDRect picture = Rect(ids[1]);
    EXPECT_NEAR(picture.left, 0, 1e-9);
    EXPECT_NEAR(picture.right, 600 * mm, 1e-9);
    EXPECT_NEAR(picture.bottom, 60 * mm, 1e-9);
    const CDRect band = Rect(ids[0]);
    EXPECT_NEAR(band.left, 60 * mm, 1e-3);
    EXPECT_NEAR(band.right, 540 * mm, 1e-3);
    EXPECT_NEAR(band.bottom, picture.bottom, 1e-3); // the top row at the rectangle's y max
    EXPECT_NEAR(band.top, picture.bottom - 30 * mm, 1e-3);
    EXPECT_TRUE(doc->IsModified());

    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_TRUE(Ids().empty());
}

TEST_F(TraceCommandTest, ColourPlanesBecomeElementsOfTheirEntries) {
    // Red, white and blue columns; no resolution stored: the picture is placed at 96 dots per inch.
    auto column = [](int x, int) { return (DWORD)(x / 10); };
    PickFile("colours.BMP", BmpFile(PackedDib(30, 20, 8, {RGB(255, 0, 0), kWhite, RGB(0, 0, 255)}, column)));
    RunWizard();
    view->OnFileVectoarize();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(Set().GetEleColorIndex(ids[0]), 0);
    EXPECT_EQ(Set().GetEleColorIndex(ids[1]), 2);
    const CDRect picture = Rect(ids[2]);
    EXPECT_NEAR(picture.right, 30 * 1000.0 / DIB_DEFAULT_PELS_PER_METER, 1e-9);
    EXPECT_NEAR(picture.bottom, 20 * 1000.0 / DIB_DEFAULT_PELS_PER_METER, 1e-9);
    EXPECT_NEAR(Rect(ids[1]).left, 20 * 1000.0 / DIB_DEFAULT_PELS_PER_METER, 1e-3);
}

TEST_F(TraceCommandTest, ThinningAddsCentreLinesThenThePictureInOneStep) {
    // A stroke 9 pixels high across the picture: one centre line along its middle.
    PickFile("stroke.bmp", BmpFile(BlackWhite(100, 40, [](int x, int y) { return x >= 10 && x < 90 && y >= 16 && y < 25; }, 3937)));
    RunWizard();
    view->OnFileThinning();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 2u);
    ASSERT_TRUE(IsPicture(ids[1]));
    const CDRect line = Rect(ids[0]);
    const double mm = 1000.0 / 3937; // 100 dots per inch
    EXPECT_NEAR((line.top + line.bottom) / 2, (40 - 20.5) * mm, 0.6 * mm);
    EXPECT_GT(line.Width(), 60 * mm);
    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    EXPECT_TRUE(Ids().empty());
}

TEST_F(TraceCommandTest, ASelectedPictureIsTracedWhereItLies) {
    const int picture = AddPicture(ToGlobal(BlackWhite(
                                       40, 40, [](int x, int y) { return x < 20 && y < 20; }, 0)),
                                   CDRect(100, 50, 140, 90));
    Select({picture});
    RunWizard();
    view->OnFileVectoarize();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 2u); // no second picture
    EXPECT_EQ(ids[0], picture);
    const CDRect square = Rect(ids[1]);
    const CDRect placed = Rect(picture);
    EXPECT_NEAR(square.left, placed.left, 1e-3);
    EXPECT_NEAR(square.right, placed.left + placed.Width() / 2, 1e-3);
    EXPECT_NEAR(square.bottom, placed.bottom, 1e-3);
    EXPECT_TRUE(CommonDialogs().empty());
}

// A selected picture of 16 bits a pixel (5-6-5 masks) is traced from its own rows: a black square in its top
// left quarter becomes one element there.
TEST_F(TraceCommandTest, ASixteenBitPictureIsTracedFromItsRows) {
    const picturefiles::Form& f = picturefiles::Forms()[4];
    ASSERT_EQ(f.compression, (DWORD)BI_BITFIELDS);
    HDIB dib = BlankPicture(40, 40, f);
    for (int y = 0; y < 40; ++y)
        WhiteRun(dib, f, y, y < 20 ? 20 : 0, 40);
    const int picture = AddPicture(dib, CDRect(100, 50, 140, 90));
    Select({picture});
    RunWizard();
    view->OnFileVectoarize();
    EXPECT_TRUE(MessageBoxes().empty());
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 2u);
    const CDRect square = Rect(ids[1]), placed = Rect(picture);
    EXPECT_NEAR(square.left, placed.left, 1e-3);
    EXPECT_NEAR(square.right, placed.left + placed.Width() / 2, 1e-3);
    EXPECT_NEAR(square.bottom, placed.bottom, 1e-3);
}

// A picture tracing finds nothing in, or one a plane of which cannot be traced (its cells beyond the limits,
// narrowed here), adds nothing and says so, naming the picture and why.
TEST_F(TraceCommandTest, APictureThatGivesNothingIsToldAndAddsNothing) {
    const int white = AddPicture(ToGlobal(BlackWhite(
                                     40, 40, [](int, int) { return false; }, 0)),
                                 CDRect(0, 0, 40, 40));
    const int square = AddPicture(ToGlobal(BlackWhite(
                                      40, 40, [](int x, int y) { return x < 20 && y < 20; }, 0)),
                                  CDRect(50, 0, 90, 40));
    const struct {
        int id;
        unsigned long long bytes; // of the limits in force while it is traced
        std::string why;
    } cases[] = {
        {white, 1 << 20, "tracing found no outline in it."},
        // The 1-bit picture (248 bytes) is within 1000 bytes, its cells of one byte a pixel are not.
        {square, 1000, "it is larger than tracing can take, or there is not enough memory to trace it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Select({c.id});
        RunWizard();
        ClearMessageBoxes();
        {
            const ScopedDibLimits limits(DibLimits{1 << 20, c.bytes});
            view->OnFileVectoarize();
        }
        EXPECT_EQ(Ids().size(), 2u);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, "The picture of element " + std::to_string(c.id) +
                                              " (40 x 40 pixels) was not traced: " + c.why);
    }
}

TEST_F(TraceCommandTest, CancelOtherNamesAndDamagedFilesChangeNothing) {
    const std::vector<BYTE> good = BmpFile(BlackWhite(8, 8, [](int, int) { return true; }, 0));
    std::vector<BYTE> damaged = good;
    damaged.resize(40);
    // Cancel in the file dialog; a name of another kind; a damaged file (with a message); Cancel in the
    // wizard.
    AnswerNextFileDialog({IDCANCEL, {}});
    view->OnFileVectoarize();
    PickFile("picture.png", good);
    view->OnFileThinning();
    EXPECT_TRUE(MessageBoxes().empty());
    PickFile("damaged.bmp", damaged);
    view->OnFileVectoarize();
    EXPECT_EQ(MessageBoxes().size(), 1u);
    PickFile("good.bmp", good);
    RunWizard(false);
    view->OnFileThinning();
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TraceCommandTest, QuickIntersectReplacesTheFirstSelectedOutline) {
    long long w = 0, h = 0;
    CEdit2DView::QuickIntersectPixels(CDRect(0, 0, 10, 5), w, h);
    EXPECT_EQ(w, 236);
    EXPECT_EQ(h, 118);

    // A rectangle 10 mm wide and a second selected element.
    CRingArray box;
    box.AddRectangle(CDPoint(20, 20), CDPoint(30, 25), 0);
    const int outline = AddElement(box);
    const int other = AddLine(CDPoint(50, 50), CDPoint(60, 55));
    Select({outline, other});
    doc->GetDesignPalette()->nCurrIndex = 5;
    OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
    view->OnQuickIntersect();

    std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], other);
    const int result = ids[1];
    EXPECT_EQ(Set().GetEleColorIndex(result), 5);
    const CDRect r = Rect(result);
    EXPECT_NEAR(r.left, 20, 0.1);
    EXPECT_NEAR(r.right, 30, 0.1);
    EXPECT_NEAR(r.top, 20, 0.1);
    EXPECT_NEAR(r.bottom, 25, 0.1);
    CRingArray rings;
    Set().GetRealGraphRing(rings, result);
    EXPECT_EQ(rings.GetRingNumbers(), 1);
    EXPECT_EQ(rings.IsClose(), 1);
    EXPECT_EQ(Set().IsEleSelected(other), 1);

    ASSERT_EQ(doc->m_UndoRedo.GetStepNumber(), 1);
    doc->m_UndoRedo.DoUndo();
    ids = Ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], outline);
    EXPECT_EQ(ids[1], other);
}

TEST_F(TraceCommandTest, QuickIntersectKeepsLinesThatOverlappingOutlinesCross) {
    // Two squares of one element, the second over a corner of the first: the first square's edges inside
    // the second stay, and the result runs along both.
    CRingArray squares;
    squares.AddRectangle(CDPoint(0, 0), CDPoint(10, 10), 0);
    squares.AddRectangle(CDPoint(5, 5), CDPoint(15, 15), 0);
    Select({AddElement(squares)});
    OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
    view->OnQuickIntersect();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 1u);
    CRingArray rings;
    Set().GetRealGraphRing(rings, ids[0]);
    for (CDPoint p : {CDPoint(10, 7.5), CDPoint(7.5, 10), CDPoint(5, 7.5), CDPoint(7.5, 5)}) {
        double nearest = 1e300;
        for (int f = 0; f < rings.m_FigureArray.GetSizes(); ++f)
            nearest = std::min(nearest, GetDistToFigure(p, rings.m_FigureArray.GetAt(f)));
        EXPECT_LT(nearest, 0.1) << p.x << ", " << p.y;
    }
}

TEST_F(TraceCommandTest, QuickIntersectRefusesOutlinesItCannotDraw) {
    // A level line has no height; an outline of a metre square needs too many pixels; a speck draws
    // pixels but leaves no line, and stays as it was; Cancel and an empty selection do nothing.
    const int level = AddLine(CDPoint(0, 10), CDPoint(40, 10));
    CRingArray huge, tiny;
    huge.AddRectangle(CDPoint(0, 0), CDPoint(1000, 1000), 0);
    const int large = AddElement(huge);
    tiny.AddRectangle(CDPoint(50, 50), CDPoint(50.06, 50.06), 0);
    const int speck = AddElement(tiny);
    for (int id : {level, large, speck}) {
        Select({id});
        ClearMessageBoxes();
        OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDOK); });
        view->OnQuickIntersect();
        EXPECT_EQ(MessageBoxes().size(), 1u) << id;
    }
    Select({level});
    OnNextModal(IDD_DLGQUICKINTERSECT, [](CDialog& d) { Click(&d, IDCANCEL); });
    view->OnQuickIntersect();
    Select({});
    view->OnQuickIntersect();
    EXPECT_EQ(Ids(), (std::vector<int>{level, large, speck}));
    EXPECT_EQ(doc->m_UndoRedo.GetStepNumber(), 0);
}

} // namespace
