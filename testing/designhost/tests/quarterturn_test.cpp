// Quarter turns of a drawing: a label turned 90, 180 or 270 degrees (either way) in the transform
// dialog, or mirrored, keeps its width and height, so that the page is filled with as many copies of it
// as the typed sizes give.
#include "dlgeditcmd.h"
#include "dlgsplittrans.h"
#include "editcmdfixture.h"
#include "moredlgids.h"
#include "trans2doperator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

class QuarterTurnTest : public EditCommandTest {
protected:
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
    // A w x h label with its left-top corner at (x, y), typed in millimetres, alone on the page and
    // selected.
    void Label(const char* x, const char* y, const char* w, const char* h) {
        Set().RemoveAll();
        doc->m_UndoRedo.RemoveAll();
        const double x0 = std::strtod(x, nullptr), y0 = std::strtod(y, nullptr);
        const double x1 = x0 + std::strtod(w, nullptr), y1 = y0 + std::strtod(h, nullptr);
        Select({AddPolyline(
            {CDPoint(x0, y0), CDPoint(x1, y0), CDPoint(x1, y1), CDPoint(x0, y1), CDPoint(x0, y0)})});
    }
    // The transform dialog's rotation by the typed angle about the selection's centre.
    void Turn(const char* degrees) {
        CTrans2DOperator tool(view, 0, -1);
        OnNextModal(IDD_DLGTRANS2D, [&](CDialog& d) {
            Click(&d, IDC_TRANS_ROTATE);
            Type(&d, IDC_TRANS_ANGLE, degrees);
            Click(&d, IDOK);
        });
        tool.SetParas();
    }
    // The transform dialog opened again: the angle it shows (it remembers the last one taken), then OK.
    std::string Reopen() {
        CTrans2DOperator tool(view, 0, -1);
        CString shown;
        OnNextModal(IDD_DLGTRANS2D, [&](CDialog& d) {
            d.GetDlgItemText(IDC_TRANS_ANGLE, shown);
            Click(&d, IDOK);
        });
        tool.SetParas();
        return std::string((const char*)shown);
    }
    // Fill across the 300 mm page with 0.1 mm gaps: the count the dialog proposes, and the copies made.
    long long FillAcross() {
        doc->m_PageSet.fSize[0] = 300;
        doc->m_PageSet.fSize[1] = 200;
        long long proposed = -1;
        OnNextModal(IDD_DLGMULTICOPY, [&](CDialog& d) {
            Type(&d, IDC_MULTICOPY_GAPX, "0.1");
            Type(&d, IDC_MULTICOPY_COUNTY, "1");
            Click(&d, IDC_MULTICOPY_CHOICE);
            Click(&d, IDC_MULTICOPY_FILLX);
            proposed = (long long)d.GetDlgItemInt(IDC_MULTICOPY_COUNTX);
            Click(&d, IDOK);
        });
        view->OnEditMulticopy();
        EXPECT_EQ((long long)Ids().size(), proposed);
        return proposed;
    }
};

// A 20 x 59.92 label turned 90 degrees was 59.9200000359 wide (a 59.92 x 20 one turned 180: 59.9200000718;
// 20 x 29.91 turned 270: 29.9100001077), since the turn took cos and sin of the rounded quarter; the
// page then took 4 copies where 5 fill it (9 where 10). Negative turns, turns a whole turn on, and turns
// typed a hair off a quarter within the rule's tolerance are the same quarter turns.
TEST_F(QuarterTurnTest, ATurnedLabelKeepsItsSizeAndFillsThePageAsTyped) {
    const struct Case {
        const char* w;
        const char* h;
        const char* degrees;
        double width, height;
        long long copies;
    } cases[] = {
        {"20", "59.92", "90", 59.92, 20, 5},      {"59.92", "20", "180", 59.92, 20, 5},
        {"20", "29.91", "270", 29.91, 20, 10},    {"20", "59.92", "-90", 59.92, 20, 5},
        {"59.92", "20", "-180", 59.92, 20, 5},    {"20", "29.91", "-270", 29.91, 20, 10},
        {"20", "59.92", "450", 59.92, 20, 5},     {"59.92", "20", "360", 59.92, 20, 5},
        {"20", "59.92", "89.9999", 59.92, 20, 5}, {"20", "29.91", "-630", 29.91, 20, 10},
    };
    const char* const places[][2] = {{"0", "0"}, {"12.37", "40.05"}, {"140.45", "93.07"}};
    for (const Case& c : cases)
        for (const auto& at : places) {
            SCOPED_TRACE(std::string(c.w) + " x " + c.h + " at " + at[0] + ", " + at[1] + " turned " +
                         c.degrees);
            Label(at[0], at[1], c.w, c.h);
            Turn(c.degrees);
            const CDRect r = Drawn();
            EXPECT_NEAR(r.Width(), c.width, 1e-12);
            EXPECT_NEAR(r.Height(), c.height, 1e-12);
            EXPECT_EQ(FillAcross(), c.copies);
        }
}

// Mirrors in either axis kept the size before and still do.
TEST_F(QuarterTurnTest, MirroredLabelsFillThePageAsTyped) {
    for (const bool vertical : {true, false})
        for (const char* w : {"59.92", "29.91"}) {
            SCOPED_TRACE(std::string(w) + (vertical ? " mirrored top to bottom" : " mirrored left to right"));
            Label("140.45", "93.07", w, "20");
            if (vertical)
                view->OnTrans2DMirrorVert();
            else
                view->OnTrans2DMirrorHorz();
            EXPECT_NEAR(Drawn().Width(), std::strtod(w, nullptr), 1e-12);
            EXPECT_EQ(FillAcross(), std::string(w) == "59.92" ? 5 : 10);
        }
}

// A turn typed in the transform dialog is remembered: the dialog opens again showing it in hundredths
// from 0 to 360, a half away from zero on either side of zero, and OK turns the next label by it. A
// negative turn came back a hundredth off (-90 as 270.01, -0.1 as 359.91, -359.99 as 0.02) and turned
// the next 59.92 x 20 label to 59.9234930 x 20.0104676.
TEST_F(QuarterTurnTest, ARememberedTurnOpensAgainAsTypedAndTurnsTheNextLabelByIt) {
    const struct Case {
        const char* typed;
        const char* shown;
        bool quarter; // a quarter turn: the label keeps its size exactly
    } cases[] = {
        {"-90", "270", true},     {"-180", "180", true},    {"-270", "90", true},       {"-45", "315", false},
        {"-0.1", "359.9", false}, {"-359.99", "0.01", false}, {"-12.5", "347.5", false}, {"-720", "0", true},
        {"90", "90", true},       {"30", "30", false},      {"359.99", "359.99", false}, {"0.01", "0.01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("turned ") + c.typed);
        Label("140.45", "93.07", "59.92", "20");
        Turn(c.typed);
        const CDRect typed = Drawn();
        Label("140.45", "93.07", "59.92", "20");
        EXPECT_EQ(Reopen(), c.shown);
        const CDRect again = Drawn();
        // The same turn: a quarter turn exactly, any other within the float the dialog holds the angle in.
        const double within = c.quarter ? 1e-12 : 2e-5;
        EXPECT_NEAR(again.left, typed.left, within);
        EXPECT_NEAR(again.right, typed.right, within);
        EXPECT_NEAR(again.top, typed.top, within);
        EXPECT_NEAR(again.bottom, typed.bottom, within);
        if (c.quarter) {
            EXPECT_NEAR(again.Width(), std::string(c.shown) == "90" || std::string(c.shown) == "270" ? 20 : 59.92,
                        1e-12);
            EXPECT_NEAR(again.Height(), std::string(c.shown) == "90" || std::string(c.shown) == "270" ? 59.92 : 20,
                        1e-12);
        }
    }
    // Halves of a hundredth round away from zero on the typed decimal, on either side of zero.
    for (const auto& [typed, shown] : {std::pair{"-12.345", "347.65"}, std::pair{"12.345", "12.35"},
                                       std::pair{"-0.005", "359.99"}, std::pair{"0.005", "0.01"}}) {
        SCOPED_TRACE(typed);
        Label("140.45", "93.07", "59.92", "20");
        Turn(typed);
        EXPECT_EQ(Reopen(), shown);
    }
}

} // namespace
