// Finding controllers and choosing one: USB controllers by their interface class, device files in the
// root folders of local drives, and network controllers found by the caller's server. The selection
// dialog opens every USB and drive device in turn and asks it who it is, keeps the network rows current,
// and lets the user rename a device by editing its row.
#pragma once

#include "hostlink_api.h"
#include "jobupload.h"
#include "usbdevreport.h"
#include "winport.h"

#include <string>
#include <vector>

// The interface class the controllers' USB driver registers.
inline constexpr GUID kControllerInterfaceClass = {
    0x77F49320, 0x16EF, 0x11D2, {0xAD, 0x51, 0x00, 0x60, 0x97, 0xB5, 0x14, 0xDD}};

// USB controllers plus valid device files.
HOSTLINK_API int EnumUSBDevNumbers();
// Runs the selection dialog and opens nothing: on OK the chosen device is named on the connection (port,
// path, id, machine type) and its row returned; -1 on Cancel or for a row outside the devices. entries
// has room for nEntries rows; no more rows than that are listed.
HOSTLINK_API int EnumSlctUSBDevice(HWND hWnd, CUSBDevCnnt* pCnnt, CNetServer* pServer, tagUSBDEVREPORTPARA* entries,
                                   int nEntries);
// "<machine type>(<port>)".
HOSTLINK_API CString GetUSBDeviceTypeName(int type, int port);
// Starts the network search on every local interface; 1, or 0 without a server.
HOSTLINK_API int StartEnumNetCNC(CNetServer* pServer);

namespace hostlink {
// Full paths of the valid device files, ".vrg" files of all drives C: to Z: first, then ".nrg" files.
HOSTLINK_API std::vector<std::string> FindDeviceFiles();
// The display name of a port: USB, drive device, network drive device, and network for any other value.
HOSTLINK_API CString PortDisplayName(int port);
// The port a device path is opened on: 2 for a ".vrg" file, 4 for an ".nrg" file, else 1 (USB).
HOSTLINK_API int PortOfDevicePath(const char* path);
} // namespace hostlink

class HOSTLINK_API CDlgUSBDevSlct : public CDialog {
    DECLARE_DYNAMIC(CDlgUSBDevSlct)
public:
    CDlgUSBDevSlct(CUSBDevCnnt* pCnnt, CNetServer* pServer, tagUSBDEVREPORTPARA* entries, int nEntries,
                   const char* paths, int nUsb, int nFiles);

    CListCtrl m_listDev;
    const char* m_pPaths;              // 256-byte slots, USB paths first
    tagUSBDEVREPORTPARA* m_pEntries;
    int m_nEntries;                    // room in m_pEntries
    int m_nDevices;                    // USB + files, as far as there is room
    int m_nSlct = -1;
    int m_nProbe = 0;
    CUSBDevCnnt* m_pCnnt;
    CNetServer* m_pServer;
    int m_nTicks = 0;
    int m_nUsb;
    int m_nFiles;
    CString m_strText;
    BOOL m_bNetShown = FALSE;
    int m_nRows = 0;                   // rows listed when OK took its row
    BOOL m_bNetPending = FALSE;        // a new network list waits for a label edit to end
    BOOL m_bFirstShown = FALSE;        // the first row has been listed (and shown chosen)

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnDestroy();
    afx_msg void OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void OpenProbe(int index);
    void ProbeStep();
    void ShowNetworkRows();
    void SetStatus(const CString& text);
    // The row the user sees chosen (selected), -1 for none.
    int ChosenRow() const;
    void ChooseRow(int row);
    void ChooseFirstRow();
};
