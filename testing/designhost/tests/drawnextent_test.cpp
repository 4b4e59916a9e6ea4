// Sizes, counts and places the edit view's commands take from a drawing: shapes drawn with the drawing
// tools on the design view, whose upright and level sides the element set's picking rectangles widen,
// are counted, stepped and placed by their own extent. Expectations are worked in hundredths of a
// millimetre on the typed digits.
#include "dlgeditcmd.h"
#include "dlgsplittrans.h"
#include "decimalword.h"
#include "dlgrectpara.h"
#include "drillmatrix.h"
#include "editcmdfixture.h"
#include "editcommands.h"
#include "editimport.h"
#include "lengthunit.h"
#include "moredlgids.h"
#include "opermainframe.h"
#include "shapeoperators.h"
#include "slctrectoperator.h"
#include "syspara.h"
#include "tooldlgids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

// A number of hundredths as the decimal a user types ("59.92"), and as the double that decimal reads as.
std::string Typed(long long hundredths) {
    const bool negative = hundredths < 0;
    const long long h = negative ? -hundredths : hundredths;
    std::string text = std::to_string(h / 100) + "." + (h % 100 < 10 ? "0" : "") + std::to_string(h % 100);
    return negative ? "-" + text : text;
}
double Mm(long long hundredths) {
    return std::strtod(Typed(hundredths).c_str(), nullptr);
}

enum class Shape { Rectangle, Circle, Group };
const char* Name(Shape s) {
    return s == Shape::Rectangle ? "rectangle" : s == Shape::Circle ? "circle" : "group";
}

class DrawnExtentTest : public EditCommandTest {
protected:
    // One drag of the tool from a to b on the view, as the mouse gives it.
    void Drag(COperator* tool, CDPoint a, CDPoint b, UINT flags = 0) {
        tool->OnLButtonDown(view, MK_LBUTTON | flags, a);
        tool->OnMouseMove(view, MK_LBUTTON | flags, (a + b) * 0.5);
        tool->OnMouseMove(view, MK_LBUTTON | flags, b);
        tool->OnLButtonUp(view, flags, b);
    }
    int LastId() {
        const std::vector<int> ids = Ids();
        return ids.empty() ? -1 : ids.back();
    }
    // The rectangle tool dragged from corner to corner (hundredths).
    int DrawRectangle(long long x0, long long y0, long long x1, long long y1) {
        auto* tool = new CRectOperator(view, 41101);
        frame->SetNormal(tool);
        tool->SetRotateStyle(1);
        Drag(tool, CDPoint(Mm(x0), Mm(y0)), CDPoint(Mm(x1), Mm(y1)));
        return LastId();
    }
    // The ellipse tool dragged with Shift: a circle of the diameter from the corner.
    int DrawCircle(long long x0, long long y0, long long diameter) {
        auto* tool = new CEllipseRectOperator(view, 41103);
        frame->SetNormal(tool);
        tool->SetRotateStyle(1);
        Drag(tool, CDPoint(Mm(x0), Mm(y0)), CDPoint(Mm(x0 + diameter), Mm(y0 + diameter)), MK_SHIFT);
        return LastId();
    }
    // A shape of size by size from (x0, y0), alone in the selection. The group is a square and a circle
    // combined into one element, the square holding the near corner and the circle the far one.
    int Draw(Shape shape, long long x0, long long y0, long long size) {
        int id = -1;
        if (shape == Shape::Rectangle) {
            id = DrawRectangle(x0, y0, x0 + size, y0 + size);
        } else if (shape == Shape::Circle) {
            id = DrawCircle(x0, y0, size);
        } else {
            const long long c = 2 * (size / 4), side = size - c / 2;
            const int square = DrawRectangle(x0, y0, x0 + side, y0 + side);
            const int circle = DrawCircle(x0 + size - c, y0 + size - c, c);
            Select({square, circle});
            view->OnOperCombine(0);
            id = LastId();
            EXPECT_EQ(Ids().size(), 1u) << "the group is one element";
        }
        Select({id});
        return id;
    }
    void SetPage(long long width, long long height) {
        doc->m_PageSet.fSize[0] = std::strtof(Typed(width).c_str(), nullptr);
        doc->m_PageSet.fSize[1] = std::strtof(Typed(height).c_str(), nullptr);
    }
    // The length unit the dialogs and the frame read: millimetres or inches, with the decimals shown.
    void SetUnit(bool inches, int decimals) {
        tagLENGTHUNIT unit = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        unit.dFactor = inches ? 25.4 : 1;
        unit.nDecimals = decimals;
        std::memset(unit.szLabel, 0, sizeof unit.szLabel);
        std::strcpy(unit.szLabel, inches ? "in" : "mm");
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &unit));
        frame->SendMessage(WM_SYSPARACHANGE, 0, 0);
    }
    // The union of the page's elements' extents.
    CDRect Drawn() {
        CDRect all;
        const std::vector<int> ids = Ids();
        for (size_t i = 0; i < ids.size(); ++i) {
            const CDRect r = Set().GetEleExtent(ids[i]);
            all = i == 0 ? r
                         : CDRect(std::min(all.left, r.left), std::min(all.top, r.top),
                                  std::max(all.right, r.right), std::max(all.bottom, r.bottom));
        }
        return all;
    }
    void Clear() {
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
    }
    // A DXF file of the four lines of the rectangle between the corners, as typed in the file, imported.
    int ImportDxfRectangle(const char* name, const std::string& x0, const std::string& y0,
                           const std::string& x1, const std::string& y1) {
        const std::string corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
        std::string dxf = "0\nSECTION\n2\nENTITIES\n";
        for (int k = 0; k < 4; ++k)
            dxf += "0\nLINE\n8\n0\n10\n" + corners[k][0] + "\n20\n" + corners[k][1] + "\n11\n" +
                   corners[k + 1][0] + "\n21\n" + corners[k + 1][1] + "\n";
        dxf += "0\nENDSEC\n0\nEOF\n";
        const std::string file = m_native + "/" + name;
        std::ofstream(file, std::ios::binary) << dxf;
        return view->ImportDrawingFile(winport::WindowsPath(file), IMPORT_DXF);
    }
};

// ---- the multiple copy's fill

// Every exact fill of the page by copies of a shape with the typed gap, and the page a hundredth narrower
// and wider: the dialog proposes the count the typed digits give, the copies made are that many, and the
// last of them ends where n sizes and n - 1 gaps end (on the page's edge for an exact fill). The shapes
// lie a metre from the origin before the fill, the user origin is away from the page's, and the gap is
// typed in millimetres or in inches. A rectangle's upright sides made the selection 0.00004 mm wider
// than drawn, which lost a copy at every exact fill.
TEST_F(DrawnExtentTest, FillCountsAndPlacesCopiesOnTheDrawnExtent) {
    struct Axis {
        bool y;
        long long page; // hundredths
    };
    struct Gap {
        bool inches;
        const char* typed;
        long long hundredths; // in millimetres
    };
    const Axis axes[] = {{false, 30000}, {true, 15000}};
    const Gap gaps[] = {{false, "0.1", 10}, {true, "0.1", 254}, {false, "0", 0}};
    const long long x0 = 124045, y0 = 93037; // where the shapes are drawn
    int fills = 0;
    for (const Axis& axis : axes)
        for (const Gap& gap : gaps) {
            SetUnit(gap.inches, 2);
            for (long long n = 1; n <= 40; ++n) {
                // n sizes and n - 1 gaps fill the page: size = (page + gap) / n - gap, in whole hundredths of
                // at least 2 mm.
                if ((axis.page + gap.hundredths) % n != 0)
                    continue;
                const long long size = (axis.page + gap.hundredths) / n - gap.hundredths;
                if (size < 200)
                    continue;
                ++fills;
                for (const long long off : {0LL, -1LL, 1LL})
                    for (const Shape shape : {Shape::Rectangle, Shape::Circle, Shape::Group}) {
                        const long long page = axis.page + off;
                        SCOPED_TRACE(std::string(Name(shape)) + " of " + Typed(size) + " on " +
                                     (axis.y ? "height " : "width ") + Typed(page) + ", gap " + gap.typed +
                                     (gap.inches ? " in" : " mm"));
                        Clear();
                        SetPage(axis.y ? 30000 : page, axis.y ? page : 30000);
                        Draw(shape, x0, y0, size);
                        const long long copies = (page + gap.hundredths) / (size + gap.hundredths);
                        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
                            Type(&d, axis.y ? IDC_MULTICOPY_GAPY : IDC_MULTICOPY_GAPX, gap.typed);
                            Type(&d, axis.y ? IDC_MULTICOPY_COUNTX : IDC_MULTICOPY_COUNTY, "1");
                            Click(&d, IDC_MULTICOPY_CHOICE);
                            Click(&d, axis.y ? IDC_MULTICOPY_FILLY : IDC_MULTICOPY_FILLX);
                            EXPECT_EQ((long long)d.GetDlgItemInt(axis.y ? IDC_MULTICOPY_COUNTY
                                                                        : IDC_MULTICOPY_COUNTX),
                                      copies);
                            Click(&d, IDOK);
                        });
                        view->OnEditMulticopy();
                        // None fits a page narrower than the shape: the shape alone is laid on the edge.
                        const long long made = std::max(copies, 1LL);
                        ASSERT_EQ((long long)Ids().size(), made);
                        const CDRect drawn = Drawn();
                        const double last = (double)(made * size + (made - 1) * gap.hundredths);
                        EXPECT_NEAR(axis.y ? drawn.top : drawn.left, 0, 1e-9);
                        EXPECT_NEAR(axis.y ? drawn.bottom : drawn.right, last / 100, 1e-9);
                        if (off == 0) {
                            EXPECT_NEAR(axis.y ? drawn.bottom : drawn.right, page / 100.0, 1e-9);
                        }
                        // The other axis keeps its place.
                        EXPECT_NEAR(axis.y ? drawn.left : drawn.top, Mm(axis.y ? x0 : y0), 1e-9);
                    }
            }
        }
    EXPECT_GE(fills, 12);
}

// Rows upwards: the source's lower edge goes onto the page's lower edge and the last copy's upper edge
// onto its upper edge.
TEST_F(DrawnExtentTest, FillUpwardsLaysTheDrawingOnThePageBottom) {
    SetPage(30000, 15000);
    for (const Shape shape : {Shape::Rectangle, Shape::Circle, Shape::Group}) {
        SCOPED_TRACE(Name(shape));
        Clear();
        Draw(shape, 124045, 93037, 2992); // 5 x 29.92 + 4 x 0.1 = 150
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            Type(&d, IDC_MULTICOPY_GAPY, "0.1");
            Type(&d, IDC_MULTICOPY_COUNTX, "1");
            Click(&d, IDC_MULTICOPY_CHOICE + 1);
            Click(&d, IDC_MULTICOPY_FILLY);
            EXPECT_EQ(d.GetDlgItemInt(IDC_MULTICOPY_COUNTY), 5u);
            Click(&d, IDOK);
        });
        view->OnEditMulticopy();
        ASSERT_EQ(Ids().size(), 5u);
        const CDRect drawn = Drawn();
        EXPECT_NEAR(drawn.bottom, 150, 1e-9);
        EXPECT_NEAR(drawn.top, 0, 1e-9);
    }
}

// ---- the other commands that size or place by the drawing

// The size pane shows the drawn size of the element picked, in the user's unit (the rectangle's upright
// sides showed it 0.00004 mm wider).
TEST_F(DrawnExtentTest, SizePaneShowsTheDrawnSize) {
    const struct {
        bool inches;
        const char* shown;
    } cases[] = {{false, "59.920000 x 25.400000mm"}, {true, "2.359055 x 1.000000in"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Clear();
        SetUnit(c.inches, 6);
        const int id = DrawRectangle(124045, 93037, 124045 + 5992, 93037 + 2540);
        Set().ClearSelElements();
        view->SelectEle(0, CDPoint(Mm(124045), Mm(94000)), CDPoint(Mm(124045), Mm(94000)));
        ASSERT_EQ(Set().GetSelEleNumbers(), 1);
        ASSERT_EQ(Set().GetSelEleID(0), id);
        const std::string pane = (LPCTSTR)frame->GetStatusBar().GetPaneText(PANE_WORDSIZE);
        EXPECT_NE(pane.find(c.shown), std::string::npos) << pane;
    }
}

// Alignment, size match and even spacing of a rectangle, a circle and a line by their drawn edges.
TEST_F(DrawnExtentTest, AlignSizeAndSpacingTakeTheDrawnEdges) {
    enum Check { Left, Right, Width, Gaps };
    const struct {
        UINT command;
        Check check;
    } cases[] = {
        {ID_ALIGN_LEFT, Left}, {ID_ALIGN_RIGHT, Right}, {ID_SAMESIZE_WIDTH, Width}, {ID_SPACE_HORZ, Gaps}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Clear();
        const int rect = DrawRectangle(1237, 2000, 1237 + 5992, 4000);            // 12.37 .. 72.29
        const int circle = DrawCircle(9045, 6000, 2500);                          // 90.45 .. 115.45
        const int line = AddLine(CDPoint(Mm(13000), 10), CDPoint(Mm(13000), 50)); // upright at 130
        Select({rect, circle, line});
        view->OnAlignChange(c.command);
        const CDRect r = Set().GetEleExtent(rect), e = Set().GetEleExtent(circle),
                     l = Set().GetEleExtent(line);
        switch (c.check) {
        case Left:
            EXPECT_NEAR(e.left, 12.37, 1e-9);
            EXPECT_NEAR(l.left, 12.37, 1e-9);
            EXPECT_NEAR(l.right, 12.37, 1e-9);
            break;
        case Right:
            EXPECT_NEAR(e.right, 72.29, 1e-9);
            EXPECT_NEAR(l.right, 72.29, 1e-9);
            break;
        case Width:
            EXPECT_NEAR(e.Width(), 59.92, 1e-9);
            EXPECT_NEAR(e.left, 90.45, 1e-9);
            break;
        case Gaps:
            // 130 - 12.37 less the rectangle's 59.92 and the circle's 25 leaves 32.71: two gaps of 16.355.
            EXPECT_NEAR(r.left, 12.37, 1e-9);
            EXPECT_NEAR(e.left - r.right, 16.355, 1e-9);
            EXPECT_NEAR(l.left - e.right, 16.355, 1e-9);
            EXPECT_NEAR(l.left, 130, 1e-9);
            break;
        }
    }
}

// The move and paste dialogs show the drawing's lower left corner and put it where the user types; the
// mirrors keep the drawing's middle.
TEST_F(DrawnExtentTest, MoveMirrorAndPastePlaceTheDrawnCorner) {
    const auto draw = [&] {
        Clear();
        const int rect = DrawRectangle(1237, 2000, 7229, 4000);
        const int circle = DrawCircle(9045, 2000, 2500);
        Select({rect, circle});
    };
    // Move to a typed place: the dialog shows the drawing's lower left corner, and the corner goes where
    // the user typed it (user coordinates).
    draw();
    CDPoint corner(12.37, 45), target(25, 37);
    const CDPoint shown = view->PPtoUP(corner), to = view->PPtoUP(target);
    OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) {
        auto& dlg = static_cast<CDlgMoveDist&>(d);
        EXPECT_FLOAT_EQ(dlg.m_fX, (float)shown.x);
        EXPECT_FLOAT_EQ(dlg.m_fY, (float)shown.y);
        TypePoint(d, to.x, to.y, false);
    });
    view->OnTrans2DMove();
    CDRect all = Set().GetAllSlctExtent();
    EXPECT_NEAR(all.left, 25, 1e-9);
    EXPECT_NEAR(all.bottom, 37, 1e-9);
    EXPECT_NEAR(all.Width(), 103.08, 1e-9); // 12.37 .. 115.45

    // Mirror left to right about the middle of the drawing: it keeps its place.
    draw();
    view->OnTrans2DMirrorHorz();
    all = Set().GetAllSlctExtent();
    EXPECT_NEAR(all.left, 12.37, 1e-9);
    EXPECT_NEAR(all.right, 115.45, 1e-9);

    // Copy and paste at a typed place.
    draw();
    view->OnEditCopy();
    CDPoint place(105, 207);
    const CDPoint at = view->PPtoUP(place);
    OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, at.x, at.y, false); });
    view->OnEditPaste();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 4u);
    CDRect pasted = Set().GetEleExtent(ids[2]);
    pasted |= Set().GetEleExtent(ids[3]);
    EXPECT_NEAR(pasted.left, 105, 1e-9);
    EXPECT_NEAR(pasted.bottom, 207, 1e-9);
}

// The selection tool's stretches: a frame edge dragged onto a point puts the drawn edge there, and the
// keyboard entry opens with the drawn width and makes the drawing the width typed.
TEST_F(DrawnExtentTest, DraggedAndTypedStretchesGiveTheDrawnSize) {
    const int id = DrawRectangle(1237, 2000, 7229, 4000); // 12.37 .. 72.29
    Select({id});
    {
        CSlctRectOperator tool(view, 0);
        CDPoint edge(72.29, 30), onto(120, 30);
        CDRect frameRect;
        int key = -1;
        ASSERT_EQ(view->GetCursorPosition(edge, frameRect, key), 7); // the middle of the right edge
        Drag(&tool, edge, onto);
    }
    CDRect r = Set().GetEleExtent(id);
    EXPECT_NEAR(r.left, 12.37, 1e-9);
    EXPECT_NEAR(r.right, 120, 1e-9);
    EXPECT_NEAR(r.Height(), 20, 1e-9);

    Clear();
    const int typed = DrawRectangle(1237, 2000, 7229, 4000);
    Select({typed});
    CSlctRectOperator tool(view, 0);
    OnNextModal(IDD_DLGSTRETCHPARA, [&](CDialog& d) {
        EXPECT_FLOAT_EQ(static_cast<CDlgStretchPara&>(d).m_fWidth, 59.92f);
        EXPECT_FLOAT_EQ(static_cast<CDlgStretchPara&>(d).m_fHeight, 20.0f);
        Click(&d, IDC_STRETCH_BYSIZE);
        Type(&d, IDC_STRETCH_WIDTH, "119.84");
        Click(&d, IDOK);
    });
    tool.SetParas();
    r = Set().GetEleExtent(typed);
    // The width is the typed float's (119.839996), no more than that float's step from the digits.
    EXPECT_NEAR(r.Width(), 119.84, 1e-5);
    EXPECT_NEAR(r.Height(), 40, 1e-5);
}

// A plot drawing comes in upright with its drawn left edge on the page's left and its drawn top on the
// page's top (y up): an L of a level and an upright line, whose picking rectangle reaches past both.
TEST_F(DrawnExtentTest, APlotDrawingIsLaidOnThePageByItsDrawnEdges) {
    SetPage(21000, 29700);
    const std::string file = m_native + "/l.plt";
    std::ofstream(file, std::ios::binary)
        << "IN;SP1;PU400,400;PD800,400,800,1200;"; // (10, 10) (20, 10) (20, 30)
    ASSERT_EQ(view->ImportDrawingFile(winport::WindowsPath(file), IMPORT_HPGL), 1);
    ASSERT_EQ(Ids().size(), 1u);
    const CDRect r = Set().GetEleExtent(Ids()[0]);
    EXPECT_NEAR(r.left, 0, 1e-9);
    EXPECT_NEAR(r.bottom, 297, 1e-9);
    EXPECT_NEAR(r.Width(), 10, 1e-9);
    EXPECT_NEAR(r.Height(), 20, 1e-9);
}

// Paste along a path: each copy of a triangle with an upright side is centred on its place on the path by
// its drawn middle (the picking rectangle's middle lies 0.00001 towards the upright side).
TEST_F(DrawnExtentTest, PasteAlongAPathCentresTheDrawnCopy) {
    const int path = DrawRectangle(10000, 10000, 14000, 14000);
    const int triangle = AddPolyline({CDPoint(0, 0), CDPoint(0, 10), CDPoint(10, 5), CDPoint(0, 0)});
    Select({triangle});
    view->OnEditCopy();
    Select({path});
    OnNextModal(IDD_DLGPASTEBYLINE, [](CDialog& d) {
        Check(&d, IDC_PASTELINE_FLAG, BST_UNCHECKED);
        Check(&d, IDC_PASTELINE_FLAG2, BST_UNCHECKED);
        Type(&d, IDC_PASTELINE_COUNT, "4");
        Click(&d, IDOK);
    });
    view->OnEditPasteByLine();
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 6u);
    const CDPoint corners[] = {{100, 100}, {140, 100}, {140, 140}, {100, 140}};
    for (size_t i = 2; i < ids.size(); ++i) {
        const CDRect r = Set().GetEleExtent(ids[i]);
        const CDPoint middle((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        double nearest = 1e9;
        for (const CDPoint& c : corners)
            nearest = std::min(nearest, std::hypot(middle.x - c.x, middle.y - c.y));
        EXPECT_LT(nearest, 1e-9) << middle.x << ", " << middle.y;
        EXPECT_NEAR(r.Width(), 10, 1e-9);
    }
}

} // namespace

// ---- counts of whole steps between edges that came out of arithmetic

namespace {

// A number of thousandths as the decimal a user types ("74.775"), and as the double that decimal reads as.
std::string TypedThousandths(long long thousandths) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
    return text;
}

} // namespace

// Fill after the shape was placed by arithmetic: a rectangle drawn at the origin and moved with the move
// dialog (whose offsets are floats), dragged with the selection tool, moved and stretched to a typed width
// (a float), or imported from a DXF file (its y turned about the page height), then filled across or down
// the page with the typed gap. The dialog proposes the count the typed digits give and makes that many,
// every copy at n sizes and n gaps from the page's edge: 59.92 mm moved to x = 1.1 gave 4 copies where
// 5 fill 300 mm with 0.1 mm gaps, and 149.95 mm at 940.45 gave 1 where 2 fill. Each exact fill placed
// every way, and moved with the size a hundredth of the unit either side, at places typed in
// hundredths, in millimetres and inches. Moved in: drawn between corners typed 0.35 to 2 m out and put
// at the place with the move dialog, the edges keeping the rounding of where they were (59.92 mm at
// 1988.09 moved to 4.72 gave 4, 29.91 at 2018.10 moved to 13.91 gave 9); also with the size off.
TEST_F(DrawnExtentTest, FillCountsShapesPlacedByArithmeticAsTyped) {
    enum Way { Move, Dragged, Stretched, Imported, MovedIn };
    const char* const wayNames[] = {"moved", "dragged", "stretched", "imported", "moved in"};
    const long long farPlaces[] = {198809, 201810, 94045, 35012}; // hundredths of a mm
    const long long movedInPlaces[] = {472, 1391, 110};           // hundredths of a mm
    const struct {
        bool inches;
        long long size, gap; // thousandths of the unit
        const char* typedGap;
    } fills[] = {{false, 59920, 100, "0.1"}, {false, 29910, 100, "0.1"}, {false, 149950, 100, "0.1"},
                 {false, 74775, 300, "0.3"}, {true, 2320, 100, "0.1"},   {true, 2925, 100, "0.1"}};
    const long long places[] = {1, 110, 94045}; // hundredths of the unit
    int filled = 0;
    for (const auto& f : fills) {
        SetUnit(f.inches, 3);
        const double unit = f.inches ? 25.4 : 1;
        const long long pageSize = f.inches ? 12000 : 300000; // thousandths of the unit
        for (const long long size : {f.size - 10, f.size, f.size + 10})
            for (const Way way : {Move, Dragged, Stretched, Imported, MovedIn}) {
                // The DXF file is in millimetres; drags and stretches are tried in millimetres, on the exact
                // fills; shapes moved in in millimetres.
                if ((f.inches || size != f.size) && way != Move && !(way == MovedIn && !f.inches))
                    continue;
                const bool down = way == Imported; // the import's edges are worked out in y
                const double s = std::strtod(TypedThousandths(size).c_str(), nullptr) * unit;
                const double gap = std::strtod(f.typedGap, nullptr) * unit;
                const long long want = (pageSize + f.gap) / (size + f.gap);
                for (const long long at :
                     way == MovedIn
                         ? std::vector<long long>(std::begin(movedInPlaces), std::end(movedInPlaces))
                         : std::vector<long long>(std::begin(places), std::end(places))) {
                    if (way == Imported && at * 10 + size > 290000)
                        continue; // within the page: the import does not grow it
                    const double place = std::strtod(Typed(at).c_str(), nullptr);
                    SCOPED_TRACE(TypedThousandths(size) + (f.inches ? " in " : " mm ") + wayNames[way] + " to " +
                                 Typed(at));
                    Clear();
                    // 300 mm or 12 in across, or down for the import.
                    const long long page = f.inches ? 30480 : 30000; // hundredths of a mm
                    SetPage(down ? 20000 : page, down ? page : 20000);
                    if (way == Imported) {
                        // A rectangle 20 mm wide from x = 10, from y = place to place + size.
                        const std::string top = TypedThousandths(at * 10 + size), bottom = Typed(at);
                        ASSERT_EQ(ImportDxfRectangle("fill.dxf", "10", bottom, "30", top), 1);
                        ASSERT_NEAR(Drawn().Height(), s, 1e-9);
                        std::vector<int> all = Ids();
                        Select(all);
                    } else if (way == MovedIn) {
                        const long long far = farPlaces[(at + size) % 4];
                        const double farLeft = Mm(far);
                        const double farRight =
                            std::strtod(TypedThousandths(far * 10 + size).c_str(), nullptr);
                        Select({AddPolyline({CDPoint(farLeft, 0), CDPoint(farRight, 0), CDPoint(farRight, 20),
                                             CDPoint(farLeft, 20), CDPoint(farLeft, 0)})});
                        // Typed on the page's own axes (the user origin at the page's corner).
                        const tagDEFSIZE2 origin = doc->m_UserOrigin;
                        doc->m_UserOrigin.fSize[0] = doc->m_UserOrigin.fSize[1] = 0;
                        OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, place, 0, false); });
                        view->OnTrans2DMove();
                        doc->m_UserOrigin = origin;
                        ASSERT_NEAR(Drawn().left, place, 1e-4);
                    } else {
                        const double drawnWidth = way == Stretched ? 50 : s;
                        Select({AddPolyline({CDPoint(0, 0), CDPoint(drawnWidth, 0), CDPoint(drawnWidth, 20),
                                             CDPoint(0, 20), CDPoint(0, 0)})});
                        if (way == Dragged) {
                            CSlctRectOperator tool(view, 0);
                            const CDPoint from(drawnWidth / 2, 10), to(from.x + place * 25.4 / 96, 10);
                            Drag(&tool, from, to);
                            ASSERT_NEAR(Drawn().left, place * 25.4 / 96, 1e-9);
                        } else {
                            OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, place, 0, true); });
                            view->OnTrans2DMove();
                            ASSERT_NEAR(Drawn().left, place * unit, 1e-7 * place * unit); // the float's step
                        }
                        if (way == Stretched) {
                            CSlctRectOperator tool(view, 0);
                            OnNextModal(IDD_DLGSTRETCHPARA, [&](CDialog& d) {
                                if (!static_cast<CDlgStretchPara&>(d).m_bBySize) // kept from the last time
                                    Click(&d, IDC_STRETCH_BYSIZE);
                                Type(&d, IDC_STRETCH_WIDTH, TypedThousandths(size).c_str());
                                Click(&d, IDOK);
                            });
                            tool.SetParas();
                            ASSERT_NEAR(Drawn().Width(), s, 1e-5);
                        }
                    }
                    const CDRect before = Drawn();
                    const long long elements = (long long)Ids().size();
                    const double width = down ? before.Height() : before.Width();
                    OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
                        Type(&d, down ? IDC_MULTICOPY_GAPY : IDC_MULTICOPY_GAPX, f.typedGap);
                        Type(&d, down ? IDC_MULTICOPY_COUNTX : IDC_MULTICOPY_COUNTY, "1");
                        Click(&d, IDC_MULTICOPY_CHOICE);
                        Click(&d, down ? IDC_MULTICOPY_FILLY : IDC_MULTICOPY_FILLX);
                        EXPECT_EQ((long long)d.GetDlgItemInt(down ? IDC_MULTICOPY_COUNTY : IDC_MULTICOPY_COUNTX),
                                  want);
                        Click(&d, IDOK);
                    });
                    view->OnEditMulticopy();
                    const std::vector<int> ids = Ids();
                    ASSERT_EQ((long long)ids.size(), want * elements);
                    // Every copy n sizes and n gaps from the page's edge.
                    std::vector<double> starts;
                    for (const int id : ids) {
                        const CDRect r = Set().GetEleExtent(id);
                        starts.push_back(down ? r.top : r.left);
                    }
                    std::sort(starts.begin(), starts.end());
                    starts.erase(std::unique(starts.begin(), starts.end(),
                                             [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                                 starts.end());
                    ASSERT_EQ((long long)starts.size(), want);
                    for (size_t i = 0; i < starts.size(); ++i)
                        EXPECT_NEAR(starts[i], (double)i * (width + gap), 1e-9) << "copy " << i;
                    ++filled;
                }
            }
    }
    EXPECT_GT(filled, 80);
}

// Region drill grids of shapes whose edges came from far away: a 1.2 x 0.6 mm rectangle drawn with the
// rectangle tool between corners at x = 940.45 and 941.65, read from a DXF file there, or drawn at the
// origin, moved to 350.12 and back, then put at x = 0.01 with the move dialog; and a 0.6 mm square of a
// plot file at plot x = 32.2 mm, which the import lays on the page's edges (0 to 0.599999999999994). Each
// holds the holes of its typed size not inset, one a spacing: 66 where 72 at 0.1 mm, 15 where 18 at 0.2
// and 6 where 8 at 0.3 for the moved rectangle, 30 where 36 for the square.
TEST_F(DrawnExtentTest, DrillGridsOfShapesMovedInFromFarHoldTheTypedHoles) {
    SetUnit(false, 3);
    doc->m_UserOrigin.fSize[0] = doc->m_UserOrigin.fSize[1] = 0; // typed on the page's own axes
    const auto holes = [&](float spacing) {                      // a float field, passed as the float
        const std::vector<int> ids = Ids();
        EXPECT_EQ(ids.size(), 1u);
        CRingArray rings;
        Set().GetRealGraphRing(rings, ids[0]);
        CDPointArray out;
        return GetDrillMatrix(out, rings, spacing, spacing, 0, DRILL_GRID_SQUARE);
    };
    const auto moveTo = [&](double x, double y, bool relative) {
        OnNextModal(IDD_DLGMOVEDIST, [&](CDialog& d) { TypePoint(d, x, y, relative); });
        view->OnTrans2DMove();
    };
    enum Way { Tool, Dxf, OutAndBack };
    for (const Way way : {Tool, Dxf, OutAndBack}) {
        SCOPED_TRACE(way == Tool  ? "drawn at 940.45"
                     : way == Dxf ? "read from a DXF file at 940.45"
                                  : "out and back");
        Clear();
        SetPage(30000, 20000);
        if (way == Tool) {
            DrawRectangle(94045, 1000, 94165, 1060);
        } else if (way == Dxf) {
            ASSERT_EQ(ImportDxfRectangle("drill.dxf", "940.45", "10", "941.65", "10.6"), 1);
        } else {
            AddPolyline(
                {CDPoint(0, 10), CDPoint(1.2, 10), CDPoint(1.2, 10.6), CDPoint(0, 10.6), CDPoint(0, 10)});
        }
        Select(Ids());
        if (way == OutAndBack) {
            moveTo(350.12, 0, true);
            moveTo(-350.12, 0, true);
        }
        moveTo(0.01, 10, false);
        ASSERT_NEAR(Drawn().left, 0.01, 1e-6);
        ASSERT_NEAR(Drawn().Width(), 1.2, 1e-9);
        EXPECT_EQ(holes(0.1f), 72);
        EXPECT_EQ(holes(0.2f), 18);
        EXPECT_EQ(holes(0.3f), 8);
    }
    // The plot file's square, in plot units of 0.025 mm.
    Clear();
    SetPage(30000, 20000);
    const std::string plot = m_native + "/square.plt";
    std::ofstream(plot, std::ios::binary) << "IN;SP1;PU1288,400;PD1312,400,1312,424,1288,424,1288,400;";
    ASSERT_EQ(view->ImportDrawingFile(winport::WindowsPath(plot), IMPORT_HPGL), 1);
    Select(Ids());
    ASSERT_NEAR(Drawn().left, 0, 1e-9);
    ASSERT_NEAR(Drawn().Width(), 0.6, 1e-9);
    EXPECT_EQ(holes(0.1f), 36);
    EXPECT_EQ(holes(0.1), 36);
}

// A drawing kept at its plan's coordinates, read from a DXF file: its corners are short decimals far from
// the origin that a float could hold too. A label of 59.125 x 20 mm at x = 300000.5 fills a 300 mm page
// with gaps of 1.1 by 4 copies (5 take 300.025 mm), on either side of the origin, where the float's
// shorter digits (300059.62) proposed and made 5; a 0.625 mm part at x = 446772.75 holds a region grid of
// 62 x 62 holes at 0.01 mm, where 63 columns were drilled, the last past the part's edge.
TEST_F(DrawnExtentTest, ADrawingReadFarOutIsCountedOnItsDigits) {
    SetUnit(false, 3);
    const struct {
        const char *left, *right;
        double page; // as typed; the page holds it in a float
        long long copies;
    } labels[] = {{"300000.5", "300059.625", 300, 4},
                  {"300000.5", "300059.625", 300.025, 5},
                  {"-300059.625", "-300000.5", 300, 4}};
    for (const auto& l : labels) {
        SCOPED_TRACE(std::string(l.left) + " to " + l.right + " on " + std::to_string(l.page));
        Clear();
        ASSERT_EQ(ImportDxfRectangle("label.dxf", l.left, "10", l.right, "30"), 1);
        doc->m_PageSet.fSize[0] = (float)l.page;
        doc->m_PageSet.fSize[1] = 200;
        Select(Ids());
        ASSERT_EQ(Drawn().Width(), 59.125);
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            Type(&d, IDC_MULTICOPY_GAPX, "1.1");
            Type(&d, IDC_MULTICOPY_COUNTY, "1");
            Click(&d, IDC_MULTICOPY_CHOICE);
            Click(&d, IDC_MULTICOPY_FILLX);
            EXPECT_EQ((long long)d.GetDlgItemInt(IDC_MULTICOPY_COUNTX), l.copies);
            Click(&d, IDOK);
        });
        view->OnEditMulticopy();
        ASSERT_EQ((long long)Ids().size(), l.copies);
        EXPECT_NEAR(Drawn().left, 0, 1e-9);
        EXPECT_NEAR(Drawn().right, (double)l.copies * 59.125 + (double)(l.copies - 1) * 1.1, 1e-9);
        EXPECT_LE(Drawn().right, l.page + 1e-9);
    }

    Clear();
    ASSERT_EQ(ImportDxfRectangle("part.dxf", "446772.75", "10", "446773.375", "10.625"), 1);
    const std::vector<int> ids = Ids();
    ASSERT_EQ(ids.size(), 1u);
    CRingArray rings;
    Set().GetRealGraphRing(rings, ids[0]);
    CDPointArray out;
    EXPECT_EQ(GetDrillMatrix(out, rings, 0.01f, 0.01f, 0, DRILL_GRID_SQUARE), 62 * 62);
    EXPECT_EQ(GetDrillMatrix(out, rings, 0.03f, 0.03f, 0, DRILL_GRID_SQUARE), 20 * 20);
    const CDRect part = Drawn();
    for (INT_PTR i = 0; i < out.GetSize(); ++i)
        ASSERT_TRUE(out[i].x > part.left && out[i].x < part.right) << out[i].x;
}

// ---- rectangles typed into the rectangle tool's dialog and snapped on the grid

namespace {

long long Pow10(int n) {
    long long p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// A whole number of 10^-decimals mm as the decimal typed ("-12.3456", no trailing zeros).
std::string TypedIn(long long units, int decimals) {
    const bool negative = units < 0;
    const long long u = negative ? -units : units, scale = Pow10(decimals);
    std::string text = std::to_string(u / scale);
    if (u % scale != 0) {
        std::string fraction = std::to_string(u % scale + scale).substr(1);
        while (fraction.back() == '0')
            fraction.pop_back();
        text += "." + fraction;
    }
    return negative ? "-" + text : text;
}

// The significant digits of a number of units (1200 is 2).
int DigitsOf(long long units) {
    long long u = units < 0 ? -units : units;
    while (u != 0 && u % 10 == 0)
        u /= 10;
    int digits = 1;
    while (u >= 10) {
        u /= 10;
        ++digits;
    }
    return digits;
}

// The float a field holds for the decimal typed reads back as that decimal.
bool FloatHolds(const std::string& text) {
    const float f = std::strtof(text.c_str(), nullptr);
    char shortest[32];
    const std::to_chars_result end = std::to_chars(shortest, shortest + sizeof shortest, f);
    return std::strtod(std::string(shortest, end.ptr).c_str(), nullptr) == std::strtod(text.c_str(), nullptr);
}

// A number of `decimals`-place units with 1 to `most` digits, from `low` to `high` units, that a float holds.
long long RandomTyped(std::mt19937& random, int most, long long low, long long high, int decimals) {
    for (;;) {
        const int digits = std::uniform_int_distribution<int>(1, most)(random);
        const long long mantissa = std::uniform_int_distribution<long long>(
            digits == 1 ? 1 : Pow10(digits - 1), Pow10(digits) - 1)(random);
        const int shift = std::uniform_int_distribution<int>(0, decimals + 3)(random);
        const long long units = mantissa * Pow10(shift);
        if (units >= low && units <= high && FloatHolds(TypedIn(units, decimals)))
            return units;
    }
}

} // namespace

// Rectangles typed into the rectangle tool's dialog (and the rounded rectangle tool's) with 1 to 7 digits
// at every anchor, drilled at a region spacing that fits their sides a whole number of times (and a unit of
// the last digit either way), and Filled across a page that they and their typed gaps fill exactly (and a
// unit narrower or wider): the holes and copies are those of exact arithmetic on the typed digits. The dialog
// took its floats into the edges as their binary values: x 0, width 2.1 drilled at 0.7 gave 2 holes where 3,
// and a 59.2 mm label Filled with gap 1 across 300 mm gave 4 copies where 5.
TEST_F(DrawnExtentTest, RectanglesTypedIntoTheDialogAreDrilledAndFilledOnTheirDigits) {
    SetUnit(false, 4);
    constexpr int kDecimals = 4; // every value in ten-thousandths of a mm
    struct Row {
        long long x, y, width, height, spacing, gap, page;
        int anchor;
        bool rounded, userOriginAtPage;
    };
    std::vector<Row> rows = {{0, 0, 21000, 7000, 7000, 10000, 3000000, 0, false, true},
                             {0, 0, 592000, 100000, 7000, 10000, 3000000, 4, false, true}};
    std::mt19937 random(20261217);
    while (rows.size() < 120) {
        Row r{};
        r.anchor = (int)(rows.size() % 9);
        r.rounded = rows.size() % 4 == 3;
        r.userOriginAtPage = rows.size() % 2 == 0;
        r.spacing = RandomTyped(random, 4, 1000, 200000, kDecimals);
        const long long cols = std::uniform_int_distribution<long long>(1, 25)(random);
        const long long off = std::uniform_int_distribution<int>(-1, 2)(random) % 2; // -1, 0, 1, 0
        r.width = cols * r.spacing + (cols * r.spacing > 1 ? off : 0);
        r.height = std::uniform_int_distribution<long long>(1, 4)(random) * r.spacing;
        r.x = RandomTyped(random, 7, 1, 99999999, kDecimals) * (random() % 2 ? -1 : 1);
        r.y = RandomTyped(random, 7, 1, 99999999, kDecimals) * (random() % 2 ? -1 : 1);
        r.gap = random() % 3 == 0 ? 0 : RandomTyped(random, 3, 100, 50000, kDecimals);
        const long long copies = std::uniform_int_distribution<long long>(1, 8)(random);
        r.page = copies * r.width + (copies - 1) * r.gap + std::uniform_int_distribution<int>(-1, 1)(random);
        if (DigitsOf(r.width) > 7 || DigitsOf(r.height) > 7 || DigitsOf(r.page) > 7 || r.page < r.width ||
            r.page > 20000000 || !FloatHolds(TypedIn(r.width, kDecimals)) ||
            !FloatHolds(TypedIn(r.height, kDecimals)) || !FloatHolds(TypedIn(r.page, kDecimals)))
            continue;
        rows.push_back(r);
    }
    const tagDEFSIZE2 fixtureOrigin = doc->m_UserOrigin;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.rounded ? "rounded " : "") + TypedIn(r.width, kDecimals) + " x " +
                     TypedIn(r.height, kDecimals) + " at " + TypedIn(r.x, kDecimals) + ", " +
                     TypedIn(r.y, kDecimals) + " anchor " + std::to_string(r.anchor) + ", drilled at " +
                     TypedIn(r.spacing, kDecimals) + ", filled on " + TypedIn(r.page, kDecimals) + " gap " +
                     TypedIn(r.gap, kDecimals));
        Clear();
        doc->m_UserOrigin = fixtureOrigin;
        if (r.userOriginAtPage)
            doc->m_UserOrigin.fSize[0] = doc->m_UserOrigin.fSize[1] = 0;
        const auto type = [&](CDialog& d) {
            Type(&d, IDC_RECT_X, TypedIn(r.x, kDecimals).c_str());
            Type(&d, IDC_RECT_Y, TypedIn(r.y, kDecimals).c_str());
            Type(&d, IDC_RECT_WIDTH, TypedIn(r.width, kDecimals).c_str());
            Type(&d, IDC_RECT_HEIGHT, TypedIn(r.height, kDecimals).c_str());
            if (r.rounded)
                Type(&d, IDC_RADIUS, "0.0001");
            Click(&d, IDC_RECT_ANCHOR + r.anchor);
            Click(&d, IDOK);
        };
        if (r.rounded) {
            auto* tool = new CRoundRectOperator(view, 41102);
            frame->SetNormal(tool);
            OnNextModal(IDD_DLGROUNDRECTPARA, type);
            tool->SetParas();
        } else {
            auto* tool = new CRectOperator(view, 41101);
            frame->SetNormal(tool);
            OnNextModal(IDD_DLGRECTPARA, type);
            tool->SetParas();
        }
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), 1u);
        // The reference point at the anchor: the left edge 0, 1 or 2 half widths left of x, the lower edge
        // 2, 1 or 0 half heights below y (in hundred-thousandths, the halves whole).
        const double ox = -DecimalValue(doc->m_UserOrigin.fSize[0]),
                     oy = -DecimalValue(doc->m_UserOrigin.fSize[1]);
        const long long left = 10 * r.x - (r.anchor % 3) * 5 * r.width;
        const long long lower = 10 * r.y - (2 - r.anchor / 3) * 5 * r.height;
        const CDRect drawn = Drawn();
        EXPECT_NEAR(drawn.left, ox + std::strtod(TypedIn(left, kDecimals + 1).c_str(), nullptr), 1e-9);
        EXPECT_NEAR(drawn.top, oy + std::strtod(TypedIn(lower, kDecimals + 1).c_str(), nullptr), 1e-9);

        // A region drill at the typed spacing (a float field, passed as the float).
        if (!r.rounded) {
            const float spacing = std::strtof(TypedIn(r.spacing, kDecimals).c_str(), nullptr);
            CRingArray rings;
            Set().GetRealGraphRing(rings, ids[0]);
            CDPointArray out;
            const long long holes = std::max(1LL, r.width / r.spacing) * std::max(1LL, r.height / r.spacing);
            EXPECT_EQ(GetDrillMatrix(out, rings, spacing, spacing, 0, DRILL_GRID_SQUARE), holes);
        }

        // Filled across the page with the typed gap.
        doc->m_PageSet.fSize[0] = std::strtof(TypedIn(r.page, kDecimals).c_str(), nullptr);
        doc->m_PageSet.fSize[1] = 2000;
        Select(ids);
        const long long copies = (r.page + r.gap) / (r.width + r.gap);
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            Type(&d, IDC_MULTICOPY_GAPX, TypedIn(r.gap, kDecimals).c_str());
            Type(&d, IDC_MULTICOPY_COUNTY, "1");
            Click(&d, IDC_MULTICOPY_CHOICE);
            Click(&d, IDC_MULTICOPY_FILLX);
            EXPECT_EQ((long long)d.GetDlgItemInt(IDC_MULTICOPY_COUNTX), copies);
            Click(&d, IDOK);
        });
        view->OnEditMulticopy();
        EXPECT_EQ((long long)Ids().size(), copies);
    }
}

// A rectangle drawn with the mouse between grid nodes 1 to 12 steps apart, each corner snapped on the grid:
// the nodes are the decimals of the grid's origin and a whole number of its typed steps, so a region drill
// at the step holds one hole a step. Grids of 2.54, 1.27 and 0.7 mm and of steps typed with 1 to 5 digits,
// their origins typed too, the user origin on the page's corner or away from it. The node was worked out on
// the widened floats: between nodes 10 steps apart on the 2.54 mm grid, 9 holes where 10.
TEST_F(DrawnExtentTest, RectanglesSnappedOnTheGridAreDrilledOnTheirNodes) {
    constexpr int kDecimals = 5; // steps and origins in hundred-thousandths of a mm
    struct Grid {
        long long step, originX, originY;
    };
    std::vector<Grid> grids = {{254000, 0, 0}, {127000, 0, 0}, {70000, 0, 0}, {254000, 3500000, -120000}};
    std::mt19937 random(1217);
    while (grids.size() < 24) {
        Grid g{RandomTyped(random, 5, 50000, 3000000, kDecimals),
               RandomTyped(random, 5, 1, 5000000, kDecimals) * (random() % 2 ? -1 : 1),
               RandomTyped(random, 5, 1, 5000000, kDecimals) * (random() % 2 ? -1 : 1)};
        grids.push_back(g);
    }
    CString file;
    GetSystemParaFileName(file);
    const tagDEFSIZE2 fixtureOrigin = doc->m_UserOrigin;
    CDrawOutput* out = view->GetDrawOutput();
    view->OnSnapStyleChange(ID_SNAP_GRID);
    for (size_t n = 0; n < grids.size(); ++n) {
        const Grid& g = grids[n];
        const float step = std::strtof(TypedIn(g.step, kDecimals).c_str(), nullptr);
        SCOPED_TRACE("grid " + TypedIn(g.step, kDecimals) + " from " + TypedIn(g.originX, kDecimals) + ", " +
                     TypedIn(g.originY, kDecimals));
        Clear();
        doc->m_UserOrigin = fixtureOrigin;
        if (n % 2 == 0)
            doc->m_UserOrigin.fSize[0] = doc->m_UserOrigin.fSize[1] = 0;
        tagGRIDSET grid{};
        grid.fValue[0] = grid.fValue[1] = step;
        grid.fValue[3] = std::strtof(TypedIn(g.originX, kDecimals).c_str(), nullptr);
        grid.fValue[4] = std::strtof(TypedIn(g.originY, kDecimals).c_str(), nullptr);
        grid.bCheck1021 = 1;
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_GRID_BLOCK, &grid));
        view->SendMessage(WM_SYSPARACHANGE, 0, 0);
        // Zoomed in so that the snap distance is a quarter step: the node clicked is the one caught.
        const double snapAtOne = view->GetSnapDist() * view->GetScale();
        ASSERT_EQ(view->ResetbyPointFix(CDPoint(0, 0), 4 * snapAtOne / step), 1);
        CDRect visible = view->GetClientPageRect();
        visible.NormalizeRect();
        // The nodes, in user units: origin x + i steps (the user origin is a whole number of mm).
        const long long ux = std::llround(doc->m_UserOrigin.fSize[0]) * Pow10(kDecimals),
                        uy = std::llround(doc->m_UserOrigin.fSize[1]) * Pow10(kDecimals);
        const double scale = (double)Pow10(kDecimals);
        const long long i = (long long)std::ceil((visible.left * scale - (g.originX - ux)) / g.step) + 1;
        const long long j = (long long)std::ceil((visible.top * scale - (g.originY - uy)) / g.step) + 1;
        const long long across = 1 + (long long)(n % 12), up = 1 + (long long)(n % 3);
        const auto node = [&](long long a, long long b) {
            return CDPoint(std::strtod(TypedIn(g.originX - ux + a * g.step, kDecimals).c_str(), nullptr),
                           std::strtod(TypedIn(g.originY - uy + b * g.step, kDecimals).c_str(), nullptr));
        };
        const CDPoint from = node(i, j), to = node(i + across, j + up);
        ASSERT_LT(to.x, visible.right);
        ASSERT_LT(to.y, visible.bottom);
        auto* tool = new CRectOperator(view, 41101);
        frame->SetNormal(tool);
        tool->SetRotateStyle(1);
        const CPoint a = out->PPtoCP(from), b = out->PPtoCP(to);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(a.x, a.y));
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((a.x + b.x) / 2, (a.y + b.y) / 2));
        view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(b.x, b.y));
        view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(b.x, b.y));
        const std::vector<int> ids = Ids();
        ASSERT_EQ(ids.size(), 1u);
        const CDRect drawn = Drawn();
        // Each edge on its node (the ring's corners are laid about the rectangle's centre: a last bit of the
        // larger coordinate either way).
        EXPECT_NEAR(drawn.left, from.x, 1e-12);
        EXPECT_NEAR(drawn.right, to.x, 1e-12);
        EXPECT_NEAR(drawn.top, from.y, 1e-12);
        EXPECT_NEAR(drawn.bottom, to.y, 1e-12);
        CRingArray rings;
        Set().GetRealGraphRing(rings, ids[0]);
        CDPointArray holes;
        EXPECT_EQ(GetDrillMatrix(holes, rings, step, step, 0, DRILL_GRID_SQUARE), across * up);
    }
}
