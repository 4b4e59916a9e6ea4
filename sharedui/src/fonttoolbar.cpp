// The font choice bar, its name list and the preview window.
//
// Lists: the group list holds the two system groups (item data 0 and 1) and one item per user font
// group (item data FONT_GROUP_USER); the name list holds, for a system group, the installed faces whose
// first byte says Chinese (128 or more) or Western, and for a user group the display names of its files
// with their index in the three user font tables as item data; the set list holds the character sets of
// the selected font that the "CHARSET" table names. Sizes are shown in the user's length unit and kept
// as item data in hundredths of a millimetre.
#include "fonttoolbar.h"
#include "decimalword.h"
#include "savereport.h"

#include "shareduibase.h"
#include "syspara.h"
#include "textbarres.h"
#include "truetypering.h"
#include "unitedit.h"
#include "userfont.h"
#include "wholenumber.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr UINT kBarStyle = 0x40002834;
constexpr UINT kBarId = 32882;
// A COLORREF keeps red in its low byte and blue in its high one: 0xFF0000 is pure blue, 0x80FFFF a
// light yellow and 0x0000FF pure red.
constexpr COLORREF kBlueText = 0xFF0000;
constexpr COLORREF kPreviewBack = 0x80FFFF;
constexpr COLORREF kPreviewInk = 0x0000FF;
constexpr int kPreviewWidth = 240, kPreviewHeight = 80;
// A negative height asks GDI for the em height instead of the cell height. The outlines are taken
// at this large size and scaled down when drawn, so the shapes do not depend on the size of the
// preview window.
constexpr int kSampleFontHeight = -512;
// The item data of a size entry: the size in hundredths of a millimetre, rounded on its decimal, so that
// an entry chosen gives back the size it was made for.
DWORD_PTR SizeData(double mm) {
    // With 3.5 mm the word is 350; the selection handlers divide it by 100.0 to get 3.5 back.
    return (DWORD_PTR)WholeWithin<LONG>(DecimalWord(mm, 2, DECIMAL_ROUND), WHOLE_TRUNCATE, 0);
}

#ifndef CLIP_TT_ALWAYS
constexpr BYTE CLIP_TT_ALWAYS = 2 << 4;
#endif

// The character set table of "CHARSET", one for the process.
std::mutex g_charSetLock;
// Two parallel arrays: the name at an index belongs to the number at the same index. Both are read
// and filled under g_charSetLock.
CStringArray g_charSetNames;
CWordArray g_charSetNumbers;

// Takes the lock itself and the mutex is not recursive, so a caller must not hold it already. The
// index may be outdated once the lock is released, which is why GetFontCharSetTableEntry checks
// the range again.
int CharSetIndex(int number) {
    std::lock_guard<std::mutex> g(g_charSetLock);
    for (int i = 0; i < g_charSetNumbers.GetSize(); ++i)
        if (g_charSetNumbers[i] == number)
            return i;
    return -1;
}

void LoadCharSetTable(const CString& ini) {
    std::lock_guard<std::mutex> g(g_charSetLock);
    GetININameValue(ini, "CHARSET", g_charSetNumbers, g_charSetNames);
}

CString FontIniFile() {
    CString file = "Font.ini";
    GetINIFileName(file);
    return file;
}

// The cast matters where char is signed: a first byte of 0xB0 would read as -80 and never reach
// 128. A null or empty name counts as Western.
bool IsChineseName(const char* name) {
    return name && (BYTE)name[0] >= 128;
}

// Gives the first position with that item data, or -1, which can go straight to SetCurSel to clear
// the selection.
int ItemWithData(const CComboBox& list, DWORD_PTR data) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItemData(i) == data)
            return i;
    return -1;
}

// Gives an empty text when nothing is selected, which IsChineseName then treats as Western.
CString SelectedText(const CComboBox& list) {
    CString text;
    if (list.GetCurSel() >= 0)
        list.GetLBText(list.GetCurSel(), text);
    return text;
}

// The font enumeration fills its target list through these, on the user interface thread.
CComboBox* g_pEnumList = nullptr;
// Set together with g_pEnumList by EnumFaces; a negative value switches the Chinese or Western
// filter off.
int g_nEnumGroup = 0;

// Faces beginning with '@' are the variants for vertical writing and are left out. Each path
// returns 1, since 0 would end the enumeration early.
int CALLBACK AddFaceOfGroup(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD, LPARAM) {
    const char* name = lf->lfFaceName;
    if (name[0] == '@' ||
        (g_nEnumGroup >= 0 && IsChineseName(name) != (g_nEnumGroup == FONT_GROUP_INDEX_CHINESE)))
        return 1;
    // Windows reports a face once for each character set it supports when asked with
    // DEFAULT_CHARSET, so a name already listed is passed over.
    if (g_pEnumList->FindStringExact(-1, name) >= 0)
        return 1;
    const int i = g_pEnumList->AddString(name);
    // For a system face the item data packs two text metrics. It is not a table index, so readers
    // must check that a user group is selected before using it as one.
    g_pEnumList->SetItemData(i, MAKELONG(tm->tmHeight, tm->tmAveCharWidth));
    return 1;
}

// Adds a character set once, and only if the "CHARSET" table has a name for it. The item data is
// the set's number, which is how the other methods find the entry again.
int CALLBACK AddCharSetOfFace(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM) {
    const int entry = CharSetIndex(lf->lfCharSet);
    if (entry >= 0 && ItemWithData(*g_pEnumList, lf->lfCharSet) < 0) {
        CString name;
        int number = 0;
        GetFontCharSetTableEntry(entry, name, number);
        g_pEnumList->SetItemData(g_pEnumList->AddString(name), (DWORD_PTR)number);
    }
    return 1;
}

// group -1: every face that the character set holds.
void EnumFaces(CComboBox& list, int group, BYTE charSet, const char* face, FONTENUMPROC proc) {
    // Zeroed first, so copying at most LF_FACESIZE - 1 characters leaves the name terminated, and
    // with no face given the empty name asks for all faces.
    LOGFONT lf{};
    lf.lfCharSet = charSet;
    if (face)
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    // The callbacks find their target through these two globals. EnumFontFamiliesEx calls them
    // before it returns, so the pointer is needed just for that call and is cleared after it; a
    // nested enumeration would lose its list.
    g_pEnumList = &list;
    g_nEnumGroup = group;
    CClientDC dc(nullptr);
    EnumFontFamiliesEx(dc.GetSafeHdc(), &lf, proc, 0, 0);
    g_pEnumList = nullptr;
}

using sharedui::SendToActiveView;

} // namespace

int GetFontCharSetTableSize() {
    std::lock_guard<std::mutex> g(g_charSetLock);
    return (int)g_charSetNumbers.GetSize();
}

// On a bad index name and number stay untouched, so the result must be checked before they are
// used.
BOOL GetFontCharSetTableEntry(int index, CString& name, int& number) {
    std::lock_guard<std::mutex> g(g_charSetLock);
    if (index < 0 || index >= g_charSetNumbers.GetSize())
        return FALSE;
    name = g_charSetNames[index];
    number = g_charSetNumbers[index];
    return TRUE;
}

// ---- the preview

IMPLEMENT_DYNAMIC(CShowFontStyleWnd, CWnd)

BEGIN_MESSAGE_MAP(CShowFontStyleWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CShowFontStyleWnd::CShowFontStyleWnd() : m_nScript(FONT_SCRIPT_WESTERN), m_nGroup(FONT_GROUP_INDEX_WESTERN) {}

// The window is a disabled popup, so it takes neither mouse nor keyboard from the open list beside
// it. It is created without WS_VISIBLE and first appears through MoveWindow.
BOOL CShowFontStyleWnd::OwnCreate(CWnd* pOwner) {
    LPCTSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_OWNDC);
    return CreateEx(0, cls, "", WS_POPUP | WS_DISABLED | WS_BORDER | 8, 0, 0, kPreviewWidth, kPreviewHeight,
                    pOwner ? pOwner->GetSafeHwnd() : nullptr, nullptr);
}

// Also shows the window, and keeps its size and z-order. The position is in screen coordinates, as
// for each popup. Without SWP_NOACTIVATE the preview would take the activation and the open name
// list would close.
void CShowFontStyleWnd::MoveWindow(int x, int y) {
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// For a user group the font is the path of its file, for a system group the face name;
// DrawFontSample decides by the group which of the two it reads.
void CShowFontStyleWnd::SetNewFontStyle(const CString& font, int script, int group) {
    m_strFont = font;
    m_nScript = script;
    m_nGroup = group;
    if (m_hWnd) {
        Invalidate();
        // Paints at once instead of waiting for the message queue to run empty, so the sample
        // keeps up with the highlight moving through the list.
        UpdateWindow();
    }
}

// Keeps the script and group of the last call with three arguments and changes the font alone. In
// a user group the display name is turned into its file path; a name not found there is passed on
// as it is.
void CShowFontStyleWnd::SetNewFontStyle(const CString& name) {
    CString font = name;
    if (m_nGroup > FONT_GROUP_INDEX_WESTERN)
        for (int i = 0; i < m_arrFontName.GetSize(); ++i)
            if (m_arrFontName[i] == name && i < m_arrFontPath.GetSize()) {
                // Names and paths share their index. Where two files have the same display name,
                // the first one is shown.
                font = m_arrFontPath[i];
                break;
            }
    SetNewFontStyle(font, m_nScript, m_nGroup);
}

// Copies both arrays, so the preview does not follow later changes to the bar's own tables.
void CShowFontStyleWnd::SetFontNamePathArray(const CStringArray& paths, const CStringArray& names) {
    m_arrFontPath.Copy(paths);
    m_arrFontName.Copy(names);
}

void CShowFontStyleWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    DrawFontSample(&dc, client);
}

// Collects the sample's outlines into rings, either glyph by glyph from a user font file or in one
// go from a system font, then scales and centres them in the rectangle. Both sources end in the
// same drawing code.
void CShowFontStyleWnd::DrawFontSample(CDC* dc, const CRect& rect) {
    CString sample;
    sharedui::RegisterTextBarResources();
    sample.LoadString(m_nScript == FONT_SCRIPT_WESTERN ? IDS_FONTSAMPLE_WESTERN : IDS_FONTSAMPLE_CHINESE);
    CRingArray rings;
    if (m_nGroup > FONT_GROUP_INDEX_WESTERN) {
        SendToActiveView(WM_CLOSEUSERFONTFILE, 0, 0, false);
        TEXTMETRIC tm{};
        const int head = ReadFontHead(m_strFont, tm, 0);
        // Without a usable head no glyph can be read, so a message takes the place of the sample
        // and the background is not painted.
        if (head <= 0) {
            CString text;
            text.LoadString(IDS_USERFONT_UNREADABLE);
            dc->TextOut(rect.left + 10, rect.top + 10, text);
            return;
        }
        const BYTE* p = (const BYTE*)(LPCTSTR)sample;
        const int n = sample.GetLength();
        // The first byte decides for the whole sample whether the characters advance by the fixed
        // font height or by their own widths.
        const bool chinese = n > 0 && p[0] >= 128;
        double advance = 0;
        for (int i = 0; i < n; ++i) {
            int code = p[i];
            // A byte of 128 or more starts a two-byte character, with the first byte as the low
            // part of the code: 0xB0 0xA1 gives 176 + 161 * 256 = 41392. The last byte of the text
            // has no partner and is taken alone.
            if (code >= 128 && i + 1 < n)
                code += p[++i] * 256;
            CRingArray glyph;
            // A negative width means the glyph could not be had; it is skipped and leaves no gap,
            // as the advance is not moved either.
            const int width = ReadNewFontWord(glyph, m_strFont, code, head);
            if (width < 0)
                continue;
            glyph.MoveGraph(advance, 0, 0);
            rings.Add(glyph);
            advance += chinese ? tm.tmHeight : width;
        }
    } else {
        CFont font;
        // The font is selected just while the outlines are read. It must be out of the device
        // context again before the CFont goes out of scope at the end of this block.
        font.CreateFont(kSampleFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                        CLIP_TT_ALWAYS, PROOF_QUALITY, DEFAULT_PITCH, m_strFont);
        CFont* old = dc->SelectObject(&font);
        GetTTFStringBorder(rings, dc, POINT{0, 0}, sample);
        dc->SelectObject(old);
    }

    CBrush back(kPreviewBack);
    CBrush* oldBrush = dc->SelectObject(&back);
    dc->Rectangle(rect);
    dc->SelectObject(oldBrush);
    const CDRect box = rings.GetOutRect();
    const double w = box.right - box.left, h = box.bottom - box.top;
    // With no outline, or one without width or height, the empty background stays; the divisions
    // below would otherwise be by zero.
    if (rings.GetRingNumbers() == 0 || w <= 0 || h <= 0)
        return;
    // The smaller ratio makes the whole sample fit without distortion. An outline of 1000 by 500
    // in a rectangle of 240 by 80 gives min(0.24, 0.16) = 0.16, so it is drawn 160 by 80 and
    // starts (240 - 160) / 2 = 40 from the left.
    const double scale = std::min(rect.Width() / w, rect.Height() / h);
    const CPoint offset(rect.left + WholeWithin<int>((rect.Width() - w * scale) / 2, WHOLE_TRUNCATE, 0),
                        rect.top + WholeWithin<int>((rect.Height() - h * scale) / 2, WHOLE_TRUNCATE, 0));
    CBrush ink(kPreviewInk);
    oldBrush = dc->SelectObject(&ink);
    // Without a pen the rings are filled only; an outline would thicken the small characters.
    CPen* oldPen = (CPen*)dc->SelectStockObject(NULL_PEN);
    rings.Draw(dc, offset, CDPoint(box.left, box.top), scale, scale);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

// ---- the name list

IMPLEMENT_DYNCREATE(CFontListCmbBox, CComboBox)

BEGIN_MESSAGE_MAP(CFontListCmbBox, CComboBox)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

HBRUSH CFontListCmbBox::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // Besides colouring the text, this serves as the notice that the highlight moved: the open
    // list asks for its colours whenever it repaints, and the current selection is then shown in
    // the status line and the preview.
    HBRUSH brush = CComboBox::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(kBlueText);
    if (nCtlColor != CTLCOLOR_LISTBOX)
        return brush;
    const CString text = SelectedText(*this);
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd()))
        frame->SetMessageText(text);
    // The pointer is set at the end of CFontToolBar::OnCreate; until then the list works without a
    // preview.
    if (m_pShowWnd && m_pShowWnd->m_hWnd && GetCurSel() >= 0) {
        m_pShowWnd->SetNewFontStyle(text);
        CRect list;
        (pWnd ? pWnd : this)->GetWindowRect(&list);
        // For the list box message pWnd is the dropped list itself, so the preview stands at its
        // right edge, level with its top.
        m_pShowWnd->MoveWindow(list.right, list.top);
    }
    return brush;
}

// ---- the bar

IMPLEMENT_DYNAMIC(CFontToolBar, CToolBar)

BEGIN_MESSAGE_MAP(CFontToolBar, CToolBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_CMB_CHARSET, &CFontToolBar::OnSelChangeLangID)
ON_CBN_SELCHANGE(IDC_CMB_FONTGROUP, &CFontToolBar::OnSelchangeCmbfontgroup)
ON_CBN_SELCHANGE(IDC_CMB_FONTNAME, &CFontToolBar::OnSelchangeCmbfontname)
ON_CBN_SELCHANGE(IDC_CMB_FONTHEIGHT, &CFontToolBar::OnSelchangeCmbfontheight)
ON_CBN_SELCHANGE(IDC_CMB_FONTWIDTH, &CFontToolBar::OnSelchangeCmbfontwidth)
ON_CBN_DROPDOWN(IDC_CMB_FONTNAME, &CFontToolBar::OnFontNameDropDown)
ON_CBN_CLOSEUP(IDC_CMB_FONTNAME, &CFontToolBar::OnFontNameCloseUp)
ON_COMMAND(ID_BTTN_ABSSIZE, &CFontToolBar::OnBttnAbsSize)
ON_UPDATE_COMMAND_UI(ID_BTTN_ABSSIZE, &CFontToolBar::OnUpdateBttnAbsSize)
ON_COMMAND(ID_BTTN_SPLITTEXT, &CFontToolBar::OnBttnSplitText)
ON_COMMAND(ID_BTTN_DELTEXTINTERSECT, &CFontToolBar::OnBttnDelTextIntersect)
ON_UPDATE_COMMAND_UI(ID_BTTN_HEIGHT_MARK, &CFontToolBar::OnUpdateAlwaysChecked)
ON_UPDATE_COMMAND_UI(ID_BTTN_WIDTH_MARK, &CFontToolBar::OnUpdateAlwaysChecked)
ON_WM_KILLFOCUS()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CFontToolBar::CFontToolBar() : m_dSize{40, 40}, m_nWord(0), m_nAbsSize(0), m_nCurrCharSet(DEFAULT_CHARSET) {
    // The resources must be registered before the toolbar and the group names are loaded from
    // them, and the character set table must be filled before OnCreate builds the character set
    // list.
    sharedui::RegisterTextBarResources();
    LoadCharSetTable(FontIniFile());
    m_unit = ReadUnitRecord(SYSPARA_LENGTH_UNIT_BLOCK);
}

// CreateEx runs OnCreate, which makes and fills the lists, before the toolbar resource is loaded.
// SetItemRect has to come last, because it looks up the lists' places among the loaded buttons.
int CFontToolBar::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), kBarId) ||
        !LoadToolBar(IDR_FONT_TOOLBAR))
        return 0;
    SetItemRect();
    // As its own owner the bar receives the commands of its buttons, which its message map
    // handles.
    GetToolBarCtrl().SetOwner(this);
    return 1;
}

// Builds the format first, then the text: with 2 decimals the format becomes "%.2f%s", and 40 mm
// at a factor of 1 gives "40.00" followed by the unit label. Entries are searched by this text, so
// every place that adds a size must use it.
CString CFontToolBar::SizeText(double mm) const {
    CString format, text;
    format.Format("%%.%df%s", m_unit.nDecimals, "%s");
    text.Format(format, mm / m_unit.dFactor, m_unit.szLabel);
    return text;
}

// The position in the list is itself the group index. This holds because the list is not sorted
// and SetInitFontGroup adds the two system groups before the user groups. It is -1 when nothing is
// selected.
int CFontToolBar::GroupIndex() const {
    return m_cmbFontGroup.GetCurSel();
}

// Both system groups give the same word, so whoever reads it back must tell them apart by the font
// name. Callers first check that a group is selected, as there is no item data to read otherwise.
int32_t CFontToolBar::GroupWord() const {
    const int g = GroupIndex();
    return g == FONT_GROUP_INDEX_CHINESE || g == FONT_GROUP_INDEX_WESTERN
               ? FONT_GROUP_SYSTEM
               : (int32_t)m_cmbFontGroup.GetItemData(g);
}

int CFontToolBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (!m_font.GetSafeHandle())
        sharedui::CreateBarControlFont(m_font);
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP;
    // The name list alone is sorted. Its positions therefore differ from those in the user font
    // tables, and the item data has to carry the table index.
    if (!m_cmbCharSet.Create(list | CBS_DROPDOWNLIST, CRect(0, 0, 96, 240), this, IDC_CMB_CHARSET) ||
        !m_cmbFontGroup.Create(list | CBS_DROPDOWNLIST, CRect(0, 0, 128, 240), this, IDC_CMB_FONTGROUP) ||
        !m_cmbFontName.Create(list | CBS_DROPDOWNLIST | CBS_SORT, CRect(0, 0, 128, 300), this,
                              IDC_CMB_FONTNAME) ||
        !m_cmbFontHeight.Create(list | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 112, 300), this,
                                IDC_CMB_FONTHEIGHT) ||
        !m_cmbFontWidth.Create(list | CBS_DROPDOWN | CBS_AUTOHSCROLL, CRect(0, 0, 112, 300), this,
                               IDC_CMB_FONTWIDTH))
        return -1;
    for (CComboBox* c :
         {&m_cmbCharSet, &m_cmbFontGroup, (CComboBox*)&m_cmbFontName, &m_cmbFontHeight, &m_cmbFontWidth})
        c->SetFont(&m_font);
    // The order matters: the user fonts must be loaded before the stored choice is looked up in
    // them, the widths are copied from the heights, and SetInitValue selects among entries the
    // other three have added.
    SetInitFontGroup();
    SetInitFontHeight();
    SetInitFontWidth();
    SetInitValue();
    m_wndShowFont.OwnCreate(this);
    // SetInitValue ran before the preview window existed, so its selection did not reach the
    // preview; the first font is handed over here.
    if (m_cmbFontName.GetCurSel() >= 0) {
        const CString name = SelectedText(m_cmbFontName);
        const int g = GroupIndex();
        const int script = IsChineseName(name) ? FONT_SCRIPT_CHINESE : FONT_SCRIPT_WESTERN;
        const int index = (int)m_cmbFontName.GetItemData(m_cmbFontName.GetCurSel());
        m_wndShowFont.SetNewFontStyle(g > FONT_GROUP_INDEX_WESTERN && index < m_arrUserFontPath.GetSize()
                                          ? m_arrUserFontPath[index]
                                          : name,
                                      script, g);
    }
    m_wndShowFont.ShowWindow(SW_HIDE);
    // Connected last, so that the colour messages sent while the lists were being filled could not
    // touch a preview that was not ready.
    m_cmbFontName.m_pShowWnd = &m_wndShowFont;
    return 0;
}

// Each list lies over a button with the same command id as the list. A list whose id is not in the
// toolbar is skipped and stays where it was created.
void CFontToolBar::SetItemRect() {
    const struct {
        CWnd* list;
        int width;
        int dropped;
    } places[] = {{&m_cmbCharSet, 96, 240},
                  {&m_cmbFontGroup, 128, 240},
                  {&m_cmbFontName, 128, 300},
                  {&m_cmbFontHeight, 112, 300},
                  {&m_cmbFontWidth, 112, 300}};
    for (const auto& p : places) {
        const UINT id = (UINT)p.list->GetDlgCtrlID();
        const int index = CommandToIndex(id);
        if (index < 0)
            continue;
        // A separator's width can be set freely, so the button becomes a gap as wide as the list.
        SetButtonInfo(index, id, TBBS_SEPARATOR, p.width);
        CRect r;
        GetItemRect(index, &r);
        // For a drop-down list the height given here includes the dropped part, not just the
        // visible field.
        p.list->SetWindowPos(nullptr, r.left, r.top, p.width, p.dropped,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
}

// The system groups must go in first and in this order, since their positions are compared with
// the FONT_GROUP_INDEX constants.
void CFontToolBar::SetInitFontGroup() {
    CString text;
    text.LoadString(IDS_FONTGROUP_CHINESE);
    m_cmbFontGroup.SetItemData(m_cmbFontGroup.AddString(text), FONT_GROUP_INDEX_CHINESE);
    text.LoadString(IDS_FONTGROUP_WESTERN);
    m_cmbFontGroup.SetItemData(m_cmbFontGroup.AddString(text), FONT_GROUP_INDEX_WESTERN);
    LoadUserDefFontInfo();
}

// Builds three parallel tables of path, group and display name, whose common index serves as item
// data in the name list. It appends without clearing, so it may run just once for a bar.
void CFontToolBar::LoadUserDefFontInfo() {
    CStringArray folders, keys;
    GetININameString(FontIniFile(), "FONT PATH", folders, keys);
    for (int i = 0; i < folders.GetSize(); ++i) {
        CString pattern = folders[i];
        if (pattern.IsEmpty())
            continue;
        if (pattern.Right(1) != "\\")
            pattern += "\\";
        pattern += "*.vfn";
        CFileFind finder;
        for (BOOL more = finder.FindFile(pattern); more;) {
            // FindNextFile returns FALSE already for the last file while its data is still valid,
            // so the result is kept for the loop test and the file is handled first.
            more = finder.FindNextFile();
            if (!finder.IsDots())
                m_arrUserFontPath.Add(finder.GetFilePath());
        }
    }
    for (int i = 0; i < m_arrUserFontPath.GetSize(); ++i) {
        CString group, name;
        GetFontGroupAndGroup(m_arrUserFontPath[i], group, name);
        m_arrUserFontGroup.Add(group);
        m_arrUserFontName.Add(name);
        // A group enters the list with the first of its files; later files of the same group find
        // it among the entries before them.
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j)
            seen = m_arrUserFontGroup[j] == group;
        if (!seen)
            m_cmbFontGroup.SetItemData(m_cmbFontGroup.AddString(group), FONT_GROUP_USER);
    }
    m_wndShowFont.SetFontNamePathArray(m_arrUserFontPath, m_arrUserFontName);
}

void CFontToolBar::SetInitFontHeight() {
    CWordArray values;
    CStringArray keys;
    GetININameValue(FontIniFile(), "FONTHEIGHT", values, keys);
    // The values are tenths of a millimetre: 35 is shown as 3.5 mm and stored as 350, the same
    // hundredths that SizeData gives.
    for (int i = 0; i < values.GetSize(); ++i) {
        const int at = m_cmbFontHeight.AddString(SizeText(values[i] * 0.1));
        m_cmbFontHeight.SetItemData(at, (DWORD_PTR)values[i] * 10);
    }
}

// Copies texts and item data from the height list, which must therefore be filled already.
void CFontToolBar::SetInitFontWidth() {
    for (int i = 0; i < m_cmbFontHeight.GetCount(); ++i) {
        CString text;
        m_cmbFontHeight.GetLBText(i, text);
        m_cmbFontWidth.SetItemData(m_cmbFontWidth.AddString(text), m_cmbFontHeight.GetItemData(i));
    }
}

// Restores the choice that OnDestroy stored. If the record cannot be read, the sizes keep their
// defaults from the constructor. A user font that is no longer in the tables leaves group and name
// unselected.
void CFontToolBar::SetInitValue() {
    CString file;
    GetSystemParaFileName(file);
    tagFONTCHOICE choice{};
    if (ReadSystemPara(file, SYSPARA_FONT_CHOICE_BLOCK, &choice)) {
        m_dSize[0] = DecimalValue(choice.fHeight); // the stored sizes as typed
        m_dSize[1] = DecimalValue(choice.fWidth);
    }
    // The name comes from a file and may fill its field without a terminator; the last byte is
    // forced to 0 before it is read as a text.
    choice.szName[FONT_NAME_SIZE - 1] = 0;
    const CString name = choice.szName;
    int group = -1;
    if (choice.nGroup != FONT_GROUP_SYSTEM) {
        for (int i = 0; i < m_arrUserFontName.GetSize() && group < 0; ++i)
            if (m_arrUserFontName[i] == name)
                group = m_cmbFontGroup.FindString(-1, m_arrUserFontGroup[i]);
    } else {
        group = IsChineseName(name) ? FONT_GROUP_INDEX_CHINESE : FONT_GROUP_INDEX_WESTERN;
    }
    if (group >= 0) {
        m_cmbFontGroup.SetCurSel(group);
        SetFontNameByGroup(group);
        if (m_cmbFontName.SelectString(-1, name) < 0)
            m_cmbFontName.SetCurSel(0);
        // Must be set before the next call, which selects this character set if the font has it.
        m_nCurrCharSet = choice.nCharSet;
        OnSelchangeCmbfontname();
    }
    ResetFontWH();
}

// Refills the name list and selects its first entry. SetCurSel sends no notification, so neither
// the character set list nor the view learns of the change; the caller sees to that. A negative
// group leaves the list as it is.
void CFontToolBar::SetFontNameByGroup(int group) {
    if (group < 0)
        return;
    m_cmbFontName.ResetContent();
    if (group == FONT_GROUP_INDEX_CHINESE || group == FONT_GROUP_INDEX_WESTERN) {
        EnumFaces(m_cmbFontName, group, DEFAULT_CHARSET, nullptr, AddFaceOfGroup);
    } else {
        CString text;
        m_cmbFontGroup.GetLBText(group, text);
        for (int i = 0; i < m_arrUserFontGroup.GetSize(); ++i)
            if (m_arrUserFontGroup[i] == text)
                m_cmbFontName.SetItemData(m_cmbFontName.AddString(m_arrUserFontName[i]), (DWORD_PTR)i);
    }
    m_cmbFontName.SetCurSel(0);
}

void CFontToolBar::SetSystemChineseFontName() {
    SetFontNameByGroup(FONT_GROUP_INDEX_CHINESE);
}

void CFontToolBar::SetSystemEnglishFontName() {
    SetFontNameByGroup(FONT_GROUP_INDEX_WESTERN);
}

// Fills the list for the selected font but selects nothing; that is left to the caller. With no
// font selected it stays empty.
void CFontToolBar::ResetCharset() {
    m_cmbCharSet.ResetContent();
    const int g = GroupIndex();
    const int sel = m_cmbFontName.GetCurSel();
    if (sel < 0)
        return;
    if (g == FONT_GROUP_INDEX_CHINESE || g == FONT_GROUP_INDEX_WESTERN) {
        EnumFaces(m_cmbCharSet, -1, DEFAULT_CHARSET, SelectedText(m_cmbFontName), AddCharSetOfFace);
        return;
    }
    const int index = (int)m_cmbFontName.GetItemData(sel);
    if (index < 0 || index >= m_arrUserFontPath.GetSize())
        return;
    CWordArray sets;
    GetFontCharSetArray(sets, m_arrUserFontPath[index]);
    for (int i = 0; i < sets.GetSize(); ++i) {
        // Sets the file names but the "CHARSET" table does not know are left out, as there is no
        // text to show for them.
        const int entry = CharSetIndex(sets[i]);
        CString name;
        int number = 0;
        if (entry >= 0 && GetFontCharSetTableEntry(entry, name, number))
            m_cmbCharSet.SetItemData(m_cmbCharSet.AddString(name), (DWORD_PTR)number);
    }
}

// Selects the current height and width, adding an entry at the top of a list that has none with
// that text. The lists are unsorted, so the added entry does stay at the top.
void CFontToolBar::ResetFontWH() {
    for (int k = 0; k < 2; ++k) {
        CComboBox& list = k == 0 ? m_cmbFontHeight : m_cmbFontWidth;
        const CString text = SizeText(m_dSize[k]);
        int i = list.FindString(-1, text);
        if (i < 0) {
            i = list.InsertString(0, text);
            list.SetItemData(i, SizeData(m_dSize[k]));
        }
        list.SetCurSel(i);
    }
}

// Fills just the fields for which something is selected and leaves the others alone, so the caller
// must preset them with what should stand for "nothing chosen".
void CFontToolBar::GetCurrFontInfo(FONTSTRUCT& font) {
    if (m_cmbCharSet.GetCurSel() >= 0)
        font.nCharSet = (int32_t)m_cmbCharSet.GetItemData(m_cmbCharSet.GetCurSel());
    if (GroupIndex() >= 0)
        font.nGroup = GroupWord();
    if (m_cmbFontName.GetCurSel() >= 0) {
        const CString name = SelectedText(m_cmbFontName);
        memset(font.szFontName, 0, sizeof font.szFontName);
        strncpy(font.szFontName, name, sizeof font.szFontName - 1);
    }
}

void CFontToolBar::SetCurrFontInfo(FONTSTRUCT& font) {
    // One byte longer than the field, so a name that fills the field completely still ends in a
    // zero.
    char nameBuffer[FONT_NAME_SIZE + 1] = {};
    memcpy(nameBuffer, font.szFontName, FONT_NAME_SIZE);
    const CString name = nameBuffer;
    int group = -1;
    if (font.nGroup == FONT_GROUP_SYSTEM) {
        // Both system groups give the word 0; the name tells which of them holds the face.
        group = IsChineseName(name) ? FONT_GROUP_INDEX_CHINESE : FONT_GROUP_INDEX_WESTERN;
    } else if (font.nGroup == FONT_GROUP_INDEX_WESTERN) {
        group = FONT_GROUP_INDEX_WESTERN;
    } else {
        for (int i = 0; i < m_arrUserFontName.GetSize() && group < 0; ++i)
            if (m_arrUserFontName[i] == name)
                group = m_cmbFontGroup.FindString(-1, m_arrUserFontGroup[i]);
    }
    // The name list is refilled only when the group differs, which saves enumerating the installed
    // fonts again.
    if (group >= 0 && group != GroupIndex()) {
        m_cmbFontGroup.SetCurSel(group);
        SetFontNameByGroup(group);
    }
    // This may refill the name list with other faces, so the name is selected after it and not
    // before.
    ChangeCharSet(font.nCharSet);
    m_cmbFontName.SelectString(-1, name);
    const int set = ItemWithData(m_cmbCharSet, (DWORD_PTR)font.nCharSet);
    if (set >= 0)
        m_cmbCharSet.SetCurSel(set);
}

// A set already in the list is simply selected. Otherwise the name list is rebuilt from the faces
// that hold the set, Chinese and Western together, and the group follows the first of them.
// Returns 1 if the set ended up selected, else 0.
int CFontToolBar::ChangeCharSet(int charSet) {
    m_nCurrCharSet = charSet;
    int i = ItemWithData(m_cmbCharSet, (DWORD_PTR)charSet);
    if (i >= 0) {
        m_cmbCharSet.SetCurSel(i);
        return 1;
    }
    m_cmbFontName.ResetContent();
    EnumFaces(m_cmbFontName, -1, (BYTE)charSet, nullptr, AddFaceOfGroup);
    m_cmbFontName.SetCurSel(0);
    if (m_cmbFontName.GetCurSel() >= 0)
        m_cmbFontGroup.SetCurSel(IsChineseName(SelectedText(m_cmbFontName)) ? FONT_GROUP_INDEX_CHINESE
                                                                            : FONT_GROUP_INDEX_WESTERN);
    ResetCharset();
    i = ItemWithData(m_cmbCharSet, (DWORD_PTR)charSet);
    // With -1, when the chosen face does not list the set either, this clears the selection.
    m_cmbCharSet.SetCurSel(i);
    return i >= 0 ? 1 : 0;
}

// Reads the edit fields and not the selected entries, so a size typed without Enter counts as
// well. atof stops at the unit label: at a factor of 25.4 a text beginning with 2.5 gives 63.5 mm.
// The members are updated too.
void CFontToolBar::GetCurrFontSize(double& height, double& width) {
    CString text;
    m_cmbFontHeight.GetWindowText(text);
    m_dSize[0] = atof(text) * m_unit.dFactor;
    m_cmbFontWidth.GetWindowText(text);
    m_dSize[1] = atof(text) * m_unit.dFactor;
    height = m_dSize[0];
    width = m_dSize[1];
}

// Changes the shown texts alone; m_dSize takes the new values when GetCurrFontSize next reads
// them.
void CFontToolBar::SetCurrFontSize(double height, double width) {
    m_cmbFontHeight.SetWindowText(SizeText(height));
    m_cmbFontWidth.SetWindowText(SizeText(width));
}

// Sends no message about the new set: it is read from the list when GetCurrFontInfo asks for it.
void CFontToolBar::OnSelChangeLangID() {
    if (m_cmbCharSet.GetCurSel() >= 0)
        if (CView* view = MorGetActiveView())
            view->SetFocus();
}

void CFontToolBar::OnSelchangeCmbfontgroup() {
    SetFontNameByGroup(GroupIndex());
    if (CView* view = MorGetActiveView())
        view->SetFocus();
    // SetFontNameByGroup selected the first name; this takes the selection back, so no font of the
    // new group counts as chosen until the user picks one.
    m_cmbFontName.SetCurSel(-1);
}

// Rebuilds the character sets for the new font, keeps the current set if the font has it and takes
// the first one if not, then tells the view and the preview.
void CFontToolBar::OnSelchangeCmbfontname() {
    ResetCharset();
    m_cmbCharSet.SetCurSel(0);
    const int current = ItemWithData(m_cmbCharSet, (DWORD_PTR)m_nCurrCharSet);
    if (current >= 0)
        m_cmbCharSet.SetCurSel(current);
    FONTSTRUCT font{};
    // These presets stay when nothing is selected, as GetCurrFontInfo skips such fields.
    font.nGroup = -1;
    font.nCharSet = 1;
    GetCurrFontInfo(font);
    SendToActiveView(WM_FONTNAMECHANGE, 0, (LPARAM)&font, true);
    if (m_wndShowFont.m_hWnd && m_cmbFontName.GetCurSel() >= 0) {
        const CString name = SelectedText(m_cmbFontName);
        const int g = GroupIndex();
        const int script = IsChineseName(name) ? FONT_SCRIPT_CHINESE : FONT_SCRIPT_WESTERN;
        const int index = (int)m_cmbFontName.GetItemData(m_cmbFontName.GetCurSel());
        // The item data is a table index in user groups alone; for a system face the name itself
        // goes to the preview.
        if (g > FONT_GROUP_INDEX_WESTERN && index >= 0 && index < m_arrUserFontPath.GetSize())
            m_wndShowFont.SetNewFontStyle(m_arrUserFontPath[index], script, g);
        else
            m_wndShowFont.SetNewFontStyle(name, script, g);
    }
}

void CFontToolBar::OnSelchangeCmbfontheight() {
    const int i = m_cmbFontHeight.GetCurSel();
    if (i < 0)
        return;
    // Choosing a height sets the width to the same size. Item data 350 gives 3.5 mm for both.
    m_dSize[0] = m_dSize[1] = (LONG)m_cmbFontHeight.GetItemData(i) / 100.0;
    CString text;
    m_cmbFontHeight.GetLBText(i, text);
    m_cmbFontWidth.SetWindowText(text);
    // The message carries the address of both sizes, height first; the width handler passes the
    // address of the width alone.
    SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_HEIGHT_WIDTH, (LPARAM)m_dSize, false);
}

void CFontToolBar::OnSelchangeCmbfontwidth() {
    const int i = m_cmbFontWidth.GetCurSel();
    if (i < 0)
        return;
    m_dSize[1] = (LONG)m_cmbFontWidth.GetItemData(i) / 100.0;
    SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_WIDTH, (LPARAM)&m_dSize[1], false);
}

void CFontToolBar::OnFontNameDropDown() {
    if (!m_wndShowFont.m_hWnd)
        return;
    // After a change of group no name is selected; the first is taken so that the preview has
    // something to show. An empty list still has no selection and shows no preview.
    if (m_cmbFontName.GetCurSel() < 0)
        m_cmbFontName.SetCurSel(0);
    if (m_cmbFontName.GetCurSel() < 0)
        return;
    m_wndShowFont.SetNewFontStyle(SelectedText(m_cmbFontName));
    CRect list;
    m_cmbFontName.GetWindowRect(&list);
    m_wndShowFont.MoveWindow(list.right, list.top);
}

void CFontToolBar::OnFontNameCloseUp() {
    if (m_wndShowFont.m_hWnd)
        m_wndShowFont.ShowWindow(SW_HIDE);
}

void CFontToolBar::OnBttnAbsSize() {
    m_nAbsSize = m_nAbsSize ? 0 : 1;
    // Here the parameter is the value 0 or 1 itself, not an address as with the sizes.
    SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_ABS_SIZE, m_nAbsSize, false);
}

void CFontToolBar::OnUpdateBttnAbsSize(CCmdUI* pCmdUI) {
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_nAbsSize == 1);
}

void CFontToolBar::OnBttnSplitText() {
    SendToActiveView(WM_TEXTBLOCKSPLIT, 0, 0, false);
}

void CFontToolBar::OnBttnDelTextIntersect() {
    SendToActiveView(WM_TEXTDELINTERSECT, 0, 0, false);
}

void CFontToolBar::OnUpdateAlwaysChecked(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(1);
}

void CFontToolBar::OnKillFocus(CWnd* pNewWnd) {
    CToolBar::OnKillFocus(pNewWnd);
}

HBRUSH CFontToolBar::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    HBRUSH brush = CToolBar::OnCtlColor(pDC, pWnd, nCtlColor);
    pDC->SetTextColor(kBlueText);
    return brush;
}

// Catches Enter in the two size lists and passes the message on to the base class in every case.
BOOL CFontToolBar::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd && pMsg->hwnd != m_hWnd) {
        // The list itself, or the edit field inside it.
        HWND child = pMsg->hwnd;
        // The key goes to the edit field inside the list, so the parents are climbed until the
        // direct child of the bar is found. For a window outside the bar the climb ends at null.
        while (child && ::GetParent(child) != m_hWnd)
            child = ::GetParent(child);
        if (child == m_cmbFontHeight.m_hWnd)
            TypedSize(true);
        else if (child && child == m_cmbFontWidth.m_hWnd)
            TypedSize(false);
    }
    return CToolBar::PreTranslateMessage(pMsg);
}

// A size typed into a list and confirmed with Enter: the first entry beginning with the text, else a new
// entry at the top. A text that is not a positive number and names no entry changes nothing.
void CFontToolBar::TypedSize(bool heightList) {
    CComboBox& first = heightList ? m_cmbFontHeight : m_cmbFontWidth;
    char buffer[FONT_SIZE_TEXT_MAX + 1] = {};
    first.GetWindowText(buffer, FONT_SIZE_TEXT_MAX + 1);
    const CString typed = buffer;
    const double typedMm = atof(typed) * m_unit.dFactor;
    const auto take = [&](CComboBox& list, double& size) -> bool {
        int i = list.FindString(-1, typed);
        if (i >= 0) {
            size = (LONG)list.GetItemData(i) / 100.0;
        } else {
            // Written as a negation so that NaN is refused too; the second test refuses an
            // infinite value such as 1e999 gives.
            if (!(typedMm > 0) || !std::isfinite(typedMm))
                return false;
            size = typedMm;
            // The size in use keeps what was typed while the entry holds hundredths: 3.456 mm
            // stays 3.456 in m_dSize, but the item data is 346.
            i = list.InsertString(0, SizeText(size));
            list.SetItemData(i, SizeData(size));
        }
        list.SetCurSel(i);
        list.SetWindowText(typed);
        return true;
    };
    if (heightList) {
        // Refused before anything else is touched, so the width and the view keep their former
        // size.
        if (!take(m_cmbFontHeight, m_dSize[0])) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        m_dSize[1] = m_dSize[0];
        // The width list is searched by the formatted size and not by the typed text, so both
        // lists end on the same size.
        const int i = m_cmbFontWidth.FindString(-1, SizeText(m_dSize[1]));
        if (i >= 0) {
            m_cmbFontWidth.SetCurSel(i);
        } else {
            m_cmbFontWidth.InsertString(0, SizeText(m_dSize[1]));
            m_cmbFontWidth.SetItemData(0, SizeData(m_dSize[1]));
            m_cmbFontWidth.SetCurSel(0);
        }
        m_cmbFontWidth.SetWindowText(typed);
        SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_HEIGHT_WIDTH, (LPARAM)m_dSize, false);
    } else {
        if (!take(m_cmbFontWidth, m_dSize[1])) {
            MessageBeep(MB_ICONEXCLAMATION);
            return;
        }
        SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_WIDTH, (LPARAM)&m_dSize[1], false);
    }
}

// The bar gets this message before its child windows are destroyed, so the lists can still be read
// here.
void CFontToolBar::OnDestroy() {
    tagFONTCHOICE choice{};
    choice.nGroup = GroupIndex() >= 0 ? GroupWord() : FONT_GROUP_SYSTEM;
    strncpy(choice.szName, SelectedText(m_cmbFontName), FONT_NAME_SIZE - 1);
    if (m_cmbCharSet.GetCurSel() >= 0)
        choice.nCharSet = (int32_t)m_cmbCharSet.GetItemData(m_cmbCharSet.GetCurSel());
    double height = 0, width = 0;
    GetCurrFontSize(height, width);
    // Stored as a float; SetInitValue turns it back with DecimalValue, so a size like 0.1 does not
    // return with binary digits behind it.
    choice.fHeight = (float)height;
    choice.fWidth = (float)width;
    CString file;
    GetSystemParaFileName(file);
    // A file that could not be read is not written over: the choice is lost, and the user is told so.
    if (!WriteSystemPara(file, SYSPARA_FONT_CHOICE_BLOCK, &choice))
        ReportSaveFailed(file);
    // The system makes a popup belong to the top-level window above the bar, not to the bar, so it
    // would not disappear together with it.
    if (m_wndShowFont.m_hWnd)
        m_wndShowFont.DestroyWindow();
    CToolBar::OnDestroy();
}
