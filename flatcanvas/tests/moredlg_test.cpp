// The arc, split, transform, stretch, corner and print dialogs: what their buttons, spins and edits do
// to the values, what they show and hide, and their sketches and picture buttons.
#include "dlgarcpara.h"
#include "dlgprintpara.h"
#include "dlgsplittrans.h"
#include "tooldlgtestdir.h"

#include <cmath>
#include <functional>

namespace {

using namespace winport::user;

// The copies keep their recorded order, so a caller can take index 0 as the first call painted.
std::vector<DcCall> Named(const std::vector<DcCall>& calls, const std::string& name) {
    std::vector<DcCall> found;
    for (const DcCall& call : calls)
        if (call.name == name)
            found.push_back(call);
    return found;
}

// The calls an owner-drawn button's paint makes (its parent draws it on the button's DC).
std::vector<DcCall> ButtonCalls(CWnd& dlg, int id) {
    HWND button = dlg.GetDlgItem(id)->m_hWnd;
    WindowStartRecording(button, TRUE);
    // Calls left from an earlier paint are dropped, so the result holds this paint alone. The
    // invalidation that follows gives WM_PAINT an area to draw, and the calls are copied out
    // before recording stops.
    WindowClearRecordedCalls(button);
    ::InvalidateRect(button, nullptr, TRUE);
    ::SendMessage(button, WM_PAINT, 0, 0);
    std::vector<DcCall> calls = WindowRecordedCalls(button);
    WindowStopRecording(button);
    return calls;
}

void SaveButton(CWnd& dlg, int id, const std::string& name) {
    // Run for the paint and not for its result: the bitmap saved below then shows the button in
    // its current state.
    ButtonCalls(dlg, id);
    const std::string path = ::testing::TempDir() + "flatcanvas_" + name + ".png";
    EXPECT_TRUE(SaveBitmapPng(GetWindowClientBitmap(dlg.GetDlgItem(id)->m_hWnd), path.c_str())) << path;
}

// Reads the control's own style bit. IsWindowVisible would also depend on whether the parent
// windows are visible.
bool Visible(CWnd& dlg, int id) {
    return (::GetWindowLong(dlg.GetDlgItem(id)->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
}
bool Enabled(CWnd& dlg, int id) {
    return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
// atof gives 0 for an empty or non-numeric text, so an expected 0 does not tell such a field from
// one that shows 0.
double Number(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return atof(text);
}

// ---- arcs

TEST_F(ToolDialogTest, LineArcModeHidesTheThirdPointAndKeepsIt) {
    // This first run measures the full window height, which the second run needs to check how far
    // line and arc mode shrinks the window.
    CDlgThreePointArc plain;
    int fullHeight = 0;
    OnNextModal(IDD_DLGTHREEPOINTARC, [&](CDialog& d) {
        CRect window;
        d.GetWindowRect(&window);
        fullHeight = window.Height();
        // No kind set: no kind buttons.
        EXPECT_FALSE(Visible(d, IDC_ARC_KIND0));
        EXPECT_TRUE(Visible(d, IDC_ARC_X3));
        Click(&d, IDCANCEL);
    });
    plain.DoModal();

    CDlgThreePointArc dlg;
    dlg.SetLineArcMode();
    dlg.m_nArcKind = ARC_KIND_PIE;
    // The third point is set although its edits will be hidden. Both values must come back
    // unchanged in the stored record.
    dlg.m_fX3 = 7.5f;
    dlg.m_fY3 = -2;
    OnNextModal(IDD_DLGTHREEPOINTARC, [&](CDialog& d) {
        for (int id : {IDC_ARC_X3, IDC_ARC_Y3, IDC_ARC_THIRD_LABEL, IDC_ARC_THIRD_LABELX, IDC_ARC_THIRD_LABELY})
            EXPECT_FALSE(Visible(d, id)) << id;
        EXPECT_TRUE(Visible(d, IDC_ARC_X2));
        EXPECT_TRUE(Visible(d, IDC_ARC_KIND0));
        CRect window;
        d.GetWindowRect(&window);
        // The window loses the height of the third point's label plus 5 pixels, compared with the
        // plain dialog.
        EXPECT_EQ(window.Height(), fullHeight - (ClientRectOf(d, IDC_ARC_THIRD_LABEL).Height() + 5));
        CString caption;
        d.GetWindowText(caption);
        EXPECT_EQ(caption, "Line and arc");
        Type(&d, IDC_ARC_X1, "3");
        Click(&d, IDC_ARC_KIND2);
        SaveButton(d, IDC_ARC_KIND2, "threepoint_chord");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nArcKind, ARC_KIND_CHORD);
    // Six floats of 4 bytes make the 24: the typed 3 first, then three zeros, then the hidden
    // point 7.5 and -2. The arc kind is not in this record, so it is checked on the object
    // instead.
    EXPECT_EQ(RecordBytes(IDD_DLGTHREEPOINTARC, 24), RecordBytesOf().F(3).F(0).F(0).F(0).F(7.5f).F(-2).bytes);
}

// Three dialogs share one stored record. The first confirms the pie kind, new objects read it back
// as they are constructed, and a cancelled run must leave it alone.
TEST_F(ToolDialogTest, ArcInitStartsWithTheOpenArcAndRemembersTheKind) {
    CDlgArcInit fresh;
    EXPECT_EQ(fresh.m_nArcKind, ARC_KIND_OPEN);
    EXPECT_EQ(fresh.GetDlgParaSize(), 4);
    OnNextModal(IDD_DLGARCINIT, [&](CDialog& d) {
        // The current kind's button is filled white inside its frame; the others are not.
        for (int id = IDC_ARC_KIND0; id <= IDC_ARC_KIND2; ++id) {
            bool white = false;
            // Brush and pen must both be white, so a rectangle with an outline of another colour
            // is not taken for the fill.
            for (const DcCall& call : Named(ButtonCalls(d, id), "Rectangle"))
                white = white || (call.brush.lbColor == RGB(255, 255, 255) && call.pen.lopnColor == RGB(255, 255, 255));
            EXPECT_EQ(white, id == IDC_ARC_KIND0) << id;
        }
        SaveButton(d, IDC_ARC_KIND0, "arcinit_open");
        SaveButton(d, IDC_ARC_KIND1, "arcinit_pie");
        Click(&d, IDC_ARC_KIND1);
        Click(&d, IDOK);
    });
    ASSERT_EQ(fresh.DoModal(), IDOK);
    // The record is one integer, and 1 is the pie kind, as the next check confirms.
    EXPECT_EQ(RecordBytes(IDD_DLGARCINIT, 4), RecordBytesOf().I(1).bytes);
    EXPECT_EQ(CDlgArcInit().m_nArcKind, ARC_KIND_PIE);
    // Cancelled: the stored kind stays.
    CDlgArcInit cancelled;
    OnNextModal(IDD_DLGARCINIT, [](CDialog& d) {
        Click(&d, IDC_ARC_KIND2);
        Click(&d, IDCANCEL);
    });
    cancelled.DoModal();
    EXPECT_EQ(CDlgArcInit().m_nArcKind, ARC_KIND_PIE);
}

TEST_F(ToolDialogTest, ArcByCentreDrawsARingOrAnArcOnTheSideOfTheDirection) {
    // Kind -1 hides the kind buttons and draws a ring, with two circles and two arcs. Kind 0 shows
    // the buttons, and one circle and one arc are enough.
    for (int kind : {-1, 0}) {
        CDlgArcCenterPara dlg;
        dlg.m_nArcKind = kind;
        OnNextModal(IDD_DLGARCCENTERPARA, [&](CDialog& d) {
            EXPECT_EQ(Visible(d, IDC_ARC_KIND1), kind >= 0);
            // The order matters: the sketch is looked at first with the direction clear, as the
            // dialog opens, and then after the single click that sets it.
            for (int flag : {0, 1}) {
                if (flag)
                    Click(&d, IDC_ARC_DIRECTION);
                const std::vector<DcCall> calls = PaintCalls(d);
                std::vector<DcCall> arcs;
                // Arc takes eight coordinates: the bounding box in 0 to 3, the start point in 4
                // and 5, the end point in 6 and 7. The black pen picks out the figure's own arcs
                // from others in the sketch.
                for (const DcCall& call : Named(calls, "Arc"))
                    if (call.pen.lopnColor == RGB(0, 0, 0) && call.args.size() == 8)
                        arcs.push_back(call);
                const std::vector<DcCall> circles = Named(calls, "Ellipse");
                ASSERT_FALSE(circles.empty());
                EXPECT_EQ(circles[0].pen.lopnColor, RGB(192, 192, 192));
                ASSERT_GE(arcs.size(), kind < 0 ? 2u : 1u);
                // Set: from 120 degrees (upper left) to 240 (lower left), the part on the left; clear:
                // from 240 to 120 through 0 degrees.
                const DcCall& arc = arcs[0];
                // The middle of the bounding box. Window y grows downwards, so a start y below cy
                // in value lies above the centre: with a box from 20 to 120, cy is 70 and a start
                // at 40 is in the upper half. Set, the arc starts above and ends below; clear, the
                // two are exchanged.
                const long cy = (arc.args[1] + arc.args[3]) / 2;
                EXPECT_EQ(arc.args[5] < cy, flag == 1) << kind << " " << flag;
                EXPECT_EQ(arc.args[7] > cy, flag == 1) << kind << " " << flag;
                if (kind < 0) {
                    // Left plus right is twice the centre's x, so comparing the sums avoids the
                    // rounding of a division by 2.
                    ASSERT_GE(circles.size(), 2u);
                    // Two circles around one centre, and the arcs on them.
                    EXPECT_EQ(circles[0].args[0] + circles[0].args[2], circles[1].args[0] + circles[1].args[2]);
                    // The second arc must be as wide as the second circle, within one pixel.
                    EXPECT_NEAR(arcs[1].args[2] - arcs[1].args[0], circles[1].args[2] - circles[1].args[0], 1);
                    SavePicture(d, flag ? "arccentre_ring_set" : "arccentre_ring_clear");
                } else {
                    SavePicture(d, flag ? "arccentre_set" : "arccentre_clear");
                }
            }
            Click(&d, IDCANCEL);
        });
        dlg.DoModal();
    }
    // The angle spins step by the position change, unbounded, and the confirmed ellipse is the ellipse
    // dialog's too.
    CDlgArcCenterPara dlg;
    dlg.m_fHalfX = 40;
    dlg.m_fHalfY = 20;
    OnNextModal(IDD_DLGARCCENTERPARA, [](CDialog& d) {
        Type(&d, IDC_ARC_STARTANGLE, "-359.5");
        // -359.5 - 2 = -361.5: the angle passes -360 without being wrapped or held.
        SpinClick(d.GetDlgItem(IDC_SPINARCSTART)->m_hWnd, -2);
        EXPECT_DOUBLE_EQ(Number(d, IDC_ARC_STARTANGLE), -361.5);
        SpinClick(d.GetDlgItem(IDC_SPINARCEND)->m_hWnd, 3);
        EXPECT_DOUBLE_EQ(Number(d, IDC_ARC_ENDANGLE), 3);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CDlgEllipsePara ellipse;
    EXPECT_FLOAT_EQ(ellipse.m_fHalfX, 40);
    EXPECT_FLOAT_EQ(ellipse.m_fHalfY, 20);
    EXPECT_FLOAT_EQ(CDlgArcCenterPara().m_fStartAngle, -361.5f);
}

TEST_F(ToolDialogTest, LineArcStyleEnablesTheLengthsOfItsStyle) {
    CDlgLineArcStyle dlg;
    OnNextModal(IDD_DLGLINEARCSTYLE, [&](CDialog& d) {
        // Before a style is chosen all four lengths are enabled. A style then disables those it
        // does not use, and the head's length and width stay enabled in every case.
        const int lengths[] = {IDC_ARROW_SHAFTWIDTH, IDC_ARROW_BARBDEPTH, IDC_ARROW_HEADLENGTH, IDC_ARROW_HEADWIDTH};
        for (int id : lengths)
            EXPECT_TRUE(Enabled(d, id)) << id;
        // No style: an empty sketch.
        const std::vector<DcCall> empty = PaintCalls(d);
        EXPECT_TRUE(Named(empty, "Polyline").empty());
        EXPECT_TRUE(Named(empty, "LineTo").empty());
        const struct {
            int button;
            bool shaft, barb;
            size_t outline; // points of the closed outline, 0 for the line arrow
            const char* picture;
        } cases[] = {{IDC_ARROW_STYLE1, false, false, 0, "arrow_line"},
                     {IDC_ARROW_STYLE2, true, false, 8, "arrow_solid"},
                     {IDC_ARROW_STYLE3, true, true, 8, "arrow_barbed"}};
        for (const auto& c : cases) {
            // Pending painting is done first, so the update area found after the click was made by
            // the click itself. It is read before PaintCalls, since painting clears it.
            d.UpdateWindow();
            Click(&d, c.button);
            CRect update;
            EXPECT_TRUE(d.GetUpdateRect(&update));
            EXPECT_EQ(Enabled(d, IDC_ARROW_SHAFTWIDTH), c.shaft);
            EXPECT_EQ(Enabled(d, IDC_ARROW_BARBDEPTH), c.barb);
            EXPECT_TRUE(Enabled(d, IDC_ARROW_HEADLENGTH));
            EXPECT_TRUE(Enabled(d, IDC_ARROW_HEADWIDTH));
            const std::vector<DcCall> calls = PaintCalls(d);
            const std::vector<DcCall> outlines = Named(calls, "Polyline");
            if (c.outline) {
                // The first polyline is the figure (the notes' arrowheads follow).
                ASSERT_FALSE(outlines.empty());
                // A closed outline repeats its first point at the end, so 8 points describe 7
                // corners. The two checks below confirm the closing. The line arrow has 0 here and
                // skips all three.
                EXPECT_EQ(outlines[0].points.size(), c.outline);
                EXPECT_EQ(outlines[0].points.front().x, outlines[0].points.back().x);
                EXPECT_EQ(outlines[0].points.front().y, outlines[0].points.back().y);
            }
            SavePicture(d, c.picture);
            SaveButton(d, c.button, std::string(c.picture) + "_button");
        }
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The last style clicked was confirmed, and a newly made dialog takes it from the stored
    // record.
    EXPECT_EQ(CDlgLineArcStyle().m_nStyle, 3);
}

// ---- stretch

struct StretchStep {
    // Shown with any failure in this step, through SCOPED_TRACE.
    const char* what;
    std::function<void(CDialog&)> act;
    // What the four edits must read after the step, compared within 1e-4.
    double xPercent, yPercent, width, height;
};

TEST_F(ToolDialogTest, StretchKeepsPercentagesAndSizesTogether) {
    // Initial size 200 x 100.
    const auto spin = [](int id, int delta) {
        // The id and the delta are captured by value because the returned function runs later,
        // from the steps table, when this call has long ended.
        return [id, delta](CDialog& d) { SpinClick(d.GetDlgItem(id)->m_hWnd, delta); };
    };
    const auto type = [](int id, const char* text) { return [id, text](CDialog& d) { Type(&d, id, text); }; };
    const auto click = [](int id) { return [id](CDialog& d) { Click(&d, id); }; };
    // The steps run in order in one dialog, each starting from what the one before left, so adding
    // or moving one changes the values expected after it. With proportions, the Y spin by 10 turns
    // 50 into 60 percent on both axes, giving 200 x 0.6 = 120 and 100 x 0.6 = 60. By size, a width
    // of 50 is 50 / 200 = 25 percent, so the height becomes 25. A typed percentage is held at 1 or
    // more, but a width of 0.1 gives 0.05 percent.
    const StretchStep steps[] = {
        {"X at 50 percent with proportions", type(IDC_STRETCH_XPERCENT, "50"), 50, 50, 100, 50},
        {"X and Y buttons do nothing while proportions are kept", click(IDC_STRETCH_XON), 50, 50, 100, 50},
        {"Y spin with proportions", spin(IDC_SPINSTRETCHY, 10), 60, 60, 120, 60},
        {"Y percentage 0 becomes 1 on focus loss", type(IDC_STRETCH_YPERCENT, "0"), 1, 1, 2, 1},
        {"X spin never below 1", spin(IDC_SPINSTRETCHX, -5), 1, 1, 2, 1},
        {"proportions off", click(IDC_STRETCH_PROP), 1, 1, 2, 1},
        {"X alone", type(IDC_STRETCH_XPERCENT, "150"), 150, 1, 300, 1},
        {"X off resets X", click(IDC_STRETCH_XON), 100, 1, 200, 1},
        {"Y off resets Y", click(IDC_STRETCH_YON), 100, 100, 200, 100},
        {"proportions on: both scaled, Y follows X", click(IDC_STRETCH_PROP), 100, 100, 200, 100},
        {"by size", click(IDC_STRETCH_BYSIZE), 100, 100, 200, 100},
        {"width 50 with proportions", type(IDC_STRETCH_WIDTH, "50"), 25, 25, 50, 25},
        {"a width of 0 becomes 0.1", type(IDC_STRETCH_WIDTH, "0"), 0.05, 0.05, 0.1, 0.05},
        {"height 150 with proportions", type(IDC_STRETCH_HEIGHT, "150"), 150, 150, 300, 150},
    };
    CDlgStretchPara dlg;
    // The initial size is what 100 percent stands for. The width and height below are the current
    // size, which starts out equal to it.
    dlg.m_fInitWidth = 200;
    dlg.m_fInitHeight = 100;
    dlg.m_fWidth = 200;
    dlg.m_fHeight = 100;
    OnNextModal(IDD_DLGSTRETCHPARA, [&](CDialog& d) {
        EXPECT_TRUE(Enabled(d, IDC_STRETCH_XPERCENT));
        EXPECT_FALSE(Enabled(d, IDC_STRETCH_WIDTH));
        for (const StretchStep& s : steps) {
            SCOPED_TRACE(s.what);
            s.act(d);
            EXPECT_NEAR(Number(d, IDC_STRETCH_XPERCENT), s.xPercent, 1e-4);
            EXPECT_NEAR(Number(d, IDC_STRETCH_YPERCENT), s.yPercent, 1e-4);
            EXPECT_NEAR(Number(d, IDC_STRETCH_WIDTH), s.width, 1e-4);
            EXPECT_NEAR(Number(d, IDC_STRETCH_HEIGHT), s.height, 1e-4);
        }
        // By size, the sizes are enabled and the percentages not.
        EXPECT_TRUE(Enabled(d, IDC_STRETCH_WIDTH));
        EXPECT_FALSE(Enabled(d, IDC_STRETCH_XPERCENT));
        EXPECT_FALSE(Enabled(d, IDC_SPINSTRETCHY));
        SaveButton(d, IDC_STRETCH_PROP, "stretch_prop_on");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Four floats and four integers make the 32 bytes. The floats are the result of the last step:
    // both percentages 150, width 300, height 150.
    EXPECT_EQ(RecordBytes(IDD_DLGSTRETCHPARA, 32),
              RecordBytesOf().F(150).F(150).F(300).F(150).I(1).I(1).I(1).I(1).bytes);
}

TEST_F(ToolDialogTest, StretchWithoutAnInitialSizeKeepsThatAxis) {
    CDlgStretchPara dlg;
    // With no initial width there is nothing to divide by, so no percentage can be worked out from
    // a width. The height keeps its own base of 80.
    dlg.m_fInitWidth = 0;
    dlg.m_fInitHeight = 80;
    dlg.m_fWidth = 5;
    dlg.m_fHeight = 80;
    OnNextModal(IDD_DLGSTRETCHPARA, [&](CDialog& d) {
        Type(&d, IDC_STRETCH_XPERCENT, "50");
        EXPECT_NEAR(Number(d, IDC_STRETCH_WIDTH), 5, 1e-4); // no initial width: the width stays
        // The X percentage still drives Y through the proportions: 80 x 0.5 = 40.
        EXPECT_NEAR(Number(d, IDC_STRETCH_HEIGHT), 40, 1e-4);
        Click(&d, IDC_STRETCH_BYSIZE);
        Type(&d, IDC_STRETCH_WIDTH, "7");
        // The typed width of 7 has no base, so X goes back to 100 percent, and the proportions
        // take the height back to 80.
        EXPECT_NEAR(Number(d, IDC_STRETCH_XPERCENT), 100, 1e-4);
        EXPECT_NEAR(Number(d, IDC_STRETCH_HEIGHT), 80, 1e-4);
        Click(&d, IDC_STRETCH_PROP); // off
        Click(&d, IDC_STRETCH_PROP); // on again by size: no ratio to take
        EXPECT_NEAR(Number(d, IDC_STRETCH_XPERCENT), 100, 1e-4);
        // A division by the zero width would show up here as an infinity or a NaN.
        EXPECT_TRUE(std::isfinite(Number(d, IDC_STRETCH_YPERCENT)));
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The members are checked as well as the edits, since they are what the caller gets after OK.
    EXPECT_TRUE(std::isfinite(dlg.m_fXPercent) && std::isfinite(dlg.m_fYPercent));
}

// ---- split, transform, corner

TEST_F(ToolDialogTest, ParallelSplitDirectionButtons) {
    CDlgPalSplit dlg;
    OnNextModal(IDD_DLGPALSPLIT, [&](CDialog& d) {
        // The chosen direction is shown by a button that stays down, so its pushed state is asked
        // for from the control itself.
        auto pressed = [&](int id) { return (d.GetDlgItem(id)->SendMessage(BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; };
        EXPECT_TRUE(pressed(IDC_PALSPLIT_HORZ));
        EXPECT_FALSE(Enabled(d, IDC_PALSPLIT_ANGLE));
        // The buttons carry the pictures their captions name.
        CBitmapButton* vert = static_cast<CBitmapButton*>(CWnd::FromHandlePermanent(d.GetDlgItem(IDC_PALSPLIT_VERT)->m_hWnd));
        ASSERT_NE(vert, nullptr);
        EXPECT_NE(vert->m_bitmap.GetSafeHandle(), nullptr);
        // CBitmapButton forms its picture names from the caption and a letter, U for up and D for
        // down. Index 1 is the down picture.
        EXPECT_EQ(vert->m_strLoadedNames[1], "PALSPLITVD");

        Click(&d, IDC_PALSPLIT_ANGLED);
        EXPECT_TRUE(Enabled(d, IDC_PALSPLIT_ANGLE));
        Type(&d, IDC_PALSPLIT_ANGLE, "30");
        SpinClick(d.GetDlgItem(IDC_SPINPALSPLITANGLE)->m_hWnd, 2);
        EXPECT_DOUBLE_EQ(Number(d, IDC_PALSPLIT_ANGLE), 32);
        Click(&d, IDC_PALSPLIT_VERT);
        // Vertical replaces the typed angle with 90 and disables both the edit and its spin.
        EXPECT_DOUBLE_EQ(Number(d, IDC_PALSPLIT_ANGLE), 90);
        EXPECT_FALSE(Enabled(d, IDC_PALSPLIT_ANGLE));
        EXPECT_FALSE(Enabled(d, IDC_SPINPALSPLITANGLE));
        EXPECT_TRUE(pressed(IDC_PALSPLIT_VERT));
        EXPECT_FALSE(pressed(IDC_PALSPLIT_HORZ));
        // Pressed, the button shows its down picture.
        const std::vector<DcCall> blits = Named(ButtonCalls(d, IDC_PALSPLIT_VERT), "BitBlt");
        // One paint copies one picture, so exactly one BitBlt is expected.
        ASSERT_EQ(blits.size(), 1u);
        SaveButton(d, IDC_PALSPLIT_VERT, "palsplit_vert_pressed");
        Click(&d, IDC_PALSPLIT_ANGLED); // the angle stays as it is
        EXPECT_DOUBLE_EQ(Number(d, IDC_PALSPLIT_ANGLE), 90);
        Type(&d, IDC_PALSPLIT_ANGLE, "45");
        // Clicking the angled button while it is already chosen must not reset the typed 45.
        Click(&d, IDC_PALSPLIT_ANGLED);
        EXPECT_DOUBLE_EQ(Number(d, IDC_PALSPLIT_ANGLE), 45);
        Click(&d, IDC_PALSPLIT_HORZ);
        // Horizontal replaces the angle too, with 0, and is the direction that OK then confirms as
        // 0.
        EXPECT_DOUBLE_EQ(Number(d, IDC_PALSPLIT_ANGLE), 0);
        const std::vector<DcCall> strips = Named(PaintCalls(d), "Rectangle");
        EXPECT_GE(strips.size(), 2u);
        SavePicture(d, "palsplit");
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nDirection, 0);
}

std::unique_ptr<CDialog> RoundByPercent() {
    auto dlg = std::make_unique<CDlgRoundAngle>();
    // Method 2 is the one that enables the percentage edit, which the corner cases below type into
    // and spin.
    dlg->m_nMethod = 2;
    return dlg;
}

TEST_F(ToolDialogTest, AngleAndPercentSpins) {
    struct {
        const char* name;
        // OnNextModal is given this id to attach the handler, so it must be the template of the
        // dialog that make builds.
        UINT id;
        // Builds a new dialog for each case. Every run is cancelled, and the start value is typed
        // over whatever the edit shows.
        std::function<std::unique_ptr<CDialog>()> make;
        int edit, spin;
        const char* start;
        int delta;
        // The value after the spin, with the limit applied where there is one: 0.5 - 1 is held at
        // 0.1, 99.5 + 3 at 100, a scale of 1 - 1 at 1, and a number of 1 - 3 at 0. Unbounded
        // values just move on, as in 359 + 2 = 361.
        double expected;
    } cases[] = {
        {"corner percentage down to 0.1", IDD_DLGROUNDANGLE, RoundByPercent,
         IDC_ROUND_PERCENT, IDC_SPINROUNDPERCENT, "0.5", -1, 0.1},
        {"corner percentage up to 100", IDD_DLGROUNDANGLE, RoundByPercent,
         IDC_ROUND_PERCENT, IDC_SPINROUNDPERCENT, "99.5", 3, 100},
        {"corner percentage inside", IDD_DLGROUNDANGLE, RoundByPercent,
         IDC_ROUND_PERCENT, IDC_SPINROUNDPERCENT, "50", 2, 52},
        {"ray sector unbounded", IDD_DLGRAYSPLIT, [] { return std::unique_ptr<CDialog>(new CDlgRaySplit); },
         IDC_RAYSPLIT_SECTOR, IDC_SPINRAYSECTOR, "1", -3, -2},
        {"ray gap", IDD_DLGRAYSPLIT, [] { return std::unique_ptr<CDialog>(new CDlgRaySplit); }, IDC_RAYSPLIT_GAP,
         IDC_SPINRAYGAP, "5", 1, 6},
        {"ray start", IDD_DLGRAYSPLIT, [] { return std::unique_ptr<CDialog>(new CDlgRaySplit); }, IDC_RAYSPLIT_START,
         IDC_SPINRAYSTART, "0", -1, -1},
        {"transform angle", IDD_DLGTRANS2D, [] { return std::unique_ptr<CDialog>(new CDlgTrans2D); }, IDC_TRANS_ANGLE,
         IDC_SPINTRANSANGLE, "359", 2, 361},
        {"print scale never below 1", IDD_DLGPRINTPARA, [] { return std::unique_ptr<CDialog>(new CDlgPrintPara); },
         IDC_PRINT_SCALE, IDC_SPINPRINTSCALE, "1", -1, 1},
        {"print number not below 0", IDD_DLGPRINTPARA, [] { return std::unique_ptr<CDialog>(new CDlgPrintPara); },
         IDC_PRINT_NUMBER, IDC_SPINPRINTNUMBER, "1", -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CDialog> dlg = c.make();
        OnNextModal(c.id, [&](CDialog& d) {
            Type(&d, c.edit, c.start);
            SpinClick(d.GetDlgItem(c.spin)->m_hWnd, c.delta);
            // The tolerance is needed because 0.1 has no exact binary form and the value is read
            // back from text.
            EXPECT_NEAR(Number(d, c.edit), c.expected, 1e-5);
            Click(&d, IDCANCEL);
        });
        dlg->DoModal();
    }
}

TEST_F(ToolDialogTest, CornerRoundingEnablesTheValueOfItsMethod) {
    CDlgRoundAngle dlg;
    OnNextModal(IDD_DLGROUNDANGLE, [&](CDialog& d) {
        const int edits[] = {IDC_ROUND_RADIUS, IDC_ROUND_DISTANCE, IDC_ROUND_PERCENT};
        for (int method = 0; method < 3; ++method) {
            // Relies on the three method buttons having consecutive ids, in the same order as the
            // edits above.
            Click(&d, IDC_ROUND_METHOD + method);
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(Enabled(d, edits[i]), i == method) << method;
            const std::vector<DcCall> calls = PaintCalls(d);
            EXPECT_EQ(Named(calls, "Arc").size() >= 1, true);
            SavePicture(d, "roundangle_" + std::to_string(method));
        }
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Method 2 was clicked last, so it is the one that is stored and read back by a new dialog.
    EXPECT_EQ(CDlgRoundAngle().m_nMethod, 2);
}

TEST_F(ToolDialogTest, TransformButtonsShowTheirPictures) {
    CDlgTrans2D dlg;
    OnNextModal(IDD_DLGTRANS2D, [&](CDialog& d) {
        // One button is chosen first, so the loop paints a chosen button as well as others that
        // are not.
        Click(&d, IDC_TRANS_SKEWX);
        for (int id : {IDC_TRANS_ROTATE, IDC_TRANS_SKEWX, IDC_TRANS_SKEWY}) {
            const std::vector<DcCall> blits = Named(ButtonCalls(d, id), "BitBlt");
            ASSERT_EQ(blits.size(), 1u) << id;
            // BitBlt's arguments start with x, y, width and height, so this is the width copied.
            EXPECT_EQ(blits[0].args[2], 48);
            SaveButton(d, id, "trans2d_" + std::to_string(id));
        }
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Skewing along X is kind 1.
    EXPECT_EQ(dlg.m_nKind, 1);
}

TEST_F(ToolDialogTest, RingAndRaySketches) {
    CDlgRingSplit ring;
    OnNextModal(IDD_DLGRINGSPLIT, [](CDialog& d) {
        // A ring needs an outer and an inner circle, while the ray sketch below must have exactly
        // one.
        EXPECT_GE(Named(PaintCalls(d), "Ellipse").size(), 2u);
        SavePicture(d, "ringsplit");
        Click(&d, IDCANCEL);
    });
    ring.DoModal();
    CDlgRaySplit ray;
    OnNextModal(IDD_DLGRAYSPLIT, [](CDialog& d) {
        const std::vector<DcCall> calls = PaintCalls(d);
        EXPECT_EQ(Named(calls, "Ellipse").size(), 1u);
        SavePicture(d, "raysplit");
        Click(&d, IDCANCEL);
    });
    ray.DoModal();
}

// ---- print

TEST_F(ToolDialogTest, PrintSheetsFollowTheScaleAndThePage) {
    // Each direction is rounded up to whole pages and the two counts are multiplied. 300 x 200 on
    // pages of 200 x 100 takes 2 across and 2 down, so 4. Fitting 400 x 100 takes the smaller of
    // 200 / 400 and 100 / 100, so 50 percent and one sheet.
    const struct {
        double drawW, drawH, pageW, pageH;
        bool fit;
        double scale;
        int sheets;
    } cases[] = {
        {300, 200, 200, 100, false, 100, 4},
        {200, 200, 200, 100, false, 100, 2},
        {400, 100, 200, 100, true, 50, 1},
        {0, 200, 200, 100, true, 100, 0},  // a drawing of no width: fitting leaves the scale
        {300, 200, 0, 0, false, 100, 0},   // a page of no size: no sheets
    };
    for (const auto& c : cases) {
        CDlgPrintPara dlg; // each run starts at 100 percent, not fitted
        dlg.m_fScale = 100;
        dlg.m_bFit = 0;
        dlg.m_rcDraw = CDRect(0, 0, c.drawW, c.drawH);
        dlg.m_rcPage = CDRect(0, 0, c.pageW, c.pageH);
        OnNextModal(IDD_DLGPRINTPARA, [&](CDialog& d) {
            if (c.fit)
                Click(&d, IDC_PRINT_FIT);
            EXPECT_DOUBLE_EQ(Number(d, IDC_PRINT_SCALE), c.scale);
            EXPECT_EQ((int)Number(d, IDC_PRINT_SHEETS), c.sheets);
            // The output width is the drawing's width at the scale shown: 400 x 50 / 100 = 200 in
            // the fitted case.
            EXPECT_NEAR(Number(d, IDC_PRINT_OUTWIDTH), c.drawW * c.scale / 100, 1e-3);
            // The page width is only displayed; the user cannot type into it.
            EXPECT_TRUE(static_cast<CEdit*>(d.GetDlgItem(IDC_PRINT_PAGEWIDTH))->GetStyle() & ES_READONLY);
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_nSheets, c.sheets) << c.drawW << " x " << c.drawH;
    }
    // 200 over 100 is exactly 2 pages and gets no extra one, while 200.5 already needs a third.
    EXPECT_EQ(flatcanvas::PrintSheets(200, 100), 2);
    EXPECT_EQ(flatcanvas::PrintSheets(200.5, 100), 3);
}

TEST_F(ToolDialogTest, PrintColourIsChosenAgain) {
    const COLORREF palette[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    CDlgPrintPara dlg;
    dlg.m_rcDraw = CDRect(0, 0, 100, 100);
    dlg.m_rcPage = CDRect(0, 0, 100, 100);
    dlg.m_nPaletteCount = 3;
    // The dialog is given a pointer to the colours, so the array must live until DoModal returns.
    dlg.m_pPalette = palette;
    OnNextModal(IDD_DLGPRINTPARA, [](CDialog& d) {
        EXPECT_FALSE(Enabled(d, IDC_PRINT_COLOR));
        Click(&d, IDC_PRINT_USECOLOR);
        EXPECT_TRUE(Enabled(d, IDC_PRINT_COLOR));
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_PRINT_COLOR))->GetCount(), 3);
        Select(&d, IDC_PRINT_COLOR, 2);
        Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nColor, 2);
    // The palette is handed over again, but neither the switch nor the colour is set here. Both
    // must come from the record the first dialog stored.
    CDlgPrintPara again;
    again.m_nPaletteCount = 3;
    again.m_pPalette = palette;
    OnNextModal(IDD_DLGPRINTPARA, [](CDialog& d) {
        // Enabled without a click, so the one-colour switch itself was stored as on.
        EXPECT_TRUE(Enabled(d, IDC_PRINT_COLOR));
        EXPECT_EQ(static_cast<CComboBox*>(d.GetDlgItem(IDC_PRINT_COLOR))->GetCurSel(), 2);
        Click(&d, IDCANCEL);
    });
    again.DoModal();
}

// A stored colour index the palette no longer has: the first colour, which printing then takes, is shown
// chosen, whether the one-colour switch was stored on or is set now.
TEST_F(ToolDialogTest, APrintColourThePaletteLacksShowsTheColourTaken) {
    const COLORREF palette[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    // Stored off, the colour is corrected when the switch is clicked; stored on, it must already
    // be right when the dialog opens.
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        CDlgPrintPara dlg;
        dlg.m_rcDraw = CDRect(0, 0, 100, 100);
        dlg.m_rcPage = CDRect(0, 0, 100, 100);
        dlg.m_nPaletteCount = 3;
        dlg.m_pPalette = palette;
        // Valid indexes for three colours are 0 to 2. The value is set after construction, so it
        // replaces whatever the constructor read.
        dlg.m_nColor = 5;
        dlg.m_bUseColor = stored;
        OnNextModal(IDD_DLGPRINTPARA, [&](CDialog& d) {
            auto* colors = static_cast<CComboBox*>(d.GetDlgItem(IDC_PRINT_COLOR));
            if (!stored) {
                // -1 is the combo box's answer for no selection: while the switch is off, index 5
                // is not replaced by another colour.
                EXPECT_EQ(colors->GetCurSel(), -1);
                Click(&d, IDC_PRINT_USECOLOR);
            }
            EXPECT_EQ(colors->GetCurSel(), 0);
            Click(&d, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // OK writes the colour shown back to the member, so the 5 is gone and the caller gets an
        // index the palette has.
        EXPECT_EQ(dlg.m_nColor, 0);
    }
}

} // namespace
