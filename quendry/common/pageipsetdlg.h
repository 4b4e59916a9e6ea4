// The controller network address dialog: the name of the current controller, whether it takes its
// address by DHCP, and its fixed address, subnet mask and default gateway. The caller fills m_profile
// before DoModal and, after OK, reads m_bDHCP, the three result addresses and m_strName; the dialog
// sends nothing itself (FillNetConfig builds the record the caller sends).
//
// OK checks what the controller would be told before the dialog closes: a name that fits and that the
// settings text can carry, and, for a fixed address, an address a controller can use, a mask of
// contiguous ones and a gateway inside that subnet (or none). A refused value is named in a message box
// and keeps the dialog open. With DHCP on the addresses shown are returned as they are, unchecked.
#pragma once

#include "netcncdriver/cncprofile.h"
#include "winport.h"

inline constexpr UINT IDD_PAGE_IP_SET = 147;
inline constexpr UINT IDC_IPSET_DHCP = 1039;
inline constexpr UINT IDC_IPSET_FIXED = 1040;
inline constexpr UINT IDC_IPSET_NAME = 1041;
inline constexpr UINT IDC_IPSET_GATEWAY = 1044;
inline constexpr UINT IDC_IPSET_ADDRESS = 1045;
inline constexpr UINT IDC_IPSET_MASK = 1046;
inline constexpr UINT IDC_IPSET_ADDRESS_LABEL = 1047;
inline constexpr UINT IDC_IPSET_MASK_LABEL = 1048;
inline constexpr UINT IDC_IPSET_GATEWAY_LABEL = 1049;

inline constexpr int kIpSetNameMax = 60; // characters of the name edit

// Registers template 147 and icon 128.
void RegisterPageIPSetResources();

// One address as typed: the number of fields filled (0 to 4) and the value, first field in the top byte.
struct IpSetAddress {
    int fields;
    DWORD value;
};

// Checks a fixed address setting; returns 0 when it can be used, else the id of the control holding the
// first refused value, with the message to show (English when english, else Chinese).
UINT CheckIpSetAddresses(IpSetAddress ip, IpSetAddress mask, IpSetAddress gateway, BOOL english,
                         CString* message);
// Checks a name: returns FALSE with the message when the settings text could not carry it.
BOOL CheckIpSetName(const CString& name, BOOL english, CString* message);

class CPageIPSetDlg : public CDialog {
public:
    explicit CPageIPSetDlg(CWnd* pParent = nullptr);

    // The record of the settings text for the controller xid from the dialog's results: name, DHCP,
    // address, mask and gateway; every other field is marked as not to be sent.
    void FillNetConfig(DWORD xid, CNC_NET_CONFIG* config) const;

    CIPAddressCtrl m_ctrlGateway; // 1044
    CIPAddressCtrl m_ctrlIP;      // 1045
    CIPAddressCtrl m_ctrlMask;    // 1046
    CString m_strName;            // edit 1041, at most 60 characters
    CNC_PROFILE m_profile{};      // filled by the caller: DHCP, IP, SUBNET, GATEWAY and NAME are shown
    int m_bDHCP = 1;              // 1: the controller obtains its address automatically
    DWORD m_dwResultIP = 0;       // written on OK, first field in the top byte
    DWORD m_dwResultMask = 0;
    DWORD m_dwResultGateway = 0;
    HICON m_hIcon = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnDhcp();
    afx_msg void OnFixed();
    DECLARE_MESSAGE_MAP()

private:
    void EnableAddresses(BOOL enable);
    BOOL IsEnglish() const;
};
