// The test page, the start dialog and the module start.
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "pagetest.h"

extern "C" const AFX_EXTENSION_MODULE* HostlinkModuleState();
extern "C" HINSTANCE HostlinkResourceHandle();

namespace {

class TestPage : public HostlinkTest {
protected:
    void Spin(int delta) {
        NMUPDOWN nm{
            {::GetDlgItem(m_page.GetSafeHwnd(), IDC_TEST_SPIN), IDC_TEST_SPIN, UDN_DELTAPOS}, 0, delta};
        m_page.SendMessage(WM_NOTIFY, IDC_TEST_SPIN, (LPARAM)&nm);
    }
    CPageTest m_page;
};

TEST_F(TestPage, RevolutionsTurnIntoPulsesAndStayAboveZero) {
    m_page.SetActiveUSBCnnt(&m_cnnt);
    Show(m_page);
    Spin(-2);
    EXPECT_EQ(m_page.m_nTurns, 3);
    winport::user::Select(&m_page, IDC_TEST_AXIS, 1);
    const size_t mark = Mark();
    winport::user::Click(&m_page, IDC_TEST_START);
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_TEST, 1, 0, 12000)}));
    Spin(5);
    EXPECT_EQ(m_page.m_nTurns, 1);
    Spin(1);
    EXPECT_EQ(m_page.m_nTurns, 1);
    CString shown;
    ::GetWindowText(::GetDlgItem(m_page.GetSafeHwnd(), IDC_TEST_TURNS), shown.GetBuffer(16), 16);
    shown.ReleaseBuffer();
    EXPECT_STREQ(shown, "1");
}

TEST_F(HostlinkTest, StartDialogShowsTheFileAndReturnsTheMode) {
    CDlgStartWork dlg;
    dlg.m_strFile = "JOB1.DAT";
    winport::user::OnNextModal<CDlgStartWork>([](CDlgStartWork& d) {
        CString text;
        d.GetDlgItemText(IDC_START_FILE, text);
        EXPECT_STREQ(text, "JOB1.DAT");
        winport::user::Click(&d, IDC_START_MODE + 1);
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nStartMode, 1);
}

TEST(HostlinkModule, LoadsWithoutItsResourceLibrary) {
    const AFX_EXTENSION_MODULE* state = HostlinkModuleState();
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->bInitialized || state->hModule != nullptr);
    EXPECT_FALSE(winport::ModuleAttachFailed(state->hModule));
    EXPECT_EQ(HostlinkResourceHandle(), nullptr);
    const auto chain = winport::GetLibraryChain();
    EXPECT_NE(std::find(chain.begin(), chain.end(), state->hModule), chain.end());
    // The pages' layouts are there all the same.
    EXPECT_NE(winport::FindDialogTemplate(IDD_PAGE_MOVEAXIS), nullptr);
}

} // namespace
