// The test page, the start dialog and the module start.
#include "hostdialogs.h"
#include "hostlinktest.h"
#include "pagetest.h"

#include <climits>
#include <string>

// Drives the test page and the start dialog through simulated window messages and checks how the
// module starts up. The page tests spin the revolution count, press Start and compare the records
// sent since a mark with the expected move. The dialog test answers a modal dialog from a
// callback, while the module test needs no fixture and reads only the module state and the library
// chain.
extern "C" const AFX_EXTENSION_MODULE* HostlinkModuleState();
extern "C" HINSTANCE HostlinkResourceHandle();

namespace {

class TestPage : public HostlinkTest {
protected:
    // Sends the page the notification an up-down control would send; a negative delta raises the
    // count and a positive one lowers it.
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
    // 3 revolutions at 4000 pulses each give 12000, on the axis with index 1.
    EXPECT_EQ(CommandsSince(mark), (std::vector<tagCMDPARA>{MakeCmd(CMD_MOVE, SUB_MOVE_TEST, 1, 0, 12000)}));
    // 3 - 5 would be -2, so the count stops at 1.
    Spin(5);
    EXPECT_EQ(m_page.m_nTurns, 1);
    Spin(1);
    EXPECT_EQ(m_page.m_nTurns, 1);
    CString shown;
    ::GetWindowText(::GetDlgItem(m_page.GetSafeHwnd(), IDC_TEST_TURNS), shown.GetBuffer(16), 16);
    shown.ReleaseBuffer();
    EXPECT_STREQ(shown, "1");

    // At the most revolutions a command's pulses carry, a step up stays there, however large: nothing
    // past it (nor wrapped below zero) is shown or sent.
    const int most = INT32_MAX / m_cnnt.GetPulsePerCircle(1); // the chosen axis
    ASSERT_GT(most, 1);
    // INT_MIN has no positive counterpart in an int, so negating it in that type would overflow.
    for (const int delta : {-1, INT_MIN}) {
        ::SetWindowText(::GetDlgItem(m_page.GetSafeHwnd(), IDC_TEST_TURNS), std::to_string(most).c_str());
        // The text was set directly while m_nTurns was still lower, so the step has to start from
        // what the box shows.
        Spin(delta);
        EXPECT_EQ(m_page.m_nTurns, most) << delta;
    }
    const size_t atMost = Mark();
    winport::user::Click(&m_page, IDC_TEST_START);
    const auto sent = CommandsSince(atMost);
    ASSERT_EQ(sent.size(), 1u);
    // A product past INT32_MAX that wrapped would show up here as a negative count.
    EXPECT_GT(sent[0].lX, 0);
    Spin(INT_MAX);
    EXPECT_EQ(m_page.m_nTurns, 1);
}

TEST_F(HostlinkTest, StartDialogShowsTheFileAndReturnsTheMode) {
    CDlgStartWork dlg;
    dlg.m_strFile = "JOB1.DAT";
    // Registered before DoModal, which returns only once the dialog has been closed.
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
