// The move-control frame and its sheet: the page set per machine type and port, the caption, the place
// at the bottom of the screen, hiding on close, and the calls passed on to the file page.
#include "hostlinktest.h"
#include "movectrlsheet.h"

namespace {

// Drives a real move-control frame over the simulated USB connection and checks what a user would
// see of it: which pages the sheet holds, the caption, the window's place and its visibility.
// SetUp hands the open connection to the frame and insists that a sheet exists, which the helpers
// then read. The tests send machine types, ports, jobs or window messages through the frame or its
// sheet and compare the result.
class MoveCtrlFrame : public HostlinkTest {
protected:
    // The base goes first because the frame is given m_cnnt, which is opened there.
    void SetUp() override {
        HostlinkTest::SetUp();
        ASSERT_TRUE(m_frame.Create(nullptr, "Panel", WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 10, 10)));
        m_frame.MoveToScreenBottom();
        m_frame.SetActiveUSBCnnt(&m_cnnt);
        ASSERT_NE(m_frame.m_pModelessPropSheet, nullptr);
    }
    // Runs in the reverse order of SetUp: the frame's windows go while the connection they were
    // given is still open.
    void TearDown() override {
        m_frame.DestroyWindow();
        HostlinkTest::TearDown();
    }
    // Dereferences the frame's pointer, so it is valid only once SetUp has passed its last
    // assertion.
    CModelessMoveCtrlPropSheet& Sheet() { return *m_frame.m_pModelessPropSheet; }
    // Returns the pages in tab order as pointers, so comparisons check identity and order, not
    // just the count.
    std::vector<CPropertyPage*> Pages() {
        std::vector<CPropertyPage*> pages;
        for (int i = 0; i < Sheet().GetPageCount(); ++i)
            pages.push_back(Sheet().GetPage(i));
        return pages;
    }
    CString Caption() {
        CString text;
        m_frame.GetWindowText(text);
        return text;
    }

    // Declared before the frame, so it is constructed first and outlives it.
    winport::FakeClock m_clock;
    CMoveCtrlPropSheetFrame m_frame;
};

TEST_F(MoveCtrlFrame, PageSetsFollowTypeAndPort) {
    CModelessMoveCtrlPropSheet& s = Sheet();
    CPropertyPage* file = &s.m_pageFileman;
    const std::vector<CPropertyPage*> full = {file, &s.m_pageMoveAxis, &s.m_pageParaSet, &s.m_pageTest};
    const std::vector<CPropertyPage*> slot = {file, &s.m_pageSlotCtrl};
    EXPECT_EQ(Pages(), std::vector<CPropertyPage*>{file}); // a new sheet shows the file page alone
    // The steps run on one frame, so each also tests the change from the set before it: {4, USB}
    // must drop three pages of the full set and add the slot page. Port 9 stands for an unknown
    // port, which leaves the file page alone.
    const struct {
        int type, port;
        std::vector<CPropertyPage*> pages;
    } steps[] = {
        {0, DEV_PORT_USB, full},       {4, DEV_PORT_USB, slot},  {4, DEV_PORT_NET, slot},
        {2, DEV_PORT_NET_DRIVE, slot}, {1, DEV_PORT_NET, full},  {3, DEV_PORT_DRIVE, {file}},
        {1, DEV_PORT_NET_DRIVE, {file}}, {4, 9, {file}},
    };
    for (const auto& step : steps) {
        m_frame.SetMachineNameType("DEV", step.type, step.port);
        EXPECT_EQ(Pages(), step.pages) << step.type << "/" << step.port;
        EXPECT_EQ(s.m_nMachineType, step.type);
        EXPECT_EQ(s.GetActiveIndex(), 0);
        for (CPropertyPage* page : Pages())
            EXPECT_NE(page->GetSafeHwnd(), nullptr); // every page has been activated once
    }
    EXPECT_EQ(s.m_pageFileman.m_bReload, 1); // the file page learns every type
}

TEST_F(MoveCtrlFrame, CaptionCarriesTheDevicePart) {
    m_frame.SetMachineNameType("ALPHA", 1, DEV_PORT_USB);
    EXPECT_STREQ(Caption(), "Panel[ALPHA : Laser][USB]");
    m_frame.SetMachineNameType("BETA", 4, DEV_PORT_NET);
    EXPECT_STREQ(Caption(), "Panel[BETA : Slot][Network]");
    // Port 7 is none of the named ones and is captioned as Network.
    m_frame.SetMachineNameType("GAMMA", 0, 7);
    EXPECT_STREQ(Caption(), "Panel[GAMMA : Engraver][Network]");
    // A title with brackets of its own must stay whole, with the device part put after it.
    m_frame.SetWindowText("[Panel]");
    m_frame.SetMachineNameType("D", 2, DEV_PORT_DRIVE);
    EXPECT_STREQ(Caption(), "[Panel][D : Cutter][Drive]");
}

TEST_F(MoveCtrlFrame, SitsAtTheBottomOfTheMaximisedArea) {
    CRect frame, sheet;
    m_frame.GetWindowRect(frame);
    Sheet().GetWindowRect(sheet);
    EXPECT_EQ(frame.Size(), sheet.Size());
    // The frame was created 10 wide, so a greater width shows that it was resized.
    EXPECT_GT(frame.Width(), 10);
    EXPECT_EQ(frame.left, (GetSystemMetrics(SM_CXMAXIMIZED) - frame.Width()) / 2);
    EXPECT_EQ(frame.bottom, GetSystemMetrics(SM_CYMAXIMIZED));
}

TEST_F(MoveCtrlFrame, CloseHidesAndKeepsThePages) {
    m_frame.ShowWindow(SW_SHOW);
    m_frame.SetMachineNameType("ALPHA", 0, DEV_PORT_USB);
    const std::string job = "Z:" + m_native + "/job.dat";
    std::ofstream(m_native + "/job.dat") << "job";
    m_cnnt.m_bBusy = 1; // the job waits in the file page's queue
    m_frame.TransDataToDst(const_cast<char*>(job.c_str()), const_cast<char*>("JOB.DAT"), 0, 0, 0);
    const std::vector<CPropertyPage*> before = Pages();
    m_frame.SendMessage(WM_CLOSE);
    // Default handling of WM_CLOSE would destroy the window; the checks below need it alive.
    ASSERT_TRUE(::IsWindow(m_frame.GetSafeHwnd()));
    EXPECT_FALSE(m_frame.IsWindowVisible());
    m_frame.ShowWindow(SW_SHOW);
    EXPECT_TRUE(m_frame.IsWindowVisible());
    EXPECT_EQ(Pages(), before);
    EXPECT_EQ(Sheet().m_pageFileman.m_arySrc.GetSize(), 1);
    EXPECT_EQ(Sheet().GetActivePage(), &Sheet().m_pageFileman);
    m_cnnt.m_bBusy = 0;
}

TEST_F(MoveCtrlFrame, SheetAnswersToolTipTextsOfTheButtons) {
    // Zeroed flags mean that idFrom is read as a control id, not as a window handle.
    TOOLTIPTEXTA tip{};
    tip.hdr.idFrom = IDC_MOVE_HOME;
    tip.hdr.code = TTN_NEEDTEXTA;
    tip.hdr.hwndFrom = nullptr;
    Sheet().SendMessage(WM_NOTIFY, IDC_MOVE_HOME, reinterpret_cast<LPARAM>(&tip));
    EXPECT_STREQ(tip.szText, "Home (Home)");
    // The wide request is a notification code of its own, so it is checked separately.
    TOOLTIPTEXTW wide{};
    wide.hdr.idFrom = IDC_MOVE_YUP;
    wide.hdr.code = TTN_NEEDTEXTW;
    Sheet().SendMessage(WM_NOTIFY, IDC_MOVE_YUP, reinterpret_cast<LPARAM>(&wide));
    EXPECT_EQ(std::wstring(wide.szText), L"Y+ (Up)");
}

TEST_F(MoveCtrlFrame, CallsBeforeTheSheetExistsAreIgnored) {
    // This frame has neither a window nor a connection, so each call must return without using the
    // null sheet pointer.
    CMoveCtrlPropSheetFrame idle;
    idle.TransDataToDst(const_cast<char*>("Z:\\none"), const_cast<char*>("NONE.DAT"), 0, 1, 0);
    idle.ShowNetFileList();
    idle.SetMachineNameType("X", 0, 1);
    idle.MoveToScreenBottom();
    EXPECT_EQ(idle.m_pModelessPropSheet, nullptr);
}

} // namespace
