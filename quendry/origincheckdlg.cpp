/*
 * Shows controller origins as rows of text, with asking and showing kept apart. RequestOrigins
 * only sends a record; the rows change later, when update code 211 leads to RedrawOrigins, which
 * reads the origin table through GetOriginPoint and lets OriginRowTexts make the cells. Code 201
 * is turned into a click of the retrieve button, so it ends in RequestOrigins too. OnInitDialog
 * must have built the columns before a redraw can fill them.
 */
#include "origincheckdlg.h"

#include "common/pagewindowregistry.h"
#include "config/workparameters.h"
#include "netcncdriver/cnccommandrecord.h"
#include "netcncdriver/netcnconnector.h"
#include "traymenustate.h"

namespace {

constexpr COLORREF kImageMask = RGB(255, 255, 255);

struct Column {
    const char* english;
    const char* chinese;
    int format;
    int width;
};
// The order matches OriginRowTexts: cell 0 is the number, 1 the validity, 2 to 5 the coordinates.
// The Chinese texts are UTF-8 and go through Utf8ToAcp before the list gets them.
const Column kColumns[kOriginColumnCount] = {
    {"No.", "原点序号", LVCFMT_LEFT, 65},  {"Valid", "有效性", LVCFMT_CENTER, 65},
    {"X(mm)", "X(mm)", LVCFMT_CENTER, 80}, {"Y(mm)", "Y(mm)", LVCFMT_CENTER, 80},
    {"Z(mm)", "Z(mm)", LVCFMT_CENTER, 80}, {"R(mm)", "R(mm)", LVCFMT_CENTER, 80},
};

} // namespace

void OriginRowTexts(int index, int valid, double x, double y, double z, double r, BOOL english,
                    CString (&cells)[kOriginColumnCount]) {
    cells[0].Format("Org%02d", index + 1);
    // Blanked before the validity test, so an origin that has become invalid loses its old figures
    // at the next redraw.
    for (int c = 1; c < kOriginColumnCount; ++c)
        cells[c].Empty();
    if (valid <= 0)
        return;
    cells[1] = english ? "Yes" : winport::Utf8ToAcp("有效");
    const double values[4] = {x, y, z, r};
    // Columns 2 to 5 take values 0 to 3; 12.5 shows as "12.500".
    for (int c = 2; c < kOriginColumnCount; ++c)
        cells[c].Format("%.3f", values[c - 2]);
}

BEGIN_MESSAGE_MAP(COriginCheckDlg, CXPropertyPage)
ON_WM_SIZE()
ON_BN_CLICKED(IDC_ORIGIN_RETRIEVE, &COriginCheckDlg::OnRetrieve)
ON_BN_CLICKED(IDC_ORIGIN_SET, &COriginCheckDlg::OnSetOrigin)
ON_BN_CLICKED(IDC_ORIGIN_REFRESH, &COriginCheckDlg::OnRefresh)
ON_MESSAGE(UM_CNC_UPDATE_PARAM, &COriginCheckDlg::OnUpdateParam)
END_MESSAGE_MAP()

COriginCheckDlg::COriginCheckDlg(CNetCNConnector* connector)
    : CXPropertyPage(IDD_ORIGIN_CHECK), m_connector(connector ? connector : &g_MainConnector) {
    // Must come before LoadString, which reads the caption registered here.
    RegisterOriginCheckResources(g_Language == 1);
    caption.LoadString(IDS_ORIGIN_CHECK_CAPTION);
}

void COriginCheckDlg::DoDataExchange(CDataExchange* pDX) {
    CXPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ORIGIN_LIST, list);
}

BOOL COriginCheckDlg::OnInitDialog() {
    CXPropertyPage::OnInitDialog();
    m_hIcon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_ORIGIN_CHECK));
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    AnchorItem(IDC_ORIGIN_LIST, ANCHOR_TOP_LEFT, ANCHOR_BOTTOM_RIGHT);
    // The same anchor for both corners keeps the button's size and moves it with the bottom
    // centre, while the list stretches with the page.
    AnchorItem(IDC_ORIGIN_RETRIEVE, ANCHOR_BOTTOM_CENTER, ANCHOR_BOTTOM_CENTER);
    AnchorItem(IDC_ORIGIN_SET, ANCHOR_BOTTOM_CENTER, ANCHOR_BOTTOM_CENTER);
    // The station's image strip when the program has it, else an empty list of the same image size.
    if (!images.Create(IDB_ORIGIN_IMAGES, 16, 1, kImageMask))
        images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 1);
    list.SetImageList(&images, LVSIL_SMALL);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.EnableMarkSortedColumn();
    const bool english = g_Language == 1;
    for (int c = 0; c < kOriginColumnCount; ++c)
        list.InsertColumn(c, english ? kColumns[c].english : winport::Utf8ToAcp(kColumns[c].chinese),
                          kColumns[c].format, kColumns[c].width);
    return TRUE;
}

void COriginCheckDlg::OnSize(UINT nType, int cx, int cy) {
    CXPropertyPage::OnSize(nType, cx, cy);
    if (nType == SIZE_MINIMIZED)
        return;
    LayoutControls();
    Invalidate();
}

// Only sends the request; the rows change once code 211 arrives. A result above 0 counts as sent,
// 0 as no room for now, below 0 as no connection; either failure is logged and not retried here.
void COriginCheckDlg::RequestOrigins() {
    const CNC_COMMAND_RECORD request = CncReportOriginsRecord();
    const int result = m_connector->SendData(1, 1, &request, sizeof request);
    if (result > 0)
        return;
    // The table stays as it is; the log says why it was not asked for again.
    CString line;
    if (result == 0)
        line = g_Language == 1
                   ? CString("The origins were not asked for: the link to the controller has no room "
                             "for the request now. Try again")
                   : CString(winport::Utf8ToAcp("没有读取原点：与控制器的连接暂时无法发送请求，请重试"));
    else
        line = g_Language == 1 ? CString("The origins were not asked for: the controller is not connected")
                               : CString(winport::Utf8ToAcp("没有读取原点：控制器未连接"));
    PostLogTextTo(0, line);
}

void COriginCheckDlg::RedrawOrigins() {
    // Each row keeps its origin's number as its item data, so a row is found by the origin it shows,
    // wherever a sort by column has put it: the rows keep their order and the highlight its origin.
    int handled = 0;
    for (int i = 0; i < kOriginPointCount; ++i) {
        double x = 0, y = 0, z = 0, r = 0;
        const int valid = GetOriginPoint(i, x, y, z, r);
        // Below 0 ends the walk, whereas 0 keeps the row with blank cells. A stop at i = 5 leaves
        // handled at 5, and the last loop removes the rows whose item data is 5 or more.
        if (valid < 0)
            break;
        CString cells[kOriginColumnCount];
        OriginRowTexts(i, valid, x, y, z, r, g_Language == 1, cells);
        LVFINDINFO find{};
        find.flags = LVFI_PARAM;
        find.lParam = i;
        int row = list.FindItem(&find);
        if (row < 0)
            row = list.InsertItem(LVIF_TEXT | LVIF_PARAM, list.GetItemCount(), cells[0], 0, 0, 0, i);
        for (int c = 0; c < kOriginColumnCount; ++c)
            if (list.GetItemText(row, c) != cells[c])
                list.SetItemText(row, c, cells[c]);
        handled = i + 1;
    }
    // Runs from the last row up, because a deletion moves the rows below it up by one and a
    // forward walk would skip the next.
    for (int row = list.GetItemCount() - 1; row >= 0; --row)
        if (static_cast<int>(list.GetItemData(row)) >= handled)
            list.DeleteItem(row);
}

void COriginCheckDlg::OnRetrieve() {
    RequestOrigins();
}

void COriginCheckDlg::OnSetOrigin() {}

void COriginCheckDlg::OnRefresh() {
    RedrawOrigins();
}

LRESULT COriginCheckDlg::OnUpdateParam(WPARAM wParam, LPARAM lParam) {
    // Done ahead of the switch so that the text is freed whatever the code.
    if (lParam != 0)
        FreePostedText(lParam); // a text that belongs to this window; the page uses none
    switch (static_cast<UINT>(wParam)) {
    case 201:
        // Posted, not called, so this handler returns first and the request then takes the same
        // path as a user's click.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDC_ORIGIN_RETRIEVE, BN_CLICKED), 0);
        break;
    case 211:
        RedrawOrigins();
        break;
    default:
        break;
    }
    return 0;
}
