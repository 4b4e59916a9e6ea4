// The controller network address dialog: what it shows of the controller, the DHCP switch, the checks
// of OK (refused values keep the dialog open with a message), the results, and the settings record
// built from them.
#include "common/pageipsetdlg.h"
#include "traymenustate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

using winport::user::Click;
using winport::user::Type;
using winport::user::TypeAddress;

constexpr DWORD Ip(DWORD a, DWORD b, DWORD c, DWORD d) {
    return a << 24 | b << 16 | c << 8 | d;
}

// The value-initialisation zeroes the fields not set here. The addresses are the same for both
// DHCP settings, so a test that varies dhcp sees only the effect of the switch.
CNC_PROFILE Profile(DWORD dhcp) {
    CNC_PROFILE p{};
    p.dhcp = dhcp;
    p.ip = Ip(192, 168, 1, 100);
    p.subnet = Ip(255, 255, 255, 0);
    p.gateway = Ip(192, 168, 1, 1);
    p.xid = 0xA1;
    std::strcpy(p.name, "Cutter");
    return p;
}

DWORD Shown(CDialog& d, UINT id) {
    DWORD a = 0;
    static_cast<CIPAddressCtrl*>(d.GetDlgItem(id))->GetAddress(a);
    return a;
}

// This takes the value apart again in the order in which Ip packs it, and enters the four octets
// through the control as a user would, not by setting the address directly.
void Address(CDialog& d, UINT id, DWORD a) {
    TypeAddress(d.GetDlgItem(id)->GetSafeHwnd(), (BYTE)(a >> 24), (BYTE)(a >> 16), (BYTE)(a >> 8), (BYTE)a);
}

// The simulated user's state is shared between tests, so it is reset before and after each one.
// The language is set because the tests compare English message texts.
class IpSetDialog : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        g_Language = 1;
    }
    void TearDown() override { winport::user::Reset(); }
};

TEST_F(IpSetDialog, ShowsTheControllerAndSwitchesTheAddressFields) {
    for (DWORD dhcp : {1u, 0u}) {
        SCOPED_TRACE(dhcp);
        // The handler is registered first and runs once DoModal below has opened the dialog.
        // Capturing by reference works because DoModal returns within the same pass of the loop.
        winport::user::OnNextModal<CPageIPSetDlg>([&](CPageIPSetDlg& d) {
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_IPSET_DHCP), dhcp ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_IPSET_FIXED), dhcp ? BST_UNCHECKED : BST_CHECKED);
            // The three address fields are enabled only with a fixed address, so their state is
            // the opposite of the DHCP flag.
            for (UINT id : {IDC_IPSET_ADDRESS, IDC_IPSET_MASK, IDC_IPSET_GATEWAY})
                EXPECT_EQ(d.GetDlgItem(id)->IsWindowEnabled(), dhcp == 0) << id;
            EXPECT_EQ(Shown(d, IDC_IPSET_ADDRESS), Ip(192, 168, 1, 100)) << "shown also when disabled";
            EXPECT_EQ(Shown(d, IDC_IPSET_MASK), Ip(255, 255, 255, 0));
            EXPECT_EQ(Shown(d, IDC_IPSET_GATEWAY), Ip(192, 168, 1, 1));
            CString name;
            d.GetDlgItemText(IDC_IPSET_NAME, name);
            EXPECT_EQ(name, "Cutter");

            // The button clicked is the one not yet chosen, so both directions of the switch are
            // covered. m_bDHCP follows at once, without waiting for OK.
            Click(&d, dhcp ? IDC_IPSET_FIXED : IDC_IPSET_DHCP);
            EXPECT_EQ(d.m_bDHCP, dhcp ? 0 : 1);
            for (UINT id : {IDC_IPSET_ADDRESS, IDC_IPSET_MASK, IDC_IPSET_GATEWAY})
                EXPECT_EQ(d.GetDlgItem(id)->IsWindowEnabled(), dhcp != 0) << id;
            EXPECT_EQ(Shown(d, IDC_IPSET_ADDRESS), Ip(192, 168, 1, 100)) << "switching keeps the contents";
            // The handler has to end the dialog itself, or DoModal would have no result to return.
            Click(&d, IDCANCEL);
        });
        CPageIPSetDlg dlg;
        dlg.m_profile = Profile(dhcp);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.m_dwResultIP, 0u) << "Cancel leaves the results";
    }
}

TEST_F(IpSetDialog, OkWithDhcpReturnsTheAddressesShownUnchecked) {
    winport::user::OnNextModal<CPageIPSetDlg>([](CPageIPSetDlg& d) { Click(&d, IDOK); });
    CPageIPSetDlg dlg;
    dlg.m_profile = Profile(1);
    // With a fixed address this mask is refused, as the checks further down show. Here it must
    // come back unchanged and without a message, because DHCP skips those checks.
    dlg.m_profile.subnet = Ip(255, 0, 255, 0); // not a mask a fixed address could use
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_bDHCP, 1);
    EXPECT_EQ(dlg.m_dwResultIP, Ip(192, 168, 1, 100));
    EXPECT_EQ(dlg.m_dwResultMask, Ip(255, 0, 255, 0));
    EXPECT_EQ(dlg.m_dwResultGateway, Ip(192, 168, 1, 1));
    EXPECT_EQ(dlg.m_strName, "Cutter");
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST(IpSetChecks, RefusedAddressesNameTheirField) {
    // With this mask the last octet is the host part, so in 192.168.1.x the values 0 and 255 are
    // the network and broadcast addresses and 1 to 254 can be used.
    const DWORD mask24 = Ip(255, 255, 255, 0);
    // An IpSetAddress pairs the number of octets filled in with the address, so {0, 0} is a blank
    // field and {4, 0} is a typed 0.0.0.0. Either one means no gateway, but a count of 1 to 3 is
    // refused as incomplete. The last member is the control to blame, or 0 if all is accepted. The
    // /30 row is the tight case: the mask leaves the addresses .0 to .3, of which only .1 and .2
    // are usable, one for the controller and one for the gateway.
    const struct {
        const char* name;
        IpSetAddress ip, mask, gateway;
        UINT bad;
    } cases[] = {
        {"usable", {4, Ip(10, 0, 0, 5)}, {4, Ip(255, 0, 0, 0)}, {4, Ip(10, 0, 0, 1)}, 0},
        {"no gateway (blank)", {4, Ip(192, 168, 1, 9)}, {4, mask24}, {0, 0}, 0},
        {"no gateway (0.0.0.0)", {4, Ip(192, 168, 1, 9)}, {4, mask24}, {4, 0}, 0},
        {"/30", {4, Ip(192, 168, 1, 1)}, {4, Ip(255, 255, 255, 252)}, {4, Ip(192, 168, 1, 2)}, 0},
        {"address incomplete", {3, Ip(192, 168, 1, 0)}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"mask incomplete", {4, Ip(192, 168, 1, 9)}, {2, Ip(255, 255, 0, 0)}, {0, 0}, IDC_IPSET_MASK},
        {"gateway incomplete",
         {4, Ip(192, 168, 1, 9)},
         {4, mask24},
         {1, Ip(192, 0, 0, 0)},
         IDC_IPSET_GATEWAY},
        {"address 0.0.0.0", {4, 0}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"loopback address", {4, Ip(127, 0, 0, 1)}, {4, Ip(255, 0, 0, 0)}, {0, 0}, IDC_IPSET_ADDRESS},
        {"multicast address", {4, Ip(224, 0, 0, 5)}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"broadcast address", {4, Ip(255, 255, 255, 255)}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"mask with a hole", {4, Ip(192, 168, 1, 9)}, {4, Ip(255, 0, 255, 0)}, {0, 0}, IDC_IPSET_MASK},
        {"mask 0.0.0.0", {4, Ip(192, 168, 1, 9)}, {4, 0}, {0, 0}, IDC_IPSET_MASK},
        {"mask /32", {4, Ip(192, 168, 1, 9)}, {4, 0xFFFFFFFF}, {0, 0}, IDC_IPSET_MASK},
        {"network address", {4, Ip(192, 168, 1, 0)}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"subnet broadcast", {4, Ip(192, 168, 1, 255)}, {4, mask24}, {0, 0}, IDC_IPSET_ADDRESS},
        {"gateway elsewhere",
         {4, Ip(192, 168, 1, 9)},
         {4, mask24},
         {4, Ip(192, 168, 2, 1)},
         IDC_IPSET_GATEWAY},
        {"gateway is the address",
         {4, Ip(192, 168, 1, 9)},
         {4, mask24},
         {4, Ip(192, 168, 1, 9)},
         IDC_IPSET_GATEWAY},
        {"gateway is the broadcast",
         {4, Ip(192, 168, 1, 9)},
         {4, mask24},
         {4, Ip(192, 168, 1, 255)},
         IDC_IPSET_GATEWAY},
    };
    for (const auto& c : cases) {
        // A new string for each row keeps an earlier message from hiding a missing one. The text
        // must be empty exactly when no field is blamed.
        CString message;
        EXPECT_EQ(CheckIpSetAddresses(c.ip, c.mask, c.gateway, TRUE, &message), c.bad) << c.name;
        EXPECT_EQ(message.IsEmpty(), c.bad == 0) << c.name;
    }
    // The full text is compared once, to show that the refused mask is written out in dotted form.
    CString message;
    CheckIpSetAddresses({4, Ip(192, 168, 1, 9)}, {4, Ip(255, 0, 255, 0)}, {0, 0}, TRUE, &message);
    EXPECT_EQ(message,
              "The subnet mask 255.0.255.0 is not valid: it must be a run of ones followed by zeros, "
              "such as 255.255.255.0.");
}

TEST_F(IpSetDialog, OkRefusesBadValuesWithAMessageAndStaysOpen) {
    // Each row has one bad value among usable ones, so the message can be tied to its field. The
    // expected text is only a prefix; the empty one matches any text, and that row relies on the
    // count of message boxes instead.
    const struct {
        const char* name;
        std::string typedName;
        DWORD ip, mask, gateway;
        const char* message; // the start of the message shown
    } cases[] = {
        {"name of 61 characters", std::string(61, 'n'), Ip(192, 168, 1, 100), Ip(255, 255, 255, 0),
         Ip(192, 168, 1, 1), ""},
        {"name with a bracket", "Cut]IP[1", Ip(192, 168, 1, 100), Ip(255, 255, 255, 0), Ip(192, 168, 1, 1),
         "The device name must not contain"},
        {"bad address", "Cutter", Ip(0, 0, 0, 0), Ip(255, 255, 255, 0), Ip(192, 168, 1, 1),
         "The IP address 0.0.0.0 cannot be used"},
        {"bad mask", "Cutter", Ip(192, 168, 1, 100), Ip(255, 255, 0, 255), Ip(192, 168, 1, 1),
         "The subnet mask 255.255.0.255 is not valid"},
        {"gateway outside", "Cutter", Ip(192, 168, 1, 100), Ip(255, 255, 255, 0), Ip(10, 0, 0, 1),
         "The default gateway 10.0.0.1 is not in the subnet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so the boxes of the previous row must be dropped
        // here for the count of one to hold.
        winport::user::ClearMessageBoxes();
        bool stayedOpen = false;
        winport::user::OnNextModal<CPageIPSetDlg>([&](CPageIPSetDlg& d) {
            // The profile has DHCP on, which leaves the address fields disabled and unchecked, so
            // the fixed address has to be chosen before anything is typed.
            Click(&d, IDC_IPSET_FIXED);
            Type(&d, IDC_IPSET_NAME, c.typedName.c_str());
            Address(d, IDC_IPSET_ADDRESS, c.ip);
            Address(d, IDC_IPSET_MASK, c.mask);
            Address(d, IDC_IPSET_GATEWAY, c.gateway);
            Click(&d, IDOK);
            // This is read between OK and Cancel; after Cancel the dialog has ended in either case
            // and the difference would be lost.
            stayedOpen = !d.HasEnded();
            Click(&d, IDCANCEL);
        });
        CPageIPSetDlg dlg;
        dlg.m_profile = Profile(1);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(stayedOpen);
        // The result stays 0 even where the typed address was good and only another field was
        // refused, so OK stores nothing until the checks pass.
        EXPECT_EQ(dlg.m_dwResultIP, 0u);
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(boxes[0].text.rfind(c.message, 0), 0u) << boxes[0].text;
    }
}

TEST_F(IpSetDialog, TheSettingsRecordCarriesOnlyWhatTheDialogSet) {
    winport::user::OnNextModal<CPageIPSetDlg>([](CPageIPSetDlg& d) {
        Click(&d, IDC_IPSET_FIXED);
        Type(&d, IDC_IPSET_NAME, "Router-2");
        Address(d, IDC_IPSET_ADDRESS, Ip(10, 1, 2, 3));
        Address(d, IDC_IPSET_MASK, Ip(255, 255, 0, 0));
        Address(d, IDC_IPSET_GATEWAY, Ip(10, 1, 0, 1));
        Click(&d, IDOK);
    });
    CPageIPSetDlg dlg;
    dlg.m_profile = Profile(1);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());

    CNC_NET_CONFIG config;
    // The filler makes a field that FillNetConfig does not write show up as 0xCDCDCDCD instead of
    // passing as zero by chance.
    std::memset(&config, 0xCD, sizeof config);
    dlg.FillNetConfig(0xA1, &config);
    const BYTE* bytes = reinterpret_cast<const BYTE*>(&config);
    // The fields the dialog does not offer have two ways of saying so: some hold 0 and others
    // CNC_SIZE_NOT_GIVEN. Both kinds must be set explicitly over the filler.
    const struct {
        size_t offset;
        DWORD value;
        const char* field;
    } fields[] = {
        {offsetof(CNC_NET_CONFIG, xid), 0xA1, "XID"},
        {offsetof(CNC_NET_CONFIG, dhcp), 0, "DHCP"},
        {offsetof(CNC_NET_CONFIG, ip), Ip(10, 1, 2, 3), "IP"},
        {offsetof(CNC_NET_CONFIG, subnet), Ip(255, 255, 0, 0), "SUBNET"},
        {offsetof(CNC_NET_CONFIG, gateway), Ip(10, 1, 0, 1), "GATEWAY"},
        {offsetof(CNC_NET_CONFIG, dns), 0, "DNS"},
        {offsetof(CNC_NET_CONFIG, tProtect), CNC_SIZE_NOT_GIVEN, "TPROTECT"},
        {offsetof(CNC_NET_CONFIG, noForce), CNC_SIZE_NOT_GIVEN, "NOFORCE"},
        {offsetof(CNC_NET_CONFIG, loForce), CNC_SIZE_NOT_GIVEN, "LOFORCE"},
        {offsetof(CNC_NET_CONFIG, hiForce), CNC_SIZE_NOT_GIVEN, "HIFORCE"},
        {offsetof(CNC_NET_CONFIG, tOn), 0, "TON"},
        {offsetof(CNC_NET_CONFIG, tOnGap), 0, "TONGAP"},
        {offsetof(CNC_NET_CONFIG, heatMode), 0, "HEATMODE"},
        {offsetof(CNC_NET_CONFIG, xMax), CNC_SIZE_NOT_GIVEN, "XMAX"},
        {offsetof(CNC_NET_CONFIG, zMax), CNC_SIZE_NOT_GIVEN, "ZMAX"},
    };
    for (const auto& f : fields) {
        DWORD value;
        // Copying the bytes out reads a DWORD at any offset without depending on its alignment.
        std::memcpy(&value, bytes + f.offset, sizeof value);
        EXPECT_EQ(value, f.value) << f.field;
    }
    EXPECT_STREQ(config.name, "Router-2");
    // The loop starts at index 8, the terminator itself, and runs to the end of the array, so
    // filler left behind the name would be found even though the string compare above passes.
    for (size_t i = std::strlen("Router-2"); i < sizeof config.name; ++i)
        ASSERT_EQ(config.name[i], 0) << "the name's field is zero-filled";

    // The text sent from it changes nothing but what the user set.
    char text[512];
    ASSERT_GT(BuildNetConfigText(config, text, sizeof text), 0);
    EXPECT_STREQ(text, "XID[161]DHCP[0]NAME[Router-2]IP[167838211]SUBNET[4294901760]GATEWAY[167837697]");
}

} // namespace
