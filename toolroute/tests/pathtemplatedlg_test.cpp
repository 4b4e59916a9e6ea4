// The path set tree's default template dialog: the kind's path dialog makes the template path.
#include "dlglaserpath.h"
#include "lasercutpath.h"
#include "laserpageids.h"
#include "lasersweeppath.h"
#include "pagelaserpathset.h"
#include "pagetestkit.h"
#include "pathdlgids.h"
#include "pathkinds.h"
#include "pathtestkit.h"

#include <cstring>
#include <memory>

using namespace winport::user;

namespace {

using PathTemplateDialogTest = PageFolderTest;

// The priority the path stores first in its archive record.
int32_t StoredPriority(CBasePath& path) {
    // Archives the path to a scratch file and reads the first four bytes back as an int32. A
    // record shorter than that gives -1, which matches no priority the tests expect.
    const auto bytes = pathtest::Stored([&](CArchive& ar) { path.WriteEle(ar); });
    int32_t priority = -1;
    if (bytes.size() >= sizeof priority)
        std::memcpy(&priority, bytes.data(), sizeof priority);
    return priority;
}

TEST_F(PathTemplateDialogTest, TheKindsDialogMakesTheTemplateWithItsPriorityValuesAndName) {
    struct Case {
        int designType;
        int speedId;
        const char* how; // "ok", "replace"
    };
    // Each kind has its own speed control, and each case closes the dialog with a different
    // button, so OK and Replace are both shown to hand back a path.
    for (const Case& c : {Case{DESIGN_PATH_LASER_CUT, IDC_PATHDLG_SPEED, "ok"},
                          Case{DESIGN_PATH_LASER_SWEEP, IDC_PATHDLG_SWEEPSPEED, "replace"}}) {
        SCOPED_TRACE(c.designType);
        const auto drive = [&](CDlgBaseRoutemath& d) {
            Type(&d, IDC_PATHDLG_CONFIG, "Fine");
            Type(&d, IDC_PATHDLG_PRIORITY, "6");
            Type(&d, c.speedId, "42");
            if (c.designType == DESIGN_PATH_LASER_SWEEP) { // the sweep's power is on More's third page
                // The sheet's driver is registered before the click on More, because that click
                // runs the sheet modally and comes back only once the sheet is closed.
                OnNextModal<CPropertySheet>([](CPropertySheet& s) {
                    // A property sheet creates a page's window when the page is first shown, so
                    // the tab is selected before anything is typed into page 2.
                    SelectTab(s.GetTabControl()->m_hWnd, 2);
                    Type(s.GetPage(2), IDC_POWER_MAX, "65");
                    Click(&s, IDOK);
                });
                Click(&d, IDC_PATHDLG_MORE);
            }
            Click(&d, std::strcmp(c.how, "ok") == 0 ? IDOK : IDC_PATHDLG_REPLACE);
        };
        if (c.designType == DESIGN_PATH_LASER_CUT)
            OnNextModal<CDlgLaserCut>([&](CDlgLaserCut& d) { drive(d); });
        else
            OnNextModal<CDlgLaserSweep>([&](CDlgLaserSweep& d) { drive(d); });
        CString name = "Old";
        // The caller owns the returned path. The name goes both ways: it enters as "Old" and
        // leaves as the text typed into the config field.
        std::unique_ptr<CBasePath> path(RunPathTemplateDialog(c.designType, name));
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(name, "Fine");
        EXPECT_EQ(path->GetSrcEleID(), 0);
        EXPECT_EQ(StoredPriority(*path), 6);
        if (c.designType == DESIGN_PATH_LASER_CUT) {
            auto* cut = dynamic_cast<CLaserCutPath*>(path.get());
            ASSERT_NE(cut, nullptr);
            tagLASERCUTPARA block{};
            cut->GetParaBlock(block);
            EXPECT_FLOAT_EQ(block.fSpeed, 42.0f);
        } else {
            auto* sweep = dynamic_cast<CLaserSweepPath*>(path.get());
            ASSERT_NE(sweep, nullptr);
            tagLASERSWEEPPARA block{};
            sweep->GetParaBlock(block);
            EXPECT_FLOAT_EQ(block.fSpeed, 42.0f);
            EXPECT_EQ(block.nMaxPower, 65);
        }
    }
}

TEST_F(PathTemplateDialogTest, CancelOrAnUnknownKindMakesNothingAndKeepsTheName) {
    // The name is typed before Cancel, so an edit that leaked out to the caller would show up as
    // "Typed".
    OnNextModal<CDlgLaserCut>([](CDlgLaserCut& d) {
        Type(&d, IDC_PATHDLG_CONFIG, "Typed");
        Click(&d, IDCANCEL);
    });
    CString name = "Old";
    EXPECT_EQ(RunPathTemplateDialog(DESIGN_PATH_LASER_CUT, name), nullptr);
    EXPECT_EQ(name, "Old");
    // No driver is registered here, because a kind without a template dialog must return null
    // without opening one.
    EXPECT_EQ(RunPathTemplateDialog(DESIGN_PATH_LASER_IMAGE, name), nullptr);
    EXPECT_EQ(name, "Old");
}

} // namespace
