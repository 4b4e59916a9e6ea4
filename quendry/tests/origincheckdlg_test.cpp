// The origin check page: the request record a connect sends to the simulated controller, and the rows drawn
// from the origin table as the tray dialog stores the answers.
#include "origincheckdlg.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "simlink.h"
#include "traymenupages.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page, counting the cell texts its list reports written.
class CountingOriginCheckDlg : public COriginCheckDlg {
public:
    using COriginCheckDlg::COriginCheckDlg;
    int cellWrites = 0;

protected:
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
        if ((reinterpret_cast<NMLISTVIEW*>(pNMHDR)->uChanged & LVIF_TEXT) != 0)
            ++cellWrites;
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CountingOriginCheckDlg, COriginCheckDlg)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_ORIGIN_LIST, &CountingOriginCheckDlg::OnItemChanged)
END_MESSAGE_MAP()

class OriginCheck : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        g_Language = 1;
        for (int i = 0; i < kOriginPointCount; ++i)
            SetOriginPoint(i, 0, 0, 0, 0, 0);
        host.CreateEx(0, nullptr, "tray", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
    }
    void TearDown() override {
        if (page)
            page->DestroyWindow(); // deletes itself
        host.DestroyWindow();
        for (int i = 0; i < kOriginPointCount; ++i)
            SetOriginPoint(i, 0, 0, 0, 0, 0);
        g_Language = 1;
        winport::user::Reset();
    }
    void Open() {
        page = new CountingOriginCheckDlg(&connector);
        ASSERT_TRUE(page->Create(IDD_ORIGIN_CHECK, &host));
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < kOriginColumnCount; ++c)
            cells.emplace_back(static_cast<LPCTSTR>(page->list.GetItemText(row, c)));
        return cells;
    }

    winport::FakeClock clock{100000};
    CNetCNConnector connector;
    simlink::Link link{connector};
    CWnd host;
    CountingOriginCheckDlg* page = nullptr;
};

TEST_F(OriginCheck, AConnectAsksForAllOrigins) {
    Open();
    // Without a link the request goes nowhere and the list stays as it is.
    winport::user::Click(page, IDC_ORIGIN_RETRIEVE);
    EXPECT_EQ(page->list.GetItemCount(), 0);

    ASSERT_TRUE(link.Connect());
    page->SendMessage(UM_CNC_UPDATE_PARAM, 201, 0);
    winport::PumpUntilIdle(); // the page posts the request to itself
    EXPECT_EQ(simlink::ReceivedBlock(link.sim),
              (std::vector<BYTE>{7, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    winport::user::Click(page, IDC_ORIGIN_RETRIEVE);
    EXPECT_EQ(simlink::ReceivedBlock(link.sim).size(), 16u);
}

TEST_F(OriginCheck, ShowsTheOriginTableAndRewritesOnlyChangedCells) {
    struct Case {
        int16_t language;
        const char *title0, *title1, *valid;
    } cases[] = {{1, "No.", "Valid", "Yes"}, {0, "原点序号", "有效性", "有效"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        g_Language = c.language;
        if (page)
            page->DestroyWindow();
        Open();
        EXPECT_EQ(page->caption, CString(winport::Utf8ToAcp(c.language == 1 ? "Origin Check" : "原点检查")));
        ASSERT_EQ(page->list.GetHeaderCtrl().GetItemCount(), kOriginColumnCount);
        LVCOLUMN column{};
        char title[64];
        column.mask = LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = sizeof title;
        ASSERT_TRUE(page->list.GetColumn(1, &column));
        EXPECT_STREQ(title, winport::Utf8ToAcp(c.title1));
        ASSERT_TRUE(page->list.GetColumn(0, &column));
        EXPECT_STREQ(title, winport::Utf8ToAcp(c.title0));

        SetOriginPoint(0, 1, 12.5, 0, -3.25, 0);
        page->SendMessage(UM_CNC_UPDATE_PARAM, 211, 0);
        ASSERT_EQ(page->list.GetItemCount(), kOriginPointCount);
        EXPECT_EQ(Row(0), (std::vector<std::string>{"Org01", winport::Utf8ToAcp(c.valid), "12.500", "0.000",
                                                    "-3.250", "0.000"}));
        EXPECT_EQ(Row(6), (std::vector<std::string>{"Org07", "", "", "", "", ""}));
        EXPECT_EQ(Row(11)[0], "Org12");

        page->cellWrites = 0;
        page->SendMessage(UM_CNC_UPDATE_PARAM, 211, 0);
        EXPECT_EQ(page->cellWrites, 0) << "unchanged origins rewrite no cell";

        // An origin cleared on the controller empties its cells; only that row is written.
        SetOriginPoint(0, 0, 0, 0, 0, 0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_ORIGIN_REFRESH, BN_CLICKED), 0);
        EXPECT_EQ(Row(0), (std::vector<std::string>{"Org01", "", "", "", "", ""}));
        EXPECT_EQ(page->cellWrites, 5);
    }
}

// The rows sorted by a column click and an origin highlighted: a new table from the controller rewrites
// each origin's own row, wherever the sort put it, so the order stays and the highlighted row still shows
// the origin it showed, with its new values.
TEST_F(OriginCheck, ARedrawKeepsTheSortedRowsAndTheHighlightOnTheirOrigins) {
    Open();
    for (int i = 0; i < kOriginPointCount; ++i)
        SetOriginPoint(i, 1, 10 + i, 0, 0, 0); // X texts of one length: their order is the numbers'
    page->SendMessage(UM_CNC_UPDATE_PARAM, 211, 0);
    winport::user::ClickListColumn(page->list.GetSafeHwnd(), 2);
    winport::user::ClickListColumn(page->list.GetSafeHwnd(), 2); // by X, descending: Org12 first
    ASSERT_EQ(Row(0)[0], "Org12");
    ASSERT_EQ(Row(8)[0], "Org04");
    winport::user::ClickListItem(page->list.GetSafeHwnd(), 8);

    SetOriginPoint(3, 1, 44.5, 0, 0, 0);
    SetOriginPoint(11, 0, 0, 0, 0, 0);
    page->SendMessage(UM_CNC_UPDATE_PARAM, 211, 0);
    ASSERT_EQ(page->list.GetItemCount(), kOriginPointCount);
    for (int row = 0; row < kOriginPointCount; ++row) {
        CString expected;
        expected.Format("Org%02d", kOriginPointCount - row);
        EXPECT_EQ(Row(row)[0], std::string(expected)) << "the sorted order stays";
    }
    EXPECT_EQ(Row(8)[2], "44.500");
    EXPECT_EQ(Row(0)[1], "") << "Org12 cleared in its own row";
    EXPECT_EQ(page->list.GetNextItem(-1, LVNI_SELECTED), 8);
    EXPECT_EQ(page->list.GetSelectedCount(), 1u);
}

TEST(OriginCheckPageSlot, TheSheetsThirdPageIsTheOriginCheckPage) {
    g_Language = 1;
    CXPropertyPage* page = CreateStationPage(3);
    ASSERT_NE(dynamic_cast<COriginCheckDlg*>(page), nullptr);
    EXPECT_EQ(page->caption, CString("Origin Check"));
    delete page;
}

} // namespace
