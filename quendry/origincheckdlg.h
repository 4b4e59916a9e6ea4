// The origin check page: the twelve origins stored in the connected controller, asked for with one
// command record and shown as the tray dialog stores the controller's answers in the origin table.
//
// The page never reads the controller itself: each origin report goes into the origin table (the tray
// dialog's work) and the page redraws from the table on update code 211. A connect (code 201) asks for the
// origins again without a user action. A redraw writes only the cells whose text changed.
#pragma once

#include "common/mylistctrl.h"
#include "common/resizablelayout.h"
#include "common/xpropertypage.h"
#include "winport.h"

class CNetCNConnector;

inline constexpr UINT IDD_ORIGIN_CHECK = 183;
inline constexpr UINT IDS_ORIGIN_CHECK_CAPTION = 120;
inline constexpr UINT IDB_ORIGIN_IMAGES = 135; // 16-pixel images; the rows show none
inline constexpr UINT IDI_ORIGIN_CHECK = 128;
inline constexpr int IDC_ORIGIN_LIST = 1081;
inline constexpr int IDC_ORIGIN_RETRIEVE = 1082;
inline constexpr int IDC_ORIGIN_SET = 1083;     // hidden and disabled; does nothing
inline constexpr int IDC_ORIGIN_REFRESH = 1084; // hidden and disabled; redraws the list
inline constexpr int kOriginColumnCount = 6;

// Registers template 183, its caption string and icon 128, English (english set) or Chinese.
void RegisterOriginCheckResources(BOOL english);

// The texts of an origin's row: "Org%02d" with index + 1; when valid is above 0 the valid text ("Yes" in
// English, "有效" otherwise) and X, Y, Z and R as "%.3f", else empty cells.
void OriginRowTexts(int index, int valid, double x, double y, double z, double r, BOOL english,
                    CString (&cells)[kOriginColumnCount]);

class COriginCheckDlg : public CXPropertyPage, public CRSLayout {
public:
    // The page works with the main connector unless given another one.
    explicit COriginCheckDlg(CNetCNConnector* connector = nullptr);

    void RequestOrigins();
    void RedrawOrigins();

    CMyListCtrl list;
    CImageList images;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    CWnd* GetLayoutWnd() override { return this; }

    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnRetrieve();
    afx_msg void OnSetOrigin();
    afx_msg void OnRefresh();
    afx_msg LRESULT OnUpdateParam(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    CNetCNConnector* m_connector;
    HICON m_hIcon = nullptr;
};
