/*
 * Lets the user edit a controller's name and network settings and turns the accepted input into a
 * configuration record. The constructor registers the dialog's template and icon, and OnInitDialog
 * fills the controls from m_profile, which the caller must set before showing the dialog. OnOK
 * checks the name, and for a fixed address the three address fields, and stores the addresses in
 * the result members only when the checks pass. FillNetConfig reads those members, so it belongs
 * after a dialog closed with OK. Addresses are handled as DWORDs with the first number in the top
 * byte.
 */
#include "common/pageipsetdlg.h"

#include "traymenustate.h"

#include <cstring>

namespace {

constexpr UINT kStationIcon = 128;

// Picks one of two UTF-8 literals and converts it to the system code page. Some results serve as
// format strings, so both languages must keep the same placeholders in the same order.
CString Text(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh));
}

CString Dotted(DWORD a) {
    CString s;
    s.Format("%u.%u.%u.%u", (a >> 24) & 0xFF, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
    return s;
}

// A unicast address of classes A to C outside the loopback network.
bool IsHostAddress(DWORD a) {
    const DWORD first = a >> 24;
    return first >= 1 && first <= 223 && first != 127;
}

// Ones from the top, then zeros, leaving at least two host addresses (prefix 1 to 30).
bool IsUsableMask(DWORD m) {
    const DWORD hosts = ~m;
    return m != 0 && (hosts & (hosts + 1)) == 0 && hosts >= 3;
}

// Neither the network address nor the broadcast address of its subnet.
bool IsInsideSubnet(DWORD a, DWORD m) {
    const DWORD host = a & ~m;
    return host != 0 && host != ~m;
}

} // namespace

void RegisterPageIPSetResources() {
    winport::RegisterIcon(kStationIcon);
    auto zh = [](const char* text) { return winport::Utf8ToAcp(text); };
    constexpr DWORD kTab = WS_TABSTOP;
    winport::DialogTemplate t;
    t.id = IDD_PAGE_IP_SET;
    t.caption = zh("IP地址设置");
    t.cx = 207;
    t.cy = 163;
    // WS_GROUP on the first radio button, with the second directly after it, makes the two exclude
    // each other. Keep them adjacent when adding controls.
    t.items = {
        {-1, "Button", zh("设置 IP 地址"), BS_GROUPBOX, 7, 7, 193, 128},
        {(int)IDC_IPSET_DHCP, "Button", zh("自动获得 IP 地址"), kTab | WS_GROUP | BS_AUTORADIOBUTTON, 17, 20,
         150, 10},
        {(int)IDC_IPSET_FIXED, "Button", zh("使用下面的 IP 地址"), BS_AUTORADIOBUTTON, 17, 34, 150, 10},
        {-1, "Static", zh("设备名称"), SS_RIGHT, 17, 52, 50, 8},
        {(int)IDC_IPSET_NAME, "Edit", "", kTab | WS_BORDER | ES_AUTOHSCROLL, 72, 50, 118, 14},
        {(int)IDC_IPSET_ADDRESS_LABEL, "Static", zh("IP 地址"), SS_RIGHT, 17, 74, 50, 8},
        {(int)IDC_IPSET_ADDRESS, "SysIPAddress32", "", kTab, 72, 72, 118, 14},
        {(int)IDC_IPSET_MASK_LABEL, "Static", zh("子网掩码"), SS_RIGHT, 17, 96, 50, 8},
        {(int)IDC_IPSET_MASK, "SysIPAddress32", "", kTab, 72, 94, 118, 14},
        {(int)IDC_IPSET_GATEWAY_LABEL, "Static", zh("默认网关"), SS_RIGHT, 17, 118, 50, 8},
        {(int)IDC_IPSET_GATEWAY, "SysIPAddress32", "", kTab, 72, 116, 118, 14},
        {IDOK, "Button", zh("更改设置"), kTab | BS_DEFPUSHBUTTON, 88, 142, 54, 14},
        {IDCANCEL, "Button", zh("放 弃"), kTab | BS_PUSHBUTTON, 146, 142, 54, 14},
    };
    winport::RegisterDialogTemplate(t);
}

// Writes the message only on failure, so the caller shows it only when the result is FALSE.
BOOL CheckIpSetName(const CString& name, BOOL english, CString* message) {
    // The settings text ends a value at "]" and has no escape for it.
    if (name.FindOneOf("[]") >= 0) {
        *message =
            Text(english, "The device name must not contain \"[\" or \"]\".", "设备名称不能包含“[”或“]”。");
        return FALSE;
    }
    return TRUE;
}

// Gives the control ID of the first field found wrong, for the caller to focus, or 0 when all is
// well. The order matters: completeness comes first, and the mask is proved usable before any
// subnet test relies on it.
UINT CheckIpSetAddresses(IpSetAddress ip, IpSetAddress mask, IpSetAddress gateway, BOOL english,
                         CString* message) {
    struct Named {
        IpSetAddress address;
        UINT id;
        const char* en;
        const char* zh;
    };
    const Named all[] = {{ip, IDC_IPSET_ADDRESS, "IP address", "IP 地址"},
                         {mask, IDC_IPSET_MASK, "subnet mask", "子网掩码"},
                         {gateway, IDC_IPSET_GATEWAY, "default gateway", "默认网关"}};
    for (const Named& n : all) {
        // A blank gateway means none; any other field left blank is an incomplete address.
        if (n.address.fields == 4 || (n.id == IDC_IPSET_GATEWAY && n.address.fields == 0))
            continue;
        // The cast is needed because Format takes variable arguments; the temporary text lives
        // until the call ends.
        message->Format(Text(english, "The %s is incomplete: fill in all four numbers.",
                             "%s不完整，请填写全部四个数字。"),
                        static_cast<const char*>(Text(english, n.en, n.zh)));
        return n.id;
    }
    const CString ipText = Dotted(ip.value), maskText = Dotted(mask.value), gwText = Dotted(gateway.value);
    if (!IsHostAddress(ip.value)) {
        message->Format(
            Text(english, "The IP address %s cannot be used by a controller.", "IP 地址 %s 不能用于设备。"),
            static_cast<const char*>(ipText));
        return IDC_IPSET_ADDRESS;
    }
    if (!IsUsableMask(mask.value)) {
        message->Format(Text(english,
                             "The subnet mask %s is not valid: it must be a run of ones followed by zeros, "
                             "such as 255.255.255.0.",
                             "子网掩码 %s 无效，应为连续的 1 后接 0，例如 255.255.255.0。"),
                        static_cast<const char*>(maskText));
        return IDC_IPSET_MASK;
    }
    if (!IsInsideSubnet(ip.value, mask.value)) {
        message->Format(Text(english,
                             "The IP address %s is the network or broadcast address of its subnet %s.",
                             "IP 地址 %s 是其子网 %s 的网络地址或广播地址。"),
                        static_cast<const char*>(ipText), static_cast<const char*>(maskText));
        return IDC_IPSET_ADDRESS;
    }
    if (gateway.fields == 0 || gateway.value == 0)
        return 0;
    if (!IsHostAddress(gateway.value) || !IsInsideSubnet(gateway.value, mask.value) ||
        gateway.value == ip.value) {
        message->Format(Text(english, "The default gateway %s cannot be used.", "默认网关 %s 不可用。"),
                        static_cast<const char*>(gwText));
        return IDC_IPSET_GATEWAY;
    }
    if ((gateway.value & mask.value) != (ip.value & mask.value)) {
        message->Format(Text(english, "The default gateway %s is not in the subnet of %s/%s.",
                             "默认网关 %s 不在 %s/%s 的子网内。"),
                        static_cast<const char*>(gwText), static_cast<const char*>(ipText),
                        static_cast<const char*>(maskText));
        return IDC_IPSET_GATEWAY;
    }
    return 0;
}

BEGIN_MESSAGE_MAP(CPageIPSetDlg, CDialog)
ON_BN_CLICKED(IDC_IPSET_DHCP, &CPageIPSetDlg::OnDhcp)
ON_BN_CLICKED(IDC_IPSET_FIXED, &CPageIPSetDlg::OnFixed)
END_MESSAGE_MAP()

CPageIPSetDlg::CPageIPSetDlg(CWnd* pParent) : CDialog(IDD_PAGE_IP_SET, pParent) {
    // Must come before LoadIcon, which looks up the icon registered here, and before the dialog is
    // created from its template.
    RegisterPageIPSetResources();
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(kStationIcon));
}

// Language 1 selects English; any other value gives the Chinese texts.
BOOL CPageIPSetDlg::IsEnglish() const {
    return g_Language == 1;
}

void CPageIPSetDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_IPSET_GATEWAY, m_ctrlGateway);
    DDX_Control(pDX, IDC_IPSET_ADDRESS, m_ctrlIP);
    DDX_Control(pDX, IDC_IPSET_MASK, m_ctrlMask);
    DDX_Text(pDX, IDC_IPSET_NAME, m_strName);
    // The length check must directly follow the DDX_Text of the name, since MFC applies it to the
    // control exchanged last. On failure UpdateData(TRUE) returns FALSE and OnOK stops.
    DDV_MaxChars(pDX, m_strName, kIpSetNameMax);
}

BOOL CPageIPSetDlg::OnInitDialog() {
    // The base call runs the first data exchange, which attaches the three address controls. Using
    // them before it would reach no window.
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    m_ctrlGateway.SetAddress(m_profile.gateway);
    m_ctrlIP.SetAddress(m_profile.ip);
    m_ctrlMask.SetAddress(m_profile.subnet);
    m_bDHCP = m_profile.dhcp != 0;
    // The profile's name may fill its array without a terminator, so the length is bounded by the
    // array size.
    m_strName = CString(m_profile.name, static_cast<int>(strnlen(m_profile.name, sizeof m_profile.name)));
    EnableAddresses(!m_bDHCP);
    CheckRadioButton(IDC_IPSET_DHCP, IDC_IPSET_FIXED, m_bDHCP ? IDC_IPSET_DHCP : IDC_IPSET_FIXED);
    // A second exchange is needed to show the name, which was set after the one in the base call.
    UpdateData(FALSE);
    return TRUE;
}

// The name field is left out, so it can be edited in both modes.
void CPageIPSetDlg::EnableAddresses(BOOL enable) {
    m_ctrlIP.EnableWindow(enable);
    m_ctrlMask.EnableWindow(enable);
    m_ctrlGateway.EnableWindow(enable);
}

// The radio buttons take no part in DoDataExchange; this handler and OnFixed keep m_bDHCP in step
// with them, and OnOK relies on that flag.
void CPageIPSetDlg::OnDhcp() {
    m_bDHCP = 1;
    EnableAddresses(FALSE);
}

void CPageIPSetDlg::OnFixed() {
    m_bDHCP = 0;
    EnableAddresses(TRUE);
}

void CPageIPSetDlg::OnOK() {
    if (!UpdateData(TRUE)) // the name's length check has shown its message
        return;
    CString message;
    if (!CheckIpSetName(m_strName, IsEnglish(), &message)) {
        AfxMessageBox(message, MB_OK | MB_ICONWARNING);
        GetDlgItem(IDC_IPSET_NAME)->SetFocus();
        return;
    }
    IpSetAddress ip{}, mask{}, gateway{};
    // GetAddress returns how many of the four numbers are filled in, which lets the check tell a
    // blank field from a typed 0.0.0.0. The fields are read with DHCP too, and their values are
    // then stored without the address checks.
    gateway.fields = m_ctrlGateway.GetAddress(gateway.value);
    ip.fields = m_ctrlIP.GetAddress(ip.value);
    mask.fields = m_ctrlMask.GetAddress(mask.value);
    if (!m_bDHCP) {
        if (const UINT bad = CheckIpSetAddresses(ip, mask, gateway, IsEnglish(), &message)) {
            AfxMessageBox(message, MB_OK | MB_ICONWARNING);
            GetDlgItem(bad)->SetFocus();
            return;
        }
    }
    m_dwResultGateway = gateway.value;
    m_dwResultIP = ip.value;
    m_dwResultMask = mask.value;
    // The dialog is ended directly, as the base OnOK would only repeat the data exchange done
    // above.
    EndDialog(IDOK);
}

void CPageIPSetDlg::FillNetConfig(DWORD xid, CNC_NET_CONFIG* config) const {
    // Clearing the record first also supplies the name's terminator, as the copy below adds none.
    std::memset(config, 0, sizeof *config);
    // At most size - 1 bytes are copied, so a longer name is cut and the last byte stays 0.
    const int length = std::min(m_strName.GetLength(), static_cast<int>(sizeof config->name) - 1);
    std::memcpy(config->name, static_cast<const char*>(m_strName), length);
    config->xid = xid;
    config->dhcp = m_bDHCP ? 1 : 0;
    config->ip = m_dwResultIP;
    config->subnet = m_dwResultMask;
    config->gateway = m_dwResultGateway;
    // A 0 in these fields would be sent and would clear the controller's head settings and sizes.
    config->tProtect = config->noForce = config->loForce = config->hiForce = CNC_SIZE_NOT_GIVEN;
    config->xMax = config->zMax = CNC_SIZE_NOT_GIVEN;
}
