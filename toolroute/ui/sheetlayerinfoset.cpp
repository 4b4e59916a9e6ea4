// The layer attribute sheet, its pages and the layer templates (sheetlayerinfoset.h).
#include "sheetlayerinfoset.h"
#include "winport/savefile.h"

#include "decimalword.h"
#include "pagelasermodeset.h"
#include "savereport.h"
#include "shareduibase.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Edits a table of layer records through three property pages and keeps named copies of the table
// in a template file. A chosen list line travels from the table into the pages' members and then
// into their controls; Change takes the way back and puts the record into the table by layer
// number. Line i of the layer list stands for element i of the table, so both are changed
// together. m_Shown holds the pages' values as last shown or stored, and OK compares against it.
// The template file is read whole and searched by name.
constexpr int kSwitches = 16;
constexpr int kStoredMark = 100; // offset 16 of every stored layer
constexpr int kPercentMax = 100;
// Slightly under 1000, so that a frequency a rounding error below 1 kHz still gets the kilohertz
// form.
constexpr double kKiloFloor = 1000 - 0.00001;
constexpr float kMicro = 1000000.0f;
constexpr int kListTopGap = 4;        // the layer list starts this far below the page's top
constexpr int kListBottomGrowth = 12; // and ends this far below its bottom
constexpr int kColumnMargin = 4;
constexpr int kTmplListHeight = 200; // with its drop-down part
// Stands in the record for a list without a selection; the page holds -1 for the same state.
constexpr BYTE kNoChoice = 0xFF;

// GetWindowRect gives screen coordinates, while MoveWindow and Create on a child take the parent's
// client coordinates, hence the conversion.
CRect ChildRect(CWnd& parent, CWnd& child) {
    CRect r;
    child.GetWindowRect(r);
    parent.ScreenToClient(r);
    return r;
}

// The whole templates of the file, in file order.
std::vector<tagLAYERTEMPLATE> ReadTemplates(CFile& file) {
    // The integer division drops an incomplete record at the end: a file of 1200 bytes gives 2
    // templates of 580 and ignores the last 40 bytes.
    std::vector<tagLAYERTEMPLATE> all((size_t)(file.GetLength() / sizeof(tagLAYERTEMPLATE)));
    file.SeekToBegin();
    for (tagLAYERTEMPLATE& t : all)
        if (file.Read(&t, sizeof t) != sizeof t) {
            // The distance from the first element is the number of templates read whole: a failure
            // on the third leaves 2. The resize ends the life of t, so the loop must be left at
            // once.
            all.resize((size_t)(&t - all.data()));
            break;
        }
    return all;
}

// The length is bounded by the field, so a name that fills it without a terminating zero does not
// run on into the count.
CString TemplateName(const tagLAYERTEMPLATE& t) {
    return CString(t.szName, (int)strnlen(t.szName, LAYER_TMPL_NAME_BYTES));
}

// A layer name may fill its field completely, since GetLayerData stores no terminator then; the
// bounded length is what makes it readable again.
CString LayerName(const tagLAYERINFO& layer) {
    return CString(layer.szName, (int)strnlen(layer.szName, LAYER_NAME_BYTES));
}

} // namespace

// A period of 100 gives 10000 Hz and "10.00KHz"; 1500 gives 666.67, plus 0.5 and truncated,
// "667Hz". Zero and negative periods give the empty text, which also keeps the division away from
// zero.
CString GetFreqText(int period) {
    CString text;
    if (period < 1)
        return text;
    const float f = kMicro / (float)period;
    // The single-precision frequency shown as the decimal it stands for.
    const double shown = DecimalValue(f);
    if (shown > kKiloFloor)
        text.Format("%.2fKHz", shown / 1000);
    else
        text.Format("%dHz", WholeWithin<int>(f + 0.5f, WHOLE_TRUNCATE, 0));
    return text;
}

// Walks from the start because a trail byte cannot be told from a single byte when looked at
// alone. With maxBytes 3 and two double-byte characters, n reaches 2, the next step would make 4,
// and 2 bytes are returned. A lead byte at the very end counts as one byte.
CString CutAtCharBoundary(const CString& text, int maxBytes) {
    const char* s = text;
    int n = 0;
    while (n < text.GetLength()) {
        const int step = IsDBCSLeadByte((BYTE)s[n]) && n + 1 < text.GetLength() ? 2 : 1;
        if (n + step > maxBytes)
            break;
        n += step;
    }
    return text.Left(n);
}

// ---- base page

IMPLEMENT_DYNCREATE(CPageLayerBaseAttr, CPropertyPage)

CPageLayerBaseAttr::CPageLayerBaseAttr() : CPropertyPage(IDD_PAGE_LAYERBASEATTR) {}

void CPageLayerBaseAttr::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Typed values are held to their record fields (a signed 16-bit layer number, an unsigned 16-bit value)
    // and refused with the range rather than stored cut; a number Change stores must also be one the table
    // keeps (above 0).
    DDX_Text(pDX, IDC_LAYER_NUMBER, m_nLayer);
    // The lower limit depends on who reads the page. OnLayerOK reads it too, and the number is 0
    // until a layer is shown, so a fixed limit of 1 would refuse OK on an untouched sheet.
    DDV_MinMaxInt(pDX, m_nLayer, m_bStoring ? 1 : INT16_MIN, INT16_MAX);
    DDX_CBIndex(pDX, IDC_LAYER_CHOICE1, m_nChoice1);
    DDX_CBIndex(pDX, IDC_LAYER_CHOICE2, m_nChoice2);
    DDX_Text(pDX, IDC_LAYER_VALUE, m_nValue);
    DDV_MinMaxInt(pDX, m_nValue, 0, UINT16_MAX);
    DDX_Text(pDX, IDC_LAYER_NAME, m_strName);
}

// The entries go in before the base call, because that call runs DoDataExchange and an index can
// only be selected in a list that already has its lines. The two strings of each list must have
// consecutive ids.
BOOL CPageLayerBaseAttr::OnInitDialog() {
    const std::pair<int, int> lists[] = {{IDC_LAYER_CHOICE1, IDS_LAYER_CHOICE1_FIRST},
                                         {IDC_LAYER_CHOICE2, IDS_LAYER_CHOICE2_FIRST}};
    for (auto [id, first] : lists)
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(id)))
            for (int i = 0; i < 2; ++i) {
                CString entry;
                entry.LoadString(first + i);
                combo->AddString(entry);
            }
    return CPropertyPage::OnInitDialog();
}

// Fills the members only; the controls follow when the caller runs UpdateData(FALSE).
void CPageLayerBaseAttr::SetLayerData(const tagLAYERINFO& layer) {
    m_nLayer = layer.nLayer;
    m_nChoice1 = layer.byBase1 == kNoChoice ? -1 : layer.byBase1;
    m_nChoice2 = layer.byBase2 == kNoChoice ? -1 : layer.byBase2;
    // The unsigned cast undoes the signed storage: 40000 is kept in the record as -25536 and comes
    // back as 40000.
    m_nValue = (uint16_t)layer.nValue;
    m_strName = LayerName(layer);
}

// Writes only this page's fields and leaves the others to the other pages, so the caller hands in
// a zeroed record.
void CPageLayerBaseAttr::GetLayerData(tagLAYERINFO& layer) const {
    layer.nLayer = (int16_t)m_nLayer;
    // Each choice has its own byte; a list without a selection marks only its own.
    layer.byBase1 = m_nChoice1 < 0 ? kNoChoice : (BYTE)m_nChoice1;
    layer.byBase2 = m_nChoice2 < 0 ? kNoChoice : (BYTE)m_nChoice2;
    layer.nValue = (int16_t)m_nValue;
    const CString name = CutAtCharBoundary(m_strName, LAYER_NAME_BYTES);
    // The whole field is cleared first: OnLayerOK compares records byte by byte, and remains of a
    // longer name would make equal names differ.
    memset(layer.szName, 0, sizeof layer.szName);
    memcpy(layer.szName, (LPCTSTR)name, (size_t)name.GetLength());
}

// ---- I/O page

IMPLEMENT_DYNCREATE(CPageLayerIOCtrl, CPropertyPage)

CPageLayerIOCtrl::CPageLayerIOCtrl() : CPropertyPage(IDD_PAGE_LAYERIOCTRL) {}

// The sixteen check boxes must have consecutive ids, starting at IDC_LAYER_IOFIRST.
void CPageLayerIOCtrl::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    for (int i = 0; i < kSwitches; ++i)
        DDX_Check(pDX, IDC_LAYER_IOFIRST + i, m_bSwitch[i]);
}

void CPageLayerIOCtrl::SetLayerData(const tagLAYERINFO& layer) {
    // Bit i becomes exactly 0 or 1, the values a check box takes: a word of 5 sets switches 0 and
    // 2 and clears the rest.
    for (int i = 0; i < kSwitches; ++i)
        m_bSwitch[i] = (layer.wIOBits >> i) & 1;
}

void CPageLayerIOCtrl::GetLayerData(tagLAYERINFO& layer) const {
    // The word is built up from zero, so a box that was unticked clears its bit.
    uint16_t bits = 0;
    for (int i = 0; i < kSwitches; ++i)
        if (m_bSwitch[i])
            bits |= (uint16_t)(1u << i);
    layer.wIOBits = bits;
}

// ---- time page

IMPLEMENT_DYNCREATE(CPageLayerTimeCtrl, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageLayerTimeCtrl, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_LAYER_PERIOD1SPIN, &CPageLayerTimeCtrl::OnDeltaposPeriod1)
ON_NOTIFY(UDN_DELTAPOS, IDC_LAYER_PERCENTSPIN, &CPageLayerTimeCtrl::OnDeltaposPercent)
ON_NOTIFY(UDN_DELTAPOS, IDC_LAYER_TIME1SPIN, &CPageLayerTimeCtrl::OnDeltaposTime)
ON_NOTIFY(UDN_DELTAPOS, IDC_LAYER_PERIOD2SPIN, &CPageLayerTimeCtrl::OnDeltaposPeriod2)
END_MESSAGE_MAP()

CPageLayerTimeCtrl::CPageLayerTimeCtrl() : CPropertyPage(IDD_PAGE_LAYERTIMECTRL) {}

void CPageLayerTimeCtrl::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    // Each is a signed 16-bit field of the record.
    DDX_Text(pDX, IDC_LAYER_TIME1, m_nTime);
    // Zero and negative values pass here; for a period they only leave the frequency text empty.
    DDV_MinMaxInt(pDX, m_nTime, INT16_MIN, INT16_MAX);
    DDX_Text(pDX, IDC_LAYER_PERIOD1, m_nPeriod1);
    DDV_MinMaxInt(pDX, m_nPeriod1, INT16_MIN, INT16_MAX);
    DDX_Text(pDX, IDC_LAYER_PERCENT, m_nPercent);
    DDV_MinMaxInt(pDX, m_nPercent, INT16_MIN, INT16_MAX);
    DDX_Text(pDX, IDC_LAYER_PERIOD2, m_nPeriod2);
    DDV_MinMaxInt(pDX, m_nPeriod2, INT16_MIN, INT16_MAX);
}

// The base call comes first, as it creates the state of the controls; the frequency texts are not
// part of DoDataExchange and have to be set apart.
BOOL CPageLayerTimeCtrl::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    RefreshFreqTexts();
    return TRUE;
}

// Works from the members, not from the edit fields, so it is called after each place that changes
// a period. A page not opened yet has no window and gets its texts from OnInitDialog.
void CPageLayerTimeCtrl::RefreshFreqTexts() {
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(IDC_LAYER_FREQ1, GetFreqText(m_nPeriod1));
    SetDlgItemText(IDC_LAYER_FREQ2, GetFreqText(m_nPeriod2));
}

// The record's names do not match the page's: nTime2 is the first period, nTime3 the second, and
// nTime1 the plain time. GetLayerData must keep the same pairing.
void CPageLayerTimeCtrl::SetLayerData(const tagLAYERINFO& layer) {
    m_nTime = layer.nTime1;
    m_nPeriod1 = layer.nTime2;
    m_nPercent = layer.nPercent;
    m_nPeriod2 = layer.nTime3;
}

void CPageLayerTimeCtrl::GetLayerData(tagLAYERINFO& layer) const {
    layer.nTime1 = (int16_t)m_nTime;
    layer.nTime2 = (int16_t)m_nPeriod1;
    layer.nPercent = (int16_t)m_nPercent;
    layer.nTime3 = (int16_t)m_nPeriod2;
    // Set on each record the pages produce, so m_Shown and the record compared with it both carry
    // the mark.
    layer.nStored = kStoredMark;
}

// Shared by the four spin handlers. StepBySpin's result decides whether the texts are set again;
// for the percent and the time this changes nothing visible.
void CPageLayerTimeCtrl::Spin(NMHDR* pNMHDR, LRESULT* pResult, int& value, int least, int most) {
    if (StepBySpin(*this, pNMHDR, pResult, value, least, most))
        RefreshFreqTexts();
}

void CPageLayerTimeCtrl::OnDeltaposPeriod1(NMHDR* pNMHDR, LRESULT* pResult) {
    // The least value of 1 keeps a spun period in the range where GetFreqText has a text to show.
    Spin(pNMHDR, pResult, m_nPeriod1, 1, INT_MAX);
}

void CPageLayerTimeCtrl::OnDeltaposPercent(NMHDR* pNMHDR, LRESULT* pResult) {
    Spin(pNMHDR, pResult, m_nPercent, 1, kPercentMax);
}

void CPageLayerTimeCtrl::OnDeltaposTime(NMHDR* pNMHDR, LRESULT* pResult) {
    Spin(pNMHDR, pResult, m_nTime, 1, INT_MAX);
}

void CPageLayerTimeCtrl::OnDeltaposPeriod2(NMHDR* pNMHDR, LRESULT* pResult) {
    Spin(pNMHDR, pResult, m_nPeriod2, 1, INT_MAX);
}

// ---- sheet

IMPLEMENT_DYNAMIC(CSheetLayerInfoSet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetLayerInfoSet, CPropertySheet)
ON_LBN_SELCHANGE(IDC_LAYER_LIST, &CSheetLayerInfoSet::OnSelChangelayerList)
ON_CBN_SELCHANGE(IDC_LAYER_TMPLLIST, &CSheetLayerInfoSet::OnSelchangeTmplName)
ON_BN_CLICKED(IDC_LAYER_CHANGE, &CSheetLayerInfoSet::OnBttnChange)
ON_BN_CLICKED(IDC_LAYER_TMPL, &CSheetLayerInfoSet::OnBttnTmpl)
ON_BN_CLICKED(IDC_LAYER_DELETE, &CSheetLayerInfoSet::OnBttnDel)
ON_COMMAND(IDOK, &CSheetLayerInfoSet::OnLayerOK)
END_MESSAGE_MAP()

CSheetLayerInfoSet::CSheetLayerInfoSet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CSheetLayerInfoSet::CSheetLayerInfoSet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

// The constructors do not call this, so the caller does before opening the sheet. The pages are
// members and are added by address; they live as long as the sheet.
void CSheetLayerInfoSet::AddPages() {
    AddPage(&m_pageBase);
    AddPage(&m_pageIO);
    AddPage(&m_pageTime);
}

CString CSheetLayerInfoSet::TemplateFileName() {
    CString file = LAYER_TMPL_FILE_NAME;
    // Takes the bare file name and replaces it with the full path in the same string.
    GetINIFileName(file);
    return file;
}

// The base call must come first: the tab control, the active page and the buttons that are moved
// below exist only after it. The caller fills m_arLayerInfo before, since the list is filled from
// it here.
BOOL CSheetLayerInfoSet::OnInitDialog() {
    CPropertySheet::OnInitDialog();

    // A column for the two lists at the left: the sheet grows, the tab control and the page move over.
    CRect sheet;
    GetWindowRect(sheet);
    SetWindowPos(nullptr, 0, 0, sheet.Width() + LEFT_COLUMN, sheet.Height(), SWP_NOMOVE | SWP_NOZORDER);
    CTabCtrl* tab = GetTabControl();
    CRect tabRect = ChildRect(*this, *tab);
    tabRect.OffsetRect(LEFT_COLUMN, 0);
    tabRect.right += TAB_GROWTH;
    tab->MoveWindow(tabRect);
    CRect pageRect;
    if (CPropertyPage* page = GetActivePage()) {
        pageRect = ChildRect(*this, *page);
        pageRect.OffsetRect(LEFT_COLUMN, 0);
        pageRect.right += TAB_GROWTH;
        page->MoveWindow(pageRect);
    }

    CRect tmplRect(kColumnMargin, tabRect.top, LEFT_COLUMN - kColumnMargin, tabRect.top + kTmplListHeight);
    m_comboTmpl.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
                       tmplRect, this, IDC_LAYER_TMPLLIST);
    // Needs the combo box created just above, as it adds the lines straight to the control.
    AddInitTmplName();
    CRect listRect(kColumnMargin, pageRect.top + kListTopGap, LEFT_COLUMN - kColumnMargin,
                   pageRect.bottom + kListBottomGrowth);
    // Without LBS_SORT, so AddString appends and the lines keep the order of the table.
    m_listLayer.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS |
                           LBS_NOTIFY,
                       listRect, this, IDC_LAYER_LIST);

    // OK, Cancel and Apply move right; Apply becomes Change; Template and Delete join the row.
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    if (ok && cancel && apply) {
        const CRect okRect = ChildRect(*this, *ok);
        // The distance between two neighbouring buttons, gap included. If it is 80, the three
        // buttons move 160 - 80 = 80 to the right, and Template starts at 80, one step before the
        // end of the new column.
        const int step = ChildRect(*this, *cancel).left - okRect.left;
        for (CWnd* b : {ok, cancel, apply}) {
            CRect r = ChildRect(*this, *b);
            r.OffsetRect(LEFT_COLUMN - step, 0);
            b->MoveWindow(r);
        }
        // With the new id a click on the button reaches OnBttnChange instead of the sheet's own
        // Apply handling.
        apply->SetDlgCtrlID(IDC_LAYER_CHANGE);
        CString text;
        text.LoadString(IDS_LAYER_CHANGE);
        apply->SetWindowText(text);
        // A property sheet keeps Apply disabled until a page reports a modification, but Change
        // must be usable from the start.
        apply->EnableWindow(TRUE);
        CFont* font = apply->GetFont();
        const CRect changeRect = ChildRect(*this, *apply);
        CRect tmplButton(LEFT_COLUMN - step, changeRect.top, LEFT_COLUMN - step + okRect.Width(),
                         changeRect.bottom);
        text.LoadString(IDS_LAYER_TMPL);
        m_bttnTmpl.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, tmplButton, this,
                          IDC_LAYER_TMPL);
        CRect delButton = changeRect;
        delButton.OffsetRect(step, 0);
        text.LoadString(IDS_LAYER_DELETE);
        m_bttnDel.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, delButton, this,
                         IDC_LAYER_DELETE);
        // Controls created by hand start with the system font; they take the one the dialog's
        // buttons have.
        m_bttnTmpl.SetFont(font);
        m_bttnDel.SetFont(font);
        m_comboTmpl.SetFont(font);
        m_listLayer.SetFont(font);
    }

    FillLayerList();
    // No layer is shown yet, so the pages' starting values are the reference; without this OK
    // would be refused before the user typed anything.
    m_Shown = PagesLayer();
    CenterWindow();
    return TRUE;
}

// Starts from a zeroed record, so fields no page writes are equal in each result and cannot upset
// the comparison in OnLayerOK.
tagLAYERINFO CSheetLayerInfoSet::PagesLayer() const {
    tagLAYERINFO layer{};
    m_pageBase.GetLayerData(layer);
    m_pageIO.GetLayerData(layer);
    m_pageTime.GetLayerData(layer);
    return layer;
}

void CSheetLayerInfoSet::OnLayerOK() {
    // The table changes only by Change: values typed on the pages since they last showed a layer would be
    // dropped without a word, so OK is refused until they are stored or the layer is shown again.
    for (CPropertyPage* page :
         {(CPropertyPage*)&m_pageBase, (CPropertyPage*)&m_pageIO, (CPropertyPage*)&m_pageTime})
        if (page->GetSafeHwnd() && !page->UpdateData(TRUE))
            return;
    const tagLAYERINFO typed = PagesLayer();
    // The comparison is by value: a percent changed from 20 to 30 stops OK, while one changed and
    // typed back to 20 does not.
    if (memcmp(&typed, &m_Shown, sizeof typed) != 0) {
        AfxMessageBox(IDS_LAYER_NOT_STORED, MB_ICONEXCLAMATION);
        return;
    }
    OnSheetOK();
}

// Layer 3 named "Edge" gives "3.Edge".
CString CSheetLayerInfoSet::LayerLine(const tagLAYERINFO& layer) {
    CString line;
    line.Format("%d.%s", (int)layer.nLayer, (LPCTSTR)LayerName(layer));
    return line;
}

void CSheetLayerInfoSet::FillLayerList() {
    m_listLayer.ResetContent();
    // The index advances only past a layer that stays, because RemoveAt moves the next one into
    // the place just freed. Layers numbered 0 or below leave the table itself, not only the list.
    for (int i = 0; i < m_arLayerInfo.GetSize();) {
        if (m_arLayerInfo[i].nLayer <= 0) {
            m_arLayerInfo.RemoveAt(i);
            continue;
        }
        m_listLayer.AddString(LayerLine(m_arLayerInfo[i]));
        ++i;
    }
}

void CSheetLayerInfoSet::OnSelChangelayerList() {
    const int sel = m_listLayer.GetCurSel();
    if (sel < 0 || sel >= m_arLayerInfo.GetSize())
        return;
    const tagLAYERINFO layer = m_arLayerInfo[sel];
    m_pageBase.SetLayerData(layer);
    m_pageIO.SetLayerData(layer);
    m_pageTime.SetLayerData(layer);
    m_pageTime.RefreshFreqTexts();
    // Taken from the pages rather than from the record, since the record may hold something the
    // pages do not carry over unchanged, such as another value in nStored.
    m_Shown = PagesLayer();
    for (CPropertyPage* page :
         {(CPropertyPage*)&m_pageBase, (CPropertyPage*)&m_pageIO, (CPropertyPage*)&m_pageTime})
        if (page->GetSafeHwnd())
            page->UpdateData(FALSE);
}

void CSheetLayerInfoSet::OnBttnChange() {
    // A page whose fields do not read back stores nothing.
    for (CPropertyPage* page :
         {(CPropertyPage*)&m_pageBase, (CPropertyPage*)&m_pageIO, (CPropertyPage*)&m_pageTime}) {
        // Raised only around the reading and lowered before any return, so that a later OK is
        // again checked with the wide limits.
        m_pageBase.m_bStoring = true;
        const bool read = !page->GetSafeHwnd() || page->UpdateData(TRUE);
        m_pageBase.m_bStoring = false;
        if (!read)
            return;
    }
    tagLAYERINFO layer{};
    m_pageBase.GetLayerData(layer);
    m_pageIO.GetLayerData(layer);
    m_pageTime.GetLayerData(layer);
    // The values now count as stored, so OK accepts them.
    m_Shown = layer;
    const CString line = LayerLine(layer);
    // Relies on the table ascending by layer number. With layers 1, 3 and 5, storing 4 passes 1
    // and 3 and inserts before 5; storing 3 replaces the second entry.
    for (int i = 0; i < m_arLayerInfo.GetSize(); ++i) {
        if (m_arLayerInfo[i].nLayer == layer.nLayer) {
            // The line is replaced in its place; when it was the chosen one it stays chosen.
            const bool chosen = m_listLayer.GetCurSel() == i;
            m_arLayerInfo[i] = layer;
            // A list box line has no call to change its text, so it is deleted and inserted again;
            // deleting loses the selection, which is why it was asked for before.
            m_listLayer.DeleteString((UINT)i);
            m_listLayer.InsertString(i, line);
            if (chosen)
                m_listLayer.SetCurSel(i);
            return;
        }
        if (m_arLayerInfo[i].nLayer > layer.nLayer) {
            m_arLayerInfo.InsertAt(i, layer);
            m_listLayer.InsertString(i, line);
            return;
        }
    }
    // Reached when the table is empty or the new number is above all others.
    m_arLayerInfo.Add(layer);
    m_listLayer.AddString(line);
}

// The pages keep showing the deleted layer's values, and m_Shown stays as well, so OK is not held
// up by the deletion.
void CSheetLayerInfoSet::OnBttnDel() {
    const int sel = m_listLayer.GetCurSel();
    if (sel < 0 || sel >= m_arLayerInfo.GetSize())
        return;
    m_listLayer.DeleteString((UINT)sel);
    m_arLayerInfo.RemoveAt(sel);
}

// Saves the table, not the values on the pages: what was typed but not stored with Change is not
// in the template.
void CSheetLayerInfoSet::OnBttnTmpl() {
    CString name;
    m_comboTmpl.GetWindowText(name);
    if (name.IsEmpty()) {
        AfxMessageBox(IDS_LAYER_TMPLNAME_EMPTY, MB_ICONERROR);
        return;
    }
    // One byte less than the field, so the zeroed record always keeps a terminating zero after a
    // new name.
    name = CutAtCharBoundary(name, LAYER_TMPL_NAME_BYTES - 1);
    // The change goes to a copy that replaces the file once written: a failed write keeps the templates.
    CSaveFile file;
    if (!file.OpenCopy(TemplateFileName())) {
        ReportSaveFailed(TemplateFileName());
        return;
    }
    try {
        const std::vector<tagLAYERTEMPLATE> all = ReadTemplates(file);
        size_t at = 0;
        // Ends at the first template of that name, or at the size of the list, which means a new
        // one is appended.
        while (at < all.size() && TemplateName(all[at]) != name)
            ++at;
        tagLAYERTEMPLATE t{};
        memcpy(t.szName, (LPCTSTR)name, (size_t)name.GetLength());
        if (at < all.size())
            memcpy(t.szName, all[at].szName, sizeof t.szName); // the name field stays as it was
        // The true count is kept even when it is above 16, though only the first 16 layers fit;
        // the reader limits it again.
        t.nCount = (int32_t)m_arLayerInfo.GetSize();
        for (int i = 0; i < LAYER_TMPL_LAYERS && i < m_arLayerInfo.GetSize(); ++i)
            t.layers[i] = m_arLayerInfo[i];
        // Each template takes 580 bytes, so index 2 is written at 1160. Appending also overwrites
        // an incomplete record left at the end.
        file.Seek((LONGLONG)(at * sizeof t), CFile::begin);
        file.Write(&t, sizeof t);
        file.Close();
        // Only after Close has succeeded does a new name enter the list; an overwritten template
        // is already there.
        if (at == all.size())
            m_comboTmpl.AddString(name);
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        ReportSaveFailed(TemplateFileName()); // the layers stay on the page as the user set them
    }
}

void CSheetLayerInfoSet::AddInitTmplName() {
    if (!PathFileExists(TemplateFileName()))
        return;
    // Emptied only once a file is known to exist, so that filling it again does not double the
    // names.
    m_comboTmpl.ResetContent();
    CFile file;
    if (!file.Open(TemplateFileName(), CFile::modeReadWrite))
        return;
    try {
        for (const tagLAYERTEMPLATE& t : ReadTemplates(file))
            m_comboTmpl.AddString(TemplateName(t));
    } catch (CException* e) {
        e->Delete();
    }
    // Closes the file without throwing, unlike Close, which matters here outside the try block.
    file.Abort();
}

void CSheetLayerInfoSet::OnSelchangeTmplName() {
    const int sel = m_comboTmpl.GetCurSel();
    if (sel < 0)
        return;
    CString name;
    // While this notification runs, the edit part still holds the previous text, so the name is
    // taken from the list line.
    m_comboTmpl.GetLBText(sel, name);
    CFile file;
    if (!PathFileExists(TemplateFileName()) || !file.Open(TemplateFileName(), CFile::modeReadWrite))
        return;
    // Declared outside the try block: after a read error it is empty, the search finds nothing and
    // the table stays as it was.
    std::vector<tagLAYERTEMPLATE> all;
    try {
        all = ReadTemplates(file);
    } catch (CException* e) {
        e->Delete();
    }
    file.Abort();
    for (const tagLAYERTEMPLATE& t : all) {
        if (TemplateName(t) != name)
            continue;
        m_arLayerInfo.RemoveAll();
        // A stored count of 20 becomes 16 and a negative one 0, so the loop stays inside the
        // record's array.
        const int count = std::clamp<int>(t.nCount, 0, LAYER_TMPL_LAYERS);
        for (int i = 0; i < count; ++i) {
            // A copy is needed because the array's Add takes a non-const reference and t is const.
            tagLAYERINFO layer = t.layers[i];
            m_arLayerInfo.Add(layer);
        }
        // Also drops template layers numbered 0 or below. The pages are not touched; they change
        // when a line is chosen.
        FillLayerList();
        return;
    }
}
