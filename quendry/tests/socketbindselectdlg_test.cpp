// The bind address selection dialog with the computer's addresses given by the test: with one address
// or none it never shows; with several it offers them sorted and stores the one chosen (the first one
// reported, shown chosen from the start, when OK is pressed without another choice). The addresses are
// only texts here; nothing binds.
#include "common/socketbindselectdlg.h"
#include "netcncdriver/netcnconnector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_reported;

int Reported(CStringArray& addresses, CStringArray& second) {
    addresses.RemoveAll();
    second.RemoveAll();
    for (const std::string& a : g_reported)
        addresses.Add(a.c_str());
    return static_cast<int>(addresses.GetSize());
}

class BindSelectDialog : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        CSocketBindSelectDlg::s_hostAddresses = &Reported;
        g_BindAddress = "before";
    }
    void TearDown() override {
        CSocketBindSelectDlg::s_hostAddresses = &CNetCNConnector::GetHostAddresses;
        winport::user::Reset();
        g_BindAddress.Empty();
    }
};

TEST_F(BindSelectDialog, OneAddressOrNoneIsNeverShown) {
    for (const auto& reported : {std::vector<std::string>{}, std::vector<std::string>{"127.0.0.1"}}) {
        g_reported = reported;
        bool shown = false;
        winport::user::OnNextModal<CSocketBindSelectDlg>([&](CSocketBindSelectDlg&) { shown = true; });
        CSocketBindSelectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), 0);
        EXPECT_FALSE(shown);
        EXPECT_EQ(g_BindAddress, "before");
        winport::user::Reset();
    }
}

TEST_F(BindSelectDialog, TheChosenAddressIsStored) {
    // 192.0.2.0/24 is reserved for documentation: a text that names no host.
    g_reported = {"192.0.2.10", "127.0.0.1"};
    enum class Act { OkUntouched, PickThenOk, PickThenCancel };
    const struct {
        const char* name;
        Act act;
        INT_PTR result;
        const char* stored;
        const char* chosen;
    } cases[] = {
        {"OK without a choice stores the first reported", Act::OkUntouched, IDOK, "192.0.2.10", "192.0.2.10"},
        {"the picked line is stored", Act::PickThenOk, IDOK, "127.0.0.1", "127.0.0.1"},
        {"Cancel keeps the old one", Act::PickThenCancel, IDCANCEL, "before", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_BindAddress = "before";
        winport::user::OnNextModal<CSocketBindSelectDlg>([&](CSocketBindSelectDlg& d) {
            EXPECT_TRUE(d.IsWindowVisible());
            ASSERT_EQ(d.m_wndList.GetCount(), 2);
            CString first;
            d.m_wndList.GetText(0, first);
            EXPECT_EQ(first, "127.0.0.1") << "the list is sorted";
            // What OK takes without a pick is the line shown chosen, not the first line.
            ASSERT_EQ(d.m_wndList.GetCurSel(), 1);
            if (c.act != Act::OkUntouched)
                winport::user::Select(&d, IDC_BIND_ADDRESS_LIST, 0);
            winport::user::Click(&d, c.act == Act::PickThenCancel ? IDCANCEL : IDOK);
        });
        CSocketBindSelectDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(g_BindAddress, c.stored);
        EXPECT_EQ(dlg.m_strChosen, c.chosen);
    }
}

} // namespace
