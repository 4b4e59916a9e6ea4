// The path option pages with real paths of the path model: what each page moves between itself and a
// path, the enabling rules and spins on their controls, the lead pages' part of a laser mode record, the
// rotary page's saved record, and the run-time classes the sheets test.
#include "dlgpararecord.h"
#include "laserdrillpath.h"
#include "lasercutpath.h"
#include "laserimagepath.h"
#include "lasersweeppath.h"
#include "pagetestkit.h"
#include "pathoptionpages.h"
#include "unitedit.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using namespace winport::user;

// The block is a copy: changing it does nothing to the path until it goes back through
// SetParaBlock, and a copy taken earlier does not follow later writes. That is why the tests fetch
// it anew after each GetPathPara.
tagLASERCUTPARA Block(CLaserCutPath& path) {
    tagLASERCUTPARA b;
    path.GetParaBlock(b);
    return b;
}

// ---- page to path and back, without windows

struct MappingCase {
    // Shown through SCOPED_TRACE when an expectation inside the case fails, since all the cases
    // share one test.
    const char* name;
    std::function<void()> run;
};

// The method names read from the page's side: SetPathPara loads the page from the path, and
// GetPathPara writes the page's members into the path. No window is open here, so the members
// alone carry the values.
TEST_F(PageFolderTest, EveryPageMovesItsValuesBetweenItselfAndThePath) {
    // Each case captures nothing and builds its own paths and pages, so the cases can be
    // reordered, added or removed without affecting one another.
    const std::vector<MappingCase> cases = {
        {"precision slider 0 writes 0.1, 5 writes 0.000001",
         [] {
             CLaserCutPath path;
             CPageCutInsertDist page;
             // Slider position n stands for a tolerance of 10 to the power -(n + 1): position 0
             // gives 0.1 and position 5 gives 0.000001.
             page.m_nPrecision = 0;
             page.GetPathPara(&path);
             EXPECT_FLOAT_EQ(Block(path).fCurveTol, 0.1f);
             page.m_nPrecision = 5;
             page.GetPathPara(&path);
             EXPECT_FLOAT_EQ(Block(path).fCurveTol, 0.000001f);
         }},
        {"precision shown on the slider",
         [] {
             // The first four rows are exact powers of ten. The others must still land on the
             // slider: 0.5 is coarser than the coarsest step and goes to 0, 0 goes to the finest
             // position 5, and a negative value or a NaN goes to 0.
             const struct {
                 float precision;
                 int position;
             } rows[] = {{0.1f, 0}, {0.01f, 1}, {0.001f, 2}, {0.000001f, 5},
                         {0.5f, 0}, {0.0f, 5},  {-0.01f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
             for (const auto& row : rows) {
                 CLaserCutPath path;
                 tagLASERCUTPARA b = Block(path);
                 b.fCurveTol = row.precision;
                 path.SetParaBlock(b);
                 CPageCutInsertDist page;
                 page.SetPathPara(&path);
                 EXPECT_EQ(page.m_nPrecision, row.position) << row.precision;
             }
         }},
        {"closing overlap keeps its sign; the check off writes 0",
         [] {
             CLaserCutPath path;
             tagLASERCUTPARA b = Block(path);
             // The path has no separate flag for the overlap: one signed float holds both. A value
             // other than 0 loads as a ticked check with that distance, so -0.3 must count as "on"
             // just as a positive overlap does.
             b.fCloseComp = -0.3f;
             b.nSmoothMode = 2;
             b.fSmoothValue = 0.05f;
             path.SetParaBlock(b);
             CPageCutInsertDist page;
             page.SetPathPara(&path);
             EXPECT_EQ(page.m_bInsert, 1);
             EXPECT_FLOAT_EQ(page.m_fInsertDist, -0.3f);
             EXPECT_EQ(page.m_nCornerMode, 2);
             EXPECT_FLOAT_EQ(page.m_fCornerValue, 0.05f);
             page.GetPathPara(&path);
             EXPECT_FLOAT_EQ(Block(path).fCloseComp, -0.3f);
             // Only the check is cleared; m_fInsertDist is left as it was. The path must still
             // receive 0, because on the next load that 0 is what tells the page to show the check
             // off.
             page.m_bInsert = 0;
             page.GetPathPara(&path);
             EXPECT_FLOAT_EQ(Block(path).fCloseComp, 0.0f);
             page.SetPathPara(&path);
             EXPECT_EQ(page.m_bInsert, 0);
         }},
        {"cut position page round trip, other fields untouched",
         [] {
             CLaserCutPath path;
             tagLASERCUTPARA before = Block(path);
             // Speed and entry style are not among the values this page moves. They get
             // recognisable values here so that the checks below notice if GetPathPara writes a
             // whole new block instead of changing its own fields in the path's existing one.
             before.fSpeed = 77;
             before.nEntryStyle = 1;
             path.SetParaBlock(before);
             CPageCutPos page;
             page.m_nCutSide = 1;
             page.m_bOffset = 1;
             page.m_fOffsetDist = 0.2f;
             page.m_bLeadOption = 1;
             page.m_bDirection = 1;
             page.m_bStamp = 1;
             page.m_fStampFirst = 3;
             page.m_fStampSecond = 1.5f;
             page.m_nStampPercent = 40;
             page.m_bRounding = 1;
             page.m_fRoundRadius = 0.7f;
             page.m_bCornerLoop = 1;
             page.m_fLoopLength = 2.5f;
             page.m_fLoopAngle = 120;
             page.m_bOutputChoice = 1;
             page.GetPathPara(&path);
             const tagLASERCUTPARA b = Block(path);
             // The page and the block use different names for the same value: the stamp's first
             // and second lengths are the dash and the gap, the corner loop is the trail with its
             // swivel angle, m_bLeadOption is bStartAtCorner and m_bOutputChoice is nHeaderOption.
             // A change to either side has to keep these pairs.
             EXPECT_EQ(b.nCutPos, 1);
             EXPECT_EQ(b.bCompensate, 1);
             EXPECT_FLOAT_EQ(b.fCompDist, 0.2f);
             EXPECT_EQ(b.bStartAtCorner, 1);
             EXPECT_EQ(b.nDirection, 1);
             EXPECT_EQ(b.bDashCut, 1);
             EXPECT_FLOAT_EQ(b.fDashLength, 3);
             EXPECT_FLOAT_EQ(b.fGapLength, 1.5f);
             EXPECT_EQ(b.nGapPower, 40);
             EXPECT_EQ(b.bCornerRound, 1);
             EXPECT_FLOAT_EQ(b.fCornerRadius, 0.7f);
             EXPECT_EQ(b.bTrailOffset, 1);
             EXPECT_FLOAT_EQ(b.fTrailLength, 2.5f);
             EXPECT_FLOAT_EQ(b.fSwivelAngle, 120);
             EXPECT_EQ(b.nHeaderOption, 1);
             EXPECT_FLOAT_EQ(b.fSpeed, 77);
             EXPECT_EQ(b.nEntryStyle, 1);
             // A second page is loaded, not the one that wrote, so the values can only have come
             // through the path.
             CPageCutPos back;
             back.SetPathPara(&path);
             EXPECT_EQ(back.m_nCutSide, 1);
             EXPECT_FLOAT_EQ(back.m_fLoopLength, 2.5f);
             EXPECT_EQ(back.m_nStampPercent, 40);
         }},
        {"lead pages",
         [] {
             CLaserCutPath path;
             CPageEntryStyle entry;
             entry.m_nStyle = 2;
             entry.m_fAngle = 30;
             entry.m_fLength = 1.5f;
             CPageExitStyle exit;
             exit.m_nStyle = 1;
             exit.m_fAngle = 45;
             exit.m_fLength = 0.5f;
             // Both pages write to the same path before anything is checked. The exit page must
             // therefore keep the entry fields written just before it, and the two sets of numbers
             // differ so that a mix-up between them would show.
             entry.GetPathPara(&path);
             exit.GetPathPara(&path);
             const tagLASERCUTPARA b = Block(path);
             EXPECT_EQ(b.nEntryStyle, 2);
             EXPECT_FLOAT_EQ(b.fEntryAngle, 30);
             EXPECT_FLOAT_EQ(b.fEntryLength, 1.5f);
             EXPECT_EQ(b.nExitStyle, 1);
             EXPECT_FLOAT_EQ(b.fExitAngle, 45);
             EXPECT_FLOAT_EQ(b.fExitLength, 0.5f);
             CPageExitStyle back;
             back.SetPathPara(&path);
             EXPECT_EQ(back.m_nStyle, 1);
             EXPECT_FLOAT_EQ(back.m_fLength, 0.5f);
         }},
        {"spacings of 0 are written as 0.1, 0.1 and 0.04",
         [] {
             CLaserDrillLinePath line;
             CPageLinrDrillStyle linePage;
             // A spacing of 0 would put no distance between neighbouring holes, so the page writes
             // 0.1 in its place. The other members pass through as they are: the line flag to
             // m_nMode, the second check to OnTheFly and its value to BurstTime.
             linePage.m_fSpacing = 0;
             linePage.m_nLineFlag = 0;
             linePage.m_bSecond = 1;
             linePage.m_fSecondValue = 0.3f;
             linePage.GetPathPara(&line);
             EXPECT_FLOAT_EQ(line.m_fSpacing, 0.1f);
             EXPECT_EQ(line.m_nMode, 0);
             EXPECT_EQ(line.OnTheFly(), 1);
             EXPECT_FLOAT_EQ(line.BurstTime(), 0.3f);

             CLaserDrillRegionPath region;
             CPageRegionDrillStyle regionPage;
             regionPage.m_fColSpacing = 0;
             // A negative spacing is treated like 0: -1 is also written as 0.1. Each direction
             // gets its floor on its own.
             regionPage.m_fRowSpacing = -1;
             regionPage.m_bRegion1 = 1;
             regionPage.m_bRegion2 = 0;
             regionPage.GetPathPara(&region);
             EXPECT_FLOAT_EQ(region.m_fSpacingX, 0.1f);
             EXPECT_FLOAT_EQ(region.m_fSpacingY, 0.1f);
             EXPECT_EQ(region.m_bInset, 1);

             CLaserSweepPath sweep;
             CPageSweepSet sweepPage;
             // The sweep's line spacing has its own, finer replacement value, 0.04, where the
             // drill pages use 0.1.
             sweepPage.m_fLineSpace = 0;
             sweepPage.m_nDirection = 1;
             sweepPage.m_bSweepFlag = 1;
             sweepPage.GetPathPara(&sweep);
             EXPECT_FLOAT_EQ(sweep.m_fLineSpace, 0.04f);
             EXPECT_EQ(sweep.m_nLineMode, 1);
             EXPECT_EQ(sweep.m_nSweepOption, 1);

             // The same floors on the way in.
             sweep.m_fLineSpace = 0;
             // The 0 was put straight into the path, past the page that would have raised it, so
             // loading has to apply the replacement itself. Only the page's member is checked; the
             // path is not written here.
             sweepPage.SetPathPara(&sweep);
             EXPECT_FLOAT_EQ(sweepPage.m_fLineSpace, 0.04f);
             line.m_fSpacing = 0;
             linePage.SetPathPara(&line);
             EXPECT_FLOAT_EQ(linePage.m_fSpacing, 0.1f);
         }},
        {"sweep compensation",
         [] {
             CLaserSweepPath sweep;
             CPageSweepCommpensive page;
             // Three different numbers, so that swapped fields would show: the length goes to the
             // backlash, time 1 to the lag and time 2 to the lead.
             page.m_fLength = 0.2f;
             page.m_fTime1 = 0.3f;
             page.m_fTime2 = 0.4f;
             page.GetPathPara(&sweep);
             EXPECT_FLOAT_EQ(sweep.m_fBacklash, 0.2f);
             EXPECT_FLOAT_EQ(sweep.m_fLagTime, 0.3f);
             EXPECT_FLOAT_EQ(sweep.m_fLeadTime, 0.4f);
         }},
        {"image mode 3 loads as radio 2 with the second entry; radio 0 writes 0",
         [] {
             CLaserImagePath image;
             // The path keeps one mode number where the page has a radio and a list. Mode 3 is
             // radio 2 with list entry 1, and writing the page back must join the two into 3
             // again.
             image.m_nImageMode = 3;
             image.m_nImageOptA = 7;
             CPageLaserIamge2BW page;
             page.SetPathPara(&image);
             EXPECT_EQ(page.m_nMode, 2);
             EXPECT_EQ(page.m_nDither, 1);
             EXPECT_EQ(page.m_nLevel, 7);
             page.GetPathPara(&image);
             EXPECT_EQ(image.m_nImageMode, 3);
             // The list member is still 1 at this point. Radio 0 must write plain 0, so the list
             // entry counts for nothing there.
             page.m_nMode = 0;
             page.GetPathPara(&image);
             EXPECT_EQ(image.m_nImageMode, 0);
             page.m_nMode = 1;
             // One level on the page feeds two fields of the path: 9 must arrive in both
             // m_nImageOptA and m_nImageOptB.
             page.m_nLevel = 9;
             page.m_bSmooth = 1;
             page.GetPathPara(&image);
             EXPECT_EQ(image.m_nImageMode, 1);
             EXPECT_EQ(image.m_nImageOptA, 9);
             EXPECT_EQ(image.m_nImageOptB, 9);
             EXPECT_EQ(image.m_nStretchOption, 1);
             image.m_nImageMode = 1;
             // The page still holds list entry 1 from mode 3. Loading mode 1 has to put it back to
             // 0, or the old entry would stay behind.
             page.SetPathPara(&image);
             EXPECT_EQ(page.m_nMode, 1);
             EXPECT_EQ(page.m_nDither, 0);
         }},
        {"image border",
         [] {
             CLaserImagePath image;
             CPageImageAddBorder page;
             page.m_bBorder = 1;
             page.m_fBorderWidth = 3;
             page.m_nBorderChoice = 1;
             page.GetPathPara(&image);
             EXPECT_EQ(image.m_bBorder, 1);
             EXPECT_EQ(image.m_nBorderValue, 3);
             EXPECT_EQ(image.m_nBorderOption, 1);
         }},
        {"the rotary page always writes cut side 3",
         [] {
             CLaserCutPath path;
             CPageRoateCut page;
             // The side is fixed by the page and is not taken from the path, so loading and
             // writing back still gives ROTATE_CUT_SIDE.
             page.SetPathPara(&path);
             page.GetPathPara(&path);
             EXPECT_EQ(Block(path).nCutPos, ROTATE_CUT_SIDE);
             // This page is never loaded from a path or opened in a sheet, so what it writes are
             // its constructor's own values, among them speed 100 and loop angle 135.
             CPageRoateCut fresh;
             fresh.GetPathPara(&path);
             const tagLASERCUTPARA b = Block(path);
             EXPECT_FLOAT_EQ(b.fSpeed, 100);
             EXPECT_FLOAT_EQ(b.fCornerRadius, 4.1f);
             EXPECT_FLOAT_EQ(b.fSwivelAngle, 135);
             EXPECT_FLOAT_EQ(b.fTrailLength, 4.1f);
             EXPECT_FLOAT_EQ(b.fGapLength, 0);
         }},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

// ---- on their controls

TEST_F(PageFolderTest, CutSideTwoClearsAndDisablesTheOffset) {
    // Side 0 with the offset ticked is the state where both offset controls are live, which gives
    // the clicks below something to switch off.
    CPageCutPos page;
    page.m_nCutSide = 0;
    page.m_bOffset = 1;
    page.m_fOffsetDist = 0.25f;
    // The lambda runs while the sheet is open, and RunSheet returns the id the sheet ended with.
    // The members checked afterwards are filled by OK, so any other result makes those checks
    // pointless; hence the ASSERT.
    ASSERT_EQ(RunSheet({&page},
                       [&](CPropertySheet& s) {
                           EXPECT_TRUE(Enabled(page, IDC_CUTPOS_OFFSET));
                           EXPECT_TRUE(Enabled(page, IDC_CUTPOS_OFFSETDIST));
                           EXPECT_DOUBLE_EQ(Number(page, IDC_CUTPOS_OFFSETDIST), 0.25);
                           // The side radios have consecutive ids, so the base id plus n is side
                           // n. Side 2 must both clear the check and disable it; disabling alone
                           // would leave a ticked offset to be stored.
                           Click(&page, IDC_CUTPOS_SIDE + 2);
                           EXPECT_EQ(page.IsDlgButtonChecked(IDC_CUTPOS_OFFSET), (UINT)BST_UNCHECKED);
                           EXPECT_FALSE(Enabled(page, IDC_CUTPOS_OFFSET));
                           EXPECT_FALSE(Enabled(page, IDC_CUTPOS_OFFSETDIST));
                           // Going back to side 1 frees the check but does not tick it again. The
                           // distance edit follows the check as well as the side, so it stays
                           // disabled until the user ticks the offset.
                           Click(&page, IDC_CUTPOS_SIDE + 1);
                           EXPECT_EQ(page.IsDlgButtonChecked(IDC_CUTPOS_OFFSET), (UINT)BST_UNCHECKED);
                           EXPECT_TRUE(Enabled(page, IDC_CUTPOS_OFFSET));
                           EXPECT_FALSE(Enabled(page, IDC_CUTPOS_OFFSETDIST));
                           Click(&page, IDC_CUTPOS_OFFSET);
                           EXPECT_TRUE(Enabled(page, IDC_CUTPOS_OFFSETDIST));
                           // The stamp percentage's spin changes nothing.
                           Type(&page, IDC_CUTPOS_STAMPPERCENT, "30");
                           Spin(page, IDC_CUTPOS_STAMPSPIN, 1);
                           Click(&s, IDOK);
                       }),
              IDOK);
    EXPECT_EQ(page.m_nCutSide, 1);
    EXPECT_EQ(page.m_bOffset, 1);
    EXPECT_EQ(page.m_nStampPercent, 30);

    // A page given side 2 opens with the offset cleared.
    CPageCutPos onContour;
    // The side is not set here: the case relies on a new page starting at side 2. The ticked
    // offset contradicts that side, and opening the page must resolve it, so that OK with no other
    // click stores 0.
    onContour.m_bOffset = 1;
    RunSheet({&onContour}, [&](CPropertySheet& s) {
        EXPECT_FALSE(Enabled(onContour, IDC_CUTPOS_OFFSET));
        Click(&s, IDOK);
    });
    EXPECT_EQ(onContour.m_bOffset, 0);
}

TEST_F(PageFolderTest, InsertPageShowsTheSliderAndTheSignedOverlap) {
    CLaserCutPath path;
    tagLASERCUTPARA b = Block(path);
    b.fCurveTol = 0.001f;
    b.fCloseComp = -0.5f;
    path.SetParaBlock(b);
    CPageCutInsertDist page;
    page.SetPathPara(&path);
    ASSERT_EQ(RunSheet({&page},
                       [&](CPropertySheet& s) {
                           auto* slider = static_cast<CSliderCtrl*>(page.GetDlgItem(IDC_PRECISION_SLIDER));
                           // The tolerance 0.001 is 10 to the power -3, which is position 2.
                           EXPECT_EQ(slider->GetPos(), 2);
                           EXPECT_EQ(slider->GetRangeMax(), PRECISION_SLIDER_MAX);
                           EXPECT_EQ(slider->GetPageSize(), 1);
                           EXPECT_EQ(page.IsDlgButtonChecked(IDC_INSERT_CHECK), (UINT)BST_CHECKED);
                           EXPECT_DOUBLE_EQ(Number(page, IDC_INSERT_DIST), -0.5);
                           EXPECT_FALSE(Enabled(page, IDC_CORNER_VALUE));
                           // The corner value's edit is disabled as the page opens and is enabled
                           // by choosing mode 1.
                           Click(&page, IDC_CORNER_MODE + 1);
                           EXPECT_TRUE(Enabled(page, IDC_CORNER_VALUE));
                           // The check was loaded as ticked, so this click clears it. The overlap
                           // is then written as 0, although the page was given -0.5.
                           Click(&page, IDC_INSERT_CHECK);
                           EXPECT_FALSE(Enabled(page, IDC_INSERT_DIST));
                           // Position 4 is 10 to the power -5, the 0.00001 expected in the path
                           // below.
                           MoveSlider(slider->m_hWnd, 4);
                           Click(&s, IDOK);
                       }),
              IDOK);
    // OK filled only the page's members. The path changes with this call, made after the sheet has
    // closed.
    page.GetPathPara(&path);
    b = Block(path);
    EXPECT_FLOAT_EQ(b.fCloseComp, 0);
    EXPECT_FLOAT_EQ(b.fCurveTol, 0.00001f);
    EXPECT_EQ(b.nSmoothMode, 1);
}

// The overlap (overcut) and the corner value hold the reach of the paths' lengths, signed, where they are
// used: a value past it typed is refused at the field with the range message and the sheet stays open;
// an unused field is not asked.
TEST_F(PageFolderTest, InsertPageHoldsTheOverlapAndTheCornerValueWithinTheirReach) {
    const struct {
        // Whether the path is given an overlap, which decides if the check loads as ticked. The
        // rows for the corner value tick it too, with a valid 0.5, so the typed number is the only
        // one that can be refused.
        bool insert;
        int cornerMode, edit;
        const char* typed;
        // Whether OK accepts the typed number. The limit itself is included: 10000 and -10000
        // pass, while 10001 and -10001 are refused.
        bool taken;
    } cases[] = {
        {true, 0, IDC_INSERT_DIST, "10000", true},  {true, 0, IDC_INSERT_DIST, "-10000", true},
        {true, 0, IDC_INSERT_DIST, "10001", false}, {true, 0, IDC_INSERT_DIST, "1e30", false},
        {true, 0, IDC_INSERT_DIST, "-1e12", false}, {true, 1, IDC_CORNER_VALUE, "1e30", false},
        {true, 1, IDC_CORNER_VALUE, "0.5", true},   {true, 1, IDC_CORNER_VALUE, "-10001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.edit) + " " + c.typed);
        CLaserCutPath path;
        tagLASERCUTPARA b = Block(path);
        // Any overlap other than 0 loads the check as ticked, and that makes the distance a field
        // in use, which OK validates.
        b.fCloseComp = c.insert ? 0.5f : 0;
        b.nSmoothMode = c.cornerMode;
        path.SetParaBlock(b);
        CPageCutInsertDist page;
        page.SetPathPara(&path);
        const INT_PTR result = RunSheet({&page}, [&](CPropertySheet& s) {
            Type(&page, c.edit, c.typed);
            // Emptied just before OK, so that the count below covers only what OK brings up.
            ClearMessageBoxes();
            Click(&s, IDOK);
            if (c.taken) {
                EXPECT_TRUE(MessageBoxes().empty());
                // An accepted OK has ended the sheet, so there is nothing left to cancel.
                return;
            }
            const auto shown = MessageBoxes();
            // Exactly one message for one bad field. The ASSERT also guards the index on the next
            // line.
            ASSERT_EQ(shown.size(), 1u);
            // Searching backwards from position 0 can match only at the start, so this tests for a
            // prefix and leaves the rest of the wording free.
            EXPECT_EQ(shown[0].text.rfind("Please enter a", 0), 0u) << shown[0].text;
            EXPECT_FALSE(s.HasEnded());
            // The refused OK left the sheet running. It has to be cancelled for RunSheet to
            // return, which is why a refused row expects IDCANCEL.
            Click(&s, IDCANCEL);
        });
        EXPECT_EQ(result, c.taken ? IDOK : IDCANCEL);
    }
}

TEST_F(PageFolderTest, SpinsStepAndHoldTheirLimits) {
    CPageEntryStyle entry;
    CPageSweepCommpensive comp;
    CPageLaserIamge2BW image;
    CPageMachineSweepSet machine;
    // A property page gets its window when it is first activated, so each page after the first is
    // made active before its controls are touched.
    RunSheet({&entry, &comp, &image, &machine}, [&](CPropertySheet& s) {
        // Lead angle: steps of 1, no limits; its edit only for style 2.
        EXPECT_FALSE(Enabled(entry, IDC_ENTRY_ANGLE));
        EXPECT_FALSE(Enabled(entry, IDC_ENTRY_LENGTH));
        // The style opens the fields step by step: style 0 has neither, style 1 only the length,
        // and style 2 the angle as well.
        Click(&entry, IDC_ENTRY_STYLE + 1);
        EXPECT_FALSE(Enabled(entry, IDC_ENTRY_ANGLE));
        EXPECT_TRUE(Enabled(entry, IDC_ENTRY_LENGTH));
        Click(&entry, IDC_ENTRY_STYLE + 2);
        EXPECT_TRUE(Enabled(entry, IDC_ENTRY_ANGLE));
        Spin(entry, IDC_ENTRY_ANGLESPIN, -1);
        EXPECT_DOUBLE_EQ(Number(entry, IDC_ENTRY_ANGLE), -1);

        s.SetActivePage(&comp);
        // The time steps by 0.01 and stops at 0: 0.015 goes to 0.005, and the next step, which
        // would give -0.005, is held at exactly 0. The first result passes through decimal
        // rounding, so it is compared with a tolerance.
        Type(&comp, IDC_COMP_TIME1, "0.015");
        Spin(comp, IDC_COMP_TIME1SPIN, -1);
        EXPECT_NEAR(Number(comp, IDC_COMP_TIME1), 0.005, 1e-6);
        Spin(comp, IDC_COMP_TIME1SPIN, -1);
        EXPECT_DOUBLE_EQ(Number(comp, IDC_COMP_TIME1), 0);
        Spin(comp, IDC_COMP_TIME2SPIN, 1);
        EXPECT_NEAR(Number(comp, IDC_COMP_TIME2), 0.01, 1e-6);

        s.SetActivePage(&image);
        EXPECT_FALSE(Enabled(image, IDC_IMAGE_DITHER));
        // The list is closed at first and opens with radio 2, the one radio whose mode depends on
        // the list entry.
        Click(&image, IDC_IMAGE_MODE + 2);
        EXPECT_TRUE(Enabled(image, IDC_IMAGE_DITHER));
        auto* combo = static_cast<CComboBox*>(image.GetDlgItem(IDC_IMAGE_DITHER));
        ASSERT_EQ(combo->GetCount(), 2);
        CString second;
        combo->GetLBText(1, second);
        EXPECT_EQ(second, CString("Ordered dither"));
        // Entry 1 under radio 2 is what makes the path's mode 3 at the end of the test.
        Select(&image, IDC_IMAGE_DITHER, 1);
        Spin(image, IDC_IMAGE_LEVELSPIN, -1);
        EXPECT_EQ(image.GetDlgItemInt(IDC_IMAGE_LEVEL), 1u); // below 0 becomes 1

        s.SetActivePage(&machine);
        // A step of 1 that would pass a limit ends on the limit; it is not dropped. 359.5 would
        // become 360.5 and is held at 360, and 0.5 would become -0.5 and is held at 0.
        Type(&machine, IDC_SWEEP_ANGLE, "359.5");
        Spin(machine, IDC_SWEEP_ANGLESPIN, 1);
        EXPECT_DOUBLE_EQ(Number(machine, IDC_SWEEP_ANGLE), 360);
        Type(&machine, IDC_SWEEP_ANGLE, "0.5");
        Spin(machine, IDC_SWEEP_ANGLESPIN, -1);
        EXPECT_DOUBLE_EQ(Number(machine, IDC_SWEEP_ANGLE), 0);
        Click(&s, IDOK);
    });
    EXPECT_EQ(entry.m_nStyle, 2);
    EXPECT_FLOAT_EQ(entry.m_fAngle, -1);
    EXPECT_EQ(image.m_nMode, 2);
    EXPECT_EQ(image.m_nDither, 1);
    CLaserImagePath path;
    image.GetPathPara(&path);
    EXPECT_EQ(path.m_nImageMode, 3);
}

TEST_F(PageFolderTest, LeadPagesReadAndWriteBytes96To143OfAModeRecord) {
    tagLASERMODEINFO mode;
    // Filled with a pattern first, so that whatever the test does not set is known and not 0.
    memset(&mode, 0xEE, sizeof mode);
    mode.nLeadInStyle = 2;
    mode.dLeadInLength = 1.25;
    mode.dLeadInAngle = 30;
    mode.nLeadOutStyle = 1;
    mode.dLeadOutLength = 0.75;
    mode.dLeadOutAngle = 60;

    CPageEntryStyle entry;
    CPageExitStyle exit;
    // Without a window Get leaves the record alone; Set takes the values.
    tagLASERMODEINFO untouched = mode;
    untouched.nLeadInStyle = 0;
    entry.GetModeEntry(untouched);
    EXPECT_EQ(untouched.nLeadInStyle, 0);
    entry.SetModeEntry(mode);
    exit.SetModeExit(mode);
    EXPECT_EQ(entry.m_nStyle, 2);
    EXPECT_FLOAT_EQ(exit.m_fLength, 0.75f);

    tagLASERMODEINFO out;
    // Another pattern than the one in mode: the check at the end looks for 0x5A in the bytes the
    // pages must not write.
    memset(&out, 0x5A, sizeof out);
    RunSheet({&entry, &exit}, [&](CPropertySheet& s) {
        EXPECT_DOUBLE_EQ(Number(entry, IDC_ENTRY_LENGTH), 1.25);
        Type(&entry, IDC_ENTRY_ANGLE, "15");
        // The angle is typed while style 2 keeps its edit open, then style 1 closes it. The 15 is
        // still expected in the record, so the angle is read from its edit whether or not the
        // style uses it.
        Click(&entry, IDC_ENTRY_STYLE + 1);
        // The exit page needs its window before GetModeExit below can write anything, since
        // without one the record is left alone.
        s.SetActivePage(&exit);
        EXPECT_DOUBLE_EQ(Number(exit, IDC_EXIT_ANGLE), 60);
        Type(&exit, IDC_EXIT_LENGTH, "2");
        // The records are read while the sheet is still open, so they come from the controls as
        // they stand and need no OK; the sheet is in fact cancelled later.
        entry.GetModeEntry(out);
        exit.GetModeExit(out);
        // A record shown on an open page appears on its controls.
        tagLASERMODEINFO shown = mode;
        shown.nLeadOutStyle = 0;
        shown.dLeadOutLength = 4;
        // This comes after the reads, so out is not affected. Style 0 must also disable the length
        // edit, although the record carries a length of 4 that is still shown.
        exit.SetModeExit(shown);
        EXPECT_DOUBLE_EQ(Number(exit, IDC_EXIT_LENGTH), 4);
        EXPECT_FALSE(Enabled(exit, IDC_EXIT_LENGTH));
        Click(&s, IDCANCEL);
    });
    // Read by byte offset and not by field name, so that a change in the record's layout fails
    // here. Each lead takes 24 bytes: a 2-byte style, a gap up to the next multiple of 8, then
    // length and angle as doubles.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&out);
    int16_t style;
    double length, angle;
    memcpy(&style, bytes + 96, 2);
    memcpy(&length, bytes + 104, 8);
    memcpy(&angle, bytes + 112, 8);
    EXPECT_EQ(style, 1);
    EXPECT_DOUBLE_EQ(length, 1.25);
    EXPECT_DOUBLE_EQ(angle, 15);
    // The exit lead repeats the entry lead's layout 24 bytes further on; its angle, at 136, ends
    // with byte 143.
    memcpy(&style, bytes + 120, 2);
    memcpy(&length, bytes + 128, 8);
    memcpy(&angle, bytes + 136, 8);
    EXPECT_EQ(style, 1);
    EXPECT_DOUBLE_EQ(length, 2);
    EXPECT_DOUBLE_EQ(angle, 60);
    // Bytes outside the lead fields are left as they were.
    for (int i : {0, 95, 98, 103, 122, 127})
        EXPECT_EQ(bytes[i], 0x5A) << i;
}

TEST_F(PageFolderTest, RotaryPageShowsItsSavedRecordOverThePathsValues) {
    CLaserCutPath path;
    tagLASERCUTPARA b = Block(path);
    b.fSpeed = 20;
    b.fSwivelAngle = 90;
    path.SetParaBlock(b);

    // No saved record: the path's values.
    CPageRoateCut first;
    first.SetPathPara(&path);
    RunSheet({&first}, [&](CPropertySheet& s) {
        EXPECT_DOUBLE_EQ(Number(first, IDC_ROTATE_LOOPANGLE), 90);
        // Only two fields are typed. The speed of 20 expected in the record was never touched, so
        // it shows that OK saves the values taken from the path along with the typed ones.
        Type(&first, IDC_ROTATE_LOOPANGLE, "100");
        Type(&first, IDC_ROTATE_STAMPSECOND, "0.5");
        Click(&s, IDOK);
    });
    tagROTATECUTRECORD record{};
    ASSERT_TRUE(sharedui::ReadDlgParaRecord(ROTATE_CUT_RECORD_ID, &record, sizeof record));
    EXPECT_FLOAT_EQ(record.fSpeed, 20);
    EXPECT_FLOAT_EQ(record.fLoopAngle, 100);
    EXPECT_FLOAT_EQ(record.fStampSecond, 0.5f);

    // The saved record replaces what the page was given.
    CPageRoateCut second;
    // The first page never wrote to the path, which therefore still holds an angle of 90. The 100
    // shown below can only come from the saved record.
    second.SetPathPara(&path);
    RunSheet({&second}, [&](CPropertySheet& s) {
        EXPECT_DOUBLE_EQ(Number(second, IDC_ROTATE_LOOPANGLE), 100);
        Click(&s, IDCANCEL);
    });
    // The sheet was cancelled, yet the page writes 100: the record replaced the page's members
    // when the page opened, not when it was confirmed.
    second.GetPathPara(&path);
    b = Block(path);
    EXPECT_FLOAT_EQ(b.fSwivelAngle, 100);
    EXPECT_FLOAT_EQ(b.fGapLength, 0.5f);
    EXPECT_EQ(b.nCutPos, ROTATE_CUT_SIDE);
}

TEST_F(PageFolderTest, OwnerFilledRouterPagesShowAndReturnTheirMembers) {
    // These two pages are filled by setting their members directly and are read the same way after
    // OK; no path takes part.
    CPage25CutPos cut;
    cut.m_nPrecision = 3;
    CPageMachineSweepSet sweep;
    sweep.m_fLineSpace = 0.2f;
    RunSheet({&cut, &sweep}, [&](CPropertySheet& s) {
        auto* slider = static_cast<CSliderCtrl*>(cut.GetDlgItem(IDC_PRECISION_SLIDER));
        EXPECT_EQ(slider->GetPos(), 3);
        // The call returns the id of the ticked radio, so this expects the second of the three on
        // a page whose position was never set.
        EXPECT_EQ(cut.GetCheckedRadioButton(IDC_25CUT_POS, IDC_25CUT_POS + 2), IDC_25CUT_POS + 1);
        MoveSlider(slider->m_hWnd, 1);
        s.SetActivePage(&sweep);
        EXPECT_DOUBLE_EQ(Number(sweep, IDC_SWEEP_SPACING), 0.2);
        Click(&sweep, IDC_SWEEP_DIRECTION + 1);
        Click(&s, IDOK);
    });
    EXPECT_EQ(cut.m_nPrecision, 1);
    EXPECT_EQ(sweep.m_nDirection, 1);
}

TEST_F(PageFolderTest, PagesAreMadeFromTheirRunTimeClassesWhichNameThePropertyPage) {
    const CRuntimeClass* classes[] = {
        RUNTIME_CLASS(CPagePathBase),       RUNTIME_CLASS(CPageCutPos),
        RUNTIME_CLASS(CPageEntryStyle),     RUNTIME_CLASS(CPageExitStyle),
        RUNTIME_CLASS(CPageCutInsertDist),  RUNTIME_CLASS(CPageImageAddBorder),
        RUNTIME_CLASS(CPageLinrDrillStyle), RUNTIME_CLASS(CPageRegionDrillStyle),
        RUNTIME_CLASS(CPageSweepSet),       RUNTIME_CLASS(CPageSweepCommpensive),
        RUNTIME_CLASS(CPageLaserIamge2BW),  RUNTIME_CLASS(CPageRoateCut),
        RUNTIME_CLASS(CPage25CutPos),       RUNTIME_CLASS(CPageMachineSweepSet),
    };
    for (const CRuntimeClass* cls : classes) {
        SCOPED_TRACE(cls->m_lpszClassName);
        // Every class in the list names CPropertyPage directly as its base, so at run time none of
        // the others counts as a kind of CPagePathBase. Code that tests classes has to ask for the
        // exact page or for CPropertyPage.
        EXPECT_EQ(cls->m_pBaseClass, RUNTIME_CLASS(CPropertyPage));
        // CreateObject is not a const member, hence the cast. It returns a new object that belongs
        // to the caller, which the unique_ptr deletes.
        std::unique_ptr<CObject> made(const_cast<CRuntimeClass*>(cls)->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
        // Of all these pages, only CPageCutPos may answer to its own class, so the sheets can pick
        // it out by this test.
        EXPECT_EQ(made->IsKindOf(RUNTIME_CLASS(CPageCutPos)), cls == RUNTIME_CLASS(CPageCutPos));
    }
    CPagePathBase base;
    EXPECT_EQ(base.GetTemplateId(), (UINT)IDD_PAGE_PATHBASE);
}

// ---- plain millimetres beside the user's unit

bool SameBits(float a, float b) {
    // Stricter than EXPECT_FLOAT_EQ, which accepts neighbouring floats. A value that went out as
    // text and came back slightly changed would pass there but not here.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// One unit edit of a page: the page, the edit's id, the member it fills and the edit.
struct PlainRow {
    const char* name;
    // Makes a new page for every run, so nothing typed under one unit is carried into the next.
    std::function<std::unique_ptr<CPropertyPage>()> make;
    int id;
    // Takes the common base class, so that one row type serves pages of different classes; RowOf
    // supplies the cast to the real one.
    std::function<float&(CPropertyPage&)> value;
    std::function<CUnitEdit&(CPropertyPage&)> edit;
};
template <class Page> PlainRow RowOf(const char* name, int id, float Page::*value, CEditMetric Page::*edit) {
    // The casts are valid only for a page made by the same row's make, since both use the same
    // Page type. Never pass one row's page to another row's value or edit.
    return {name, [] { return std::unique_ptr<CPropertyPage>(new Page); }, id,
            [value](CPropertyPage& p) -> float& { return static_cast<Page&>(p).*value; },
            [edit](CPropertyPage& p) -> CUnitEdit& { return static_cast<Page&>(p).*edit; }};
}

// Unit edits whose pages hold plain millimetres, whatever unit the user chose: each is labelled "mm" and
// steps in millimetres, a number typed is stored as that many millimetres, and a value nobody touched
// comes back bit for bit (also one the class library's six digits do not show whole).
TEST_F(PageFolderTest, PlainMillimetreEditsAreLabelledAndReadInMillimetres) {
    const PlainRow rows[] = {
        RowOf("cut position: rounding radius", IDC_CUTPOS_ROUNDRADIUS, &CPageCutPos::m_fRoundRadius,
              &CPageCutPos::m_editRadius),
        RowOf("cut position: corner loop", IDC_CUTPOS_LOOPLENGTH, &CPageCutPos::m_fLoopLength,
              &CPageCutPos::m_editLoop),
        RowOf("image border width", IDC_BORDER_WIDTH, &CPageImageAddBorder::m_fBorderWidth,
              &CPageImageAddBorder::m_editWidth),
        RowOf("region drill columns", IDC_REGION_COLSPACING, &CPageRegionDrillStyle::m_fColSpacing,
              &CPageRegionDrillStyle::m_editCol),
        RowOf("region drill rows", IDC_REGION_ROWSPACING, &CPageRegionDrillStyle::m_fRowSpacing,
              &CPageRegionDrillStyle::m_editRow),
        RowOf("sweep compensation length", IDC_COMP_LENGTH, &CPageSweepCommpensive::m_fLength,
              &CPageSweepCommpensive::m_editLength),
        RowOf("turned cut loop length", IDC_ROTATE_LOOPLENGTH, &CPageRoateCut::m_fLoopLength,
              &CPageRoateCut::m_editLoop),
    };
    const float kUntouched = 1.0f / 30; // "0.0333333" in six digits, another float read back
    // Millimetres per unit, for inches and centimetres. An edit that converted would store a typed
    // 0.3 as 7.62 or 3, far from the 0.3 expected below.
    for (double factor : {25.4, 10.0}) {
        // Stored before the pages are made, so that both making and opening them happen under this
        // unit.
        StoreUserUnit(factor);
        for (const PlainRow& r : rows) {
            SCOPED_TRACE(std::string(r.name) + (factor == 25.4 ? " in" : " cm"));
            auto page = r.make();
            r.value(*page) = kUntouched;
            RunSheet({page.get()}, [&](CPropertySheet& s) {
                CString label;
                r.edit(*page).m_label.GetWindowText(label);
                EXPECT_STREQ(label, "mm");
                // Reads the controls back with nothing typed. The text shows only six digits of
                // the value, so the member must keep its float and not take the number parsed from
                // the text.
                EXPECT_TRUE(page->UpdateData(TRUE));
                EXPECT_TRUE(SameBits(r.value(*page), kUntouched)) << r.value(*page);
                page->GetDlgItem(r.id)->EnableWindow(TRUE); // as its check would (the border width)
                Type(page.get(), r.id, "0.3");
                EXPECT_TRUE(page->UpdateData(TRUE));
                EXPECT_TRUE(SameBits(r.value(*page), 0.3f)) << r.value(*page);
                // The spin steps the number shown by a millimetre step.
                Type(page.get(), r.id, "2");
                // The sign runs against that of the Spin helper in the tests above: there 1 raises
                // the value, here -1 raises 2 to 3.00. With a step converted from the user's unit,
                // the result would not be a whole millimetre more.
                r.edit(*page).UpdateSpin(-1);
                EXPECT_STREQ(Text(*page, r.id), "3.00");
                // Cancel, not OK: the rotary page saves its record on OK, and in the next unit's
                // pass that record would replace the untouched value given to the new page.
                Click(&s, IDCANCEL);
            });
        }
    }
}

} // namespace
