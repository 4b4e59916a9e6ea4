// The discovery dialog: the user picks a network controller from those that answer on the network.
//
// While it is open the discovery connector runs in discovery mode (probe and settings request every
// probe period, silent controllers dropped after the expiry age). Every 250 ms, and whenever the
// connector reports a changed device list, the rows are brought in step with the connector's list: row r
// shows the r-th listed controller, cells are written only when their text differs, surplus rows are
// deleted from the end, and the columns are sized again when anything changed. Rows follow the list's
// positions (one per XID), so two controllers with the same name are two rows.
//
// A selection is taken by XID: the XID cell of the selected row names the controller, whose profile is
// copied from the connector. "Select" is enabled only while a listed controller is selected; when a
// refresh leaves the highlighted row showing another controller (or none), or the chosen one has expired,
// the choice is dropped and "Select" disabled, so it never names a controller the list does not show
// there. The connector's thread is stopped before the dialog ends, whichever way it ends.
#pragma once

#include "common/mylistctrl.h"
#include "common/resizablelayout.h"
#include "netcncdriver/netcnconnector.h"
#include "winport.h"

inline constexpr UINT IDD_SEARCHING = 145;
inline constexpr UINT IDC_SEARCHING_LIST = 1000;
inline constexpr UINT IDB_SEARCHING_STATES = 135; // 16-pixel images: 0 engaged with a station, 1 free
inline constexpr UINT IDI_STATION = 128;

inline constexpr int kSearchingColumnCount = 33;
inline constexpr int kSearchingXidColumn = 3;

// Registers template 145 (English when english, else Chinese), icon 128 and bitmap 135.
void RegisterSearchingResources(BOOL english);

// Column titles and widths, and the text of one cell of a controller's row.
const char* SearchingColumnTitle(int column);
int SearchingColumnWidth(int column);
CString SearchingCellText(const CNC_PROFILE& profile, int column);

class CSearchingDlg : public CDialogEx, public CRSLayout {
public:
    // connector: the connector to run; null uses g_DiscoveryConnector.
    explicit CSearchingDlg(CWnd* pParent = nullptr, CNetCNConnector* connector = nullptr);
    ~CSearchingDlg() override;

    // The result after OK: the chosen controller.
    DWORD m_dwSelectedXID = 0; // 0: none
    CNC_PROFILE m_selectedProfile{};

    CMyListCtrl m_wndList;
    CImageList m_imageList;
    HICON m_hIcon = nullptr;

    static constexpr UINT_PTR kRefreshTimer = 1;
    static constexpr UINT kRefreshPeriodMs = 250;

    // Where the computer's own addresses come from (written to the trace at start).
    using HostAddressesFn = int (*)(CStringArray& addresses, CStringArray& second);
    static HostAddressesFn s_hostAddresses;

    // Brings the rows in step with the connector's list; true when a row was inserted, changed or deleted.
    bool RefreshRows();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    CWnd* GetLayoutWnd() override { return this; }

    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg LRESULT OnCncNotify(WPARAM wParam, LPARAM lParam);
    afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Selection step for the item a notification names; true when a listed controller is now selected.
    bool SelectionStep(int item);
    bool m_bPlacingChoice = false; // the refresh moves the highlight itself: no selection steps
    void ClearSelection();
    void SizeColumns();
    // Kills the timer, stops the connector and deletes the rows.
    void Finish();

    CNetCNConnector* m_connector;
};
