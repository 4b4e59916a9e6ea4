// The colour list bar and the colour choice dialog.
//
// The bar keeps the design palette in its list's record while it lives: every change made through its
// commands is written to block 17 at once, and the whole record once more when the bar goes. The square
// of the bar's width above the list shows the chosen colour as a circle.
#include "dlgcolorlist.h"
#include "savereport.h"
#include "shareduibase.h"
#include "syspara.h"

#include <algorithm>
#include <mutex>

namespace {

// Builds the dialog's template in code, once per process however many dialogs are made. The layout
// keeps margins of 7: the list spans 7 to 113 of 120 across, and the buttons end at 153 of 160
// down.
void RegisterColorChoiceTemplate() {
    static std::once_flag once;
    std::call_once(once, [] {
        winport::DialogTemplate t;
        t.id = IDD_DLGSLCTCOLOR;
        t.cx = 120;
        t.cy = 160;
        t.items.push_back({(int)IDC_LISTCOLORLIST, "ListBox", "",
                           (DWORD)(WS_TABSTOP | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_NOTIFY), 7, 7, 106,
                           125});
        t.items.push_back({IDOK, "Button", "", (DWORD)(WS_TABSTOP | BS_DEFPUSHBUTTON), 7, 139, 50, 14});
        t.items.push_back({IDCANCEL, "Button", "", (DWORD)(WS_TABSTOP | BS_PUSHBUTTON), 63, 139, 50, 14});
        winport::RegisterDialogTemplate(t);
    });
}

} // namespace

// ---- colour list bar

IMPLEMENT_DYNAMIC(CDlgColorList, CDialogBar)

BEGIN_MESSAGE_MAP(CDlgColorList, CDialogBar)
ON_WM_PAINT()
ON_LBN_SELCHANGE(IDC_LISTCOLORLIST, &CDlgColorList::OnSelchangeListcolorlist)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_SIZE()
ON_WM_CONTEXTMENU()
ON_COMMAND(ID_BTTNADD, &CDlgColorList::OnBttnadd)
ON_COMMAND(ID_BTTNCHANGE, &CDlgColorList::OnBttnchange)
ON_COMMAND(ID_BTTNPARTFILL, &CDlgColorList::OnBttnPartFill)
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CDlgColorList::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    // Init attaches to a child control, so it can run only once the bar and its controls exist.
    const BOOL made = CDialogBar::Create(pParentWnd, nIDTemplate, nStyle, nID);
    if (made)
        Init();
    return made;
}

BOOL CDlgColorList::Create(CWnd* pParentWnd, LPCTSTR lpszTemplateName, UINT nStyle, UINT nID) {
    // Only integer resource ids are accepted, since the id is what the other overload takes. Going
    // through that overload also makes Init run exactly once.
    if (!IS_INTRESOURCE(lpszTemplateName))
        return FALSE;
    return Create(pParentWnd, (UINT)(UINT_PTR)lpszTemplateName, nStyle, nID);
}

BOOL CDlgColorList::Init() {
    // A control may be subclassed only once, so a list that is already attached is left as it is.
    // It must be attached before ResetColorList is called on it.
    if (!m_ColorList.m_hWnd)
        m_ColorList.SubclassDlgItem(IDC_LISTCOLORLIST, this);
    m_ColorList.ResetColorList();
    m_Menu.LoadMenu(IDR_COLORLIST_MENU);
    return 1;
}

// Draws nothing without a selection. The circle fits the space above the list with one pixel to
// spare: in a bar 80 wide OnSize puts the list at y 80, which gives radius 39 about (40,40). The
// colour comes from the item data, not from the palette.
void CDlgColorList::DrawHintCircle(CDC* dc) {
    const int sel = m_ColorList.m_hWnd ? m_ColorList.GetCurSel() : -1;
    if (sel < 0)
        return;
    CRect client, list;
    GetClientRect(client);
    m_ColorList.GetWindowRect(list);
    ScreenToClient(list);
    const int r = std::min(list.top - client.top, client.Width()) / 2 - 1;
    const int cx = (client.left + client.right) / 2;
    const int cy = (list.top + client.top) / 2;
    CBrush brush((COLORREF)m_ColorList.GetItemData(sel));
    CBrush* old = dc->SelectObject(&brush);
    dc->Ellipse(cx - r, cy - r, cx + r, cy + r);
    // The old brush goes back before the local brush is destroyed, as a selected GDI object must
    // not be deleted.
    dc->SelectObject(old);
}

void CDlgColorList::WritePalette(bool report) {
    CString file;
    GetSystemParaFileName(file);
    // A failed save is shown where the user changed a colour; the list keeps the colours either way.
    if (!WriteSystemPara(file, DESIGN_PALETTE_BLOCK, &m_ColorList.m_palette) && report)
        ReportSaveFailed(file);
}

void CDlgColorList::OnPaint() {
    CPaintDC dc(this);
    DrawHintCircle(&dc);
}

void CDlgColorList::OnSelchangeListcolorlist() {
    const int sel = m_ColorList.GetCurSel();
    if (sel < 0)
        return;
    {
        // Paints the new circle at once without waiting for WM_PAINT. The block releases the DC
        // before the view is sent its message.
        CClientDC dc(this);
        DrawHintCircle(&dc);
    }
    // Changes the record in memory only. The index reaches the file with the next WritePalette, at
    // the latest when the bar is destroyed.
    m_ColorList.m_palette.nCurrIndex = sel;
    if (CView* view = MorGetActiveView())
        view->SendMessage(WM_COLORCHANGE, (WPARAM)sel, 0);
}

void CDlgColorList::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    if (nIDCtl == (int)IDC_LISTCOLORLIST && m_ColorList.m_hWnd)
        m_ColorList.DrawItem(lpDrawItemStruct);
    CDialogBar::OnDrawItem(nIDCtl, lpDrawItemStruct);
}

// An owner-drawn list asks for its item height while it is being created, before Init has attached
// m_ColorList. The window check passes over such an early request and leaves it to the base class.
void CDlgColorList::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (nIDCtl == (int)IDC_LISTCOLORLIST && m_ColorList.m_hWnd)
        m_ColorList.MeasureItem(lpMeasureItemStruct);
    CDialogBar::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}

void CDlgColorList::OnSize(UINT nType, int cx, int cy) {
    CDialogBar::OnSize(nType, cx, cy);
    if (!m_hWnd || cx == 0 || cy == 0)
        return;
    // Leaves a square of the bar's width for the circle and gives the list the rest: a bar of 80
    // by 300 puts the list at y 80 with height 220.
    if (CWnd* list = GetDlgItem(IDC_LISTCOLORLIST))
        list->MoveWindow(0, cx, cx, cy - cx);
}

void CDlgColorList::OnContextMenu(CWnd*, CPoint point) {
    if (!m_Menu.m_hMenu)
        return;
    // The point arrives in screen coordinates, which is what TrackPopupMenu expects. The chosen
    // command comes back to this bar.
    if (CMenu* popup = m_Menu.GetSubMenu(0))
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CDlgColorList::OnBttnadd() {
    tagDesignPalette& palette = m_ColorList.m_palette;
    // The colour array has a fixed size, so a full palette ignores the command before any dialog
    // is shown.
    if (palette.nColorNum >= DESIGN_PALETTE_MAX)
        return;
    // An empty list has no last colour: the dialog starts at black.
    const COLORREF start = palette.nColorNum > 0 ? palette.crColor[palette.nColorNum - 1] : RGB(0, 0, 0);
    CColorDialog dlg(start, CC_SOLIDCOLOR | CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    const COLORREF color = dlg.GetColor();
    // The new colour goes in at the old count: with 3 colours it becomes crColor[3] and the count
    // 4. The list position has to equal this index, because OnBttnchange uses the selection as a
    // palette index. The colour itself travels as item data, and the text "A" carries none of it.
    palette.crColor[palette.nColorNum++] = color;
    const int index = m_ColorList.AddString("A");
    m_ColorList.SetItemData(index, (DWORD_PTR)color);
    WritePalette(true);
}

void CDlgColorList::OnBttnchange() {
    const int sel = m_ColorList.GetCurSel();
    if (sel < 0 || sel >= m_ColorList.m_palette.nColorNum)
        return;
    CColorDialog dlg(m_ColorList.m_palette.crColor[sel], CC_SOLIDCOLOR | CC_FULLOPEN, this);
    if (dlg.DoModal() != IDOK)
        return;
    // The colour is held twice, in the record for saving and in the item data for drawing, so both
    // must change together.
    m_ColorList.m_palette.crColor[sel] = dlg.GetColor();
    m_ColorList.SetItemData(sel, (DWORD_PTR)dlg.GetColor());
    WritePalette(true);
    m_ColorList.Invalidate();
}

// The view is sent 0 with the address of a local point. This works only because SendMessage
// returns after the message is handled; a posted message would find the point gone. The main
// window is sent 1 with the selected index, which is -1 when nothing is selected.
void CDlgColorList::OnBttnPartFill() {
    CPoint origin(0, 0);
    if (CView* view = MorGetActiveView())
        view->SendMessage(WM_PARTFILL, 0, reinterpret_cast<LPARAM>(&origin));
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_PARTFILL, 1, (LPARAM)m_ColorList.GetCurSel());
}

void CDlgColorList::OnDestroy() {
    CDialogBar::OnDestroy();
    // The list window still exists at this point, as a parent gets WM_DESTROY before its children.
    // Detaching it does not touch m_palette, a plain member, so the record can still be written
    // afterwards.
    if (m_ColorList.m_hWnd)
        m_ColorList.UnsubclassWindow();
    WritePalette(false); // the bar is going: no message
    m_Menu.DestroyMenu();
}

// ---- colour choice dialog

IMPLEMENT_DYNAMIC(CDlgSlctColor, CDialog)

BEGIN_MESSAGE_MAP(CDlgSlctColor, CDialog)
ON_WM_MEASUREITEM()
END_MESSAGE_MAP()

CDlgSlctColor::CDlgSlctColor(CWnd* pParent)
    : CDialog((RegisterColorChoiceTemplate(), IDD_DLGSLCTCOLOR), pParent) {}

void CDlgSlctColor::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    // The list is attached before its index is transferred. On OK m_nSlctIndex takes the selected
    // position, or -1 for none.
    DDX_Control(pDX, IDC_LISTCOLORLIST, m_ColorList);
    DDX_LBIndex(pDX, IDC_LISTCOLORLIST, m_nSlctIndex);
}

BOOL CDlgSlctColor::OnInitDialog() {
    CDialog::OnInitDialog();
    m_ColorList.ResetColorList();
    return TRUE;
}

// This message arrives while the dialog's controls are being created, before DDX_Control attaches
// the list. The dialog therefore has to answer it, and MeasureItem must not rely on the list's
// window.
void CDlgSlctColor::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct) {
    if (nIDCtl == (int)IDC_LISTCOLORLIST)
        m_ColorList.MeasureItem(lpMeasureItemStruct);
    else
        CDialog::OnMeasureItem(nIDCtl, lpMeasureItemStruct);
}
