// The colour-to-path sheets (sheetpartcolorfill.h).
#include "sheetpartcolorfill.h"
#include "winport/savefile.h"

#include "colormanage.h"
#include "decimalword.h"
#include "dlgpathtmpllist.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "pagelasernewcutall.h"
#include "pagelasernewsweepall.h"
#include "pathkinds.h"
#include "pathmanager.h"
#include "sheetlayerinfoset.h"
#include "shareduibase.h"
#include "shownfields.h"
#include "syspara.h"

#include <cstring>
#include <memory>

namespace {

// Lets the user assign machining paths to the colours of a drawing, with a common base for the
// list, the template file and the bookkeeping, and two sheets that differ in their pages. Template
// assignments are loaded, sorted by layer and listed; Add and Change build a new path from the
// pages, and choosing a line puts its path back into them. The base owns the paths, and element i
// of m_arPaths, its text and line i of the list belong together. Notes of what each page last
// showed let OK refuse values kept nowhere.
constexpr int kKindListHeight = 200; // the drop-down part included
// Returned for an index outside the palette. Its high byte is set, which a colour made with RGB
// never has.
constexpr COLORREF kNoColor = 0xFFFFFFFF;

// Converts from screen coordinates to the parent's client coordinates, the ones MoveWindow and
// Create expect for a child.
CRect ChildRectOf(CWnd& parent, CWnd& child) {
    CRect r;
    child.GetWindowRect(r);
    parent.ScreenToClient(r);
    return r;
}

// A short read counts as a failure; a read error passes through as an exception, which the callers
// catch.
bool ReadAll(CFile& file, void* buffer, UINT bytes) {
    return file.Read(buffer, bytes) == bytes;
}

// Reads one assignment; null (nothing kept) at the end of what can be read or for an unknown kind.
CBasePath* ReadAssignment(CFile& file, int version, CString& text) {
    // The head is read in pieces, so that the kind is checked before the rest of the assignment is
    // read. The order text, kind, colour, layer, priority must be the one WriteAssignment puts
    // out.
    tagCOLORTMPLITEM head{};
    if (!ReadAll(file, head.szText, sizeof head.szText) || !ReadAll(file, &head.nDesignType, 4) ||
        !ReadAll(file, &head.nColor, 4))
        return nullptr;
    // Held by a unique_ptr so that each early return and each exception frees it; release at the
    // end hands it to the caller.
    std::unique_ptr<CBasePath> path(CPathManager::CreateDesignPath(head.nDesignType));
    auto* laser = dynamic_cast<CLaserBasePath*>(path.get());
    if (!laser)
        return nullptr;
    // Forces a terminator into the last byte, so a damaged text cannot run past the field.
    head.szText[sizeof head.szText - 1] = 0;
    text = head.szText;
    if (!ReadAll(file, &head.nLayer, 4) || !ReadAll(file, &head.nPriority, 4))
        return nullptr;
    laser->SetLayerID(head.nLayer);
    laser->SetPriority(head.nPriority);
    // The kinds' readers throw on a block cut short; the path goes with the exception.
    if (!path->ReadDesignToFile(file, version))
        return nullptr;
    // Set after the kind's block has been read, so the colour of the head is the one that stands.
    path->SetCalcTypeSlctColor(head.nColor);
    // The sheets make cuts on the sides their pages offer: a stored rotary or unknown side is settled here,
    // so that an assignment neither shown nor changed makes no cut the sheet cannot show.
    if (auto* cut = dynamic_cast<CLaserCutPath*>(path.get())) {
        tagLASERCUTPARA block;
        cut->GetParaBlock(block);
        if (SettleCutSide(block.nCutPos, block.bCompensate))
            cut->SetParaBlock(block);
    }
    return path.release();
}

// Writes the head in one piece, which works only while the struct lays out its fields in the order
// and sizes ReadAssignment takes them.
void WriteAssignment(CFile& file, CBasePath* path, const CString& text, int version) {
    tagCOLORTMPLITEM head{};
    // Leaves at least one zero byte at the end of the zeroed field and does not split a
    // double-byte character.
    const CString cut = CutAtCharBoundary(text, COLOR_TMPL_TEXT_BYTES - 1);
    memcpy(head.szText, (LPCTSTR)cut, (size_t)cut.GetLength());
    head.nDesignType = path->GetDesignPathType();
    head.nColor = path->GetCalcTypeSlctColor();
    head.nLayer = path->GetLayerID();
    if (auto* laser = dynamic_cast<CLaserBasePath*>(path))
        head.nPriority = laser->GetPriority();
    file.Write(&head, sizeof head);
    path->SaveDesignToFile(file, version);
}

// Paths that are not laser paths count as speed 0, so that a list line can be formed for them too.
float PathSpeed(CBasePath* path) {
    auto* laser = dynamic_cast<CLaserBasePath*>(path);
    return laser ? laser->GetLaserSpeed() : 0.0f;
}

} // namespace

// ---- what both sheets share

IMPLEMENT_DYNAMIC(CSheetColorFillBase, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetColorFillBase, CPropertySheet)
ON_LBN_SELCHANGE(IDC_CLRFILL_COLORLIST, &CSheetColorFillBase::OnSelChangeColorList)
ON_BN_CLICKED(IDC_CLRFILL_ADD, &CSheetColorFillBase::OnBttnAdd)
ON_BN_CLICKED(IDC_CLRFILL_CHANGE, &CSheetColorFillBase::OnBttnChange)
ON_BN_CLICKED(IDC_CLRFILL_DELETE, &CSheetColorFillBase::OnBttnDel)
ON_BN_CLICKED(IDC_CLRFILL_UP, &CSheetColorFillBase::OnBttnUp)
ON_BN_CLICKED(IDC_CLRFILL_DOWN, &CSheetColorFillBase::OnBttnDown)
ON_BN_CLICKED(IDC_CLRFILL_COMBINE, &CSheetColorFillBase::OnCheckAutoCombineSlct)
ON_COMMAND(IDOK, &CSheetColorFillBase::OnOK)
ON_NOTIFY(TCN_SELCHANGE, AFX_IDC_TAB_CONTROL, &CSheetColorFillBase::OnTabChanged)
END_MESSAGE_MAP()

CSheetColorFillBase::CSheetColorFillBase(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CSheetColorFillBase::CSheetColorFillBase(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

// The sheet owns the paths in both arrays. A caller that uses m_arPaths after OK must do so while
// the sheet exists.
CSheetColorFillBase::~CSheetColorFillBase() {
    DeleteAllPaths();
}

// Leaves the ticked colours alone; they are kept apart from the assignments.
void CSheetColorFillBase::DeleteAllPaths() {
    for (INT_PTR i = 0; i < m_arPaths.GetSize(); ++i)
        delete m_arPaths[i];
    for (INT_PTR i = 0; i < m_arKeptPaths.GetSize(); ++i)
        delete m_arKeptPaths[i];
    m_arPaths.RemoveAll();
    m_arItemText.RemoveAll();
    m_arKeptPaths.RemoveAll();
    m_arKeptText.RemoveAll();
}

// Sorts the caller's own array, then copies it: 7, 1, 3 becomes 1, 7, 3 in the first round and 1,
// 3, 7 in the second. Must run before the list is shown, because a path whose colour is not in
// this array is set aside.
void CSheetColorFillBase::SetInitColorList(CWordArray& colors) {
    const INT_PTR n = colors.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        for (INT_PTR a = i + 1; a < n; ++a)
            if (colors[i] > colors[a]) {
                const WORD t = colors[i];
                colors[i] = colors[a];
                colors[a] = t;
            }
    m_arDocColors.Copy(colors);
}

CString CSheetColorFillBase::TmplFileName() {
    // The folder of the dialog-parameter file; the template is made only when it is written.
    CString file = COLOR_TMPL_FILE_NAME;
    GetINIFileName(file);
    return file;
}

// Assignments read before an error or an early end stay in the list. A missing file simply leaves
// it empty.
void CSheetColorFillBase::LoadTmplFromFile() {
    DeleteAllPaths();
    CFile file;
    if (!file.Open(TmplFileName(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return;
    try {
        // The file holds a count, that many assignments, a second count and that many ticked
        // colours, each number in 4 bytes.
        int32_t count = 0;
        if (!ReadAll(file, &count, 4))
            return;
        for (int32_t i = 0; i < count; ++i) {
            CString text;
            CBasePath* path = ReadAssignment(file, TmplVersion(), text);
            if (!path)
                return; // the rest of the file, ticked colours included, is not read
            // From here the array owns the path; the text must be added with it to keep the two
            // arrays in step.
            m_arPaths.Add(path);
            m_arItemText.Add(text);
        }
        int32_t ticked = 0;
        if (!ReadAll(file, &ticked, 4))
            return;
        for (int32_t i = 0; i < ticked; ++i) {
            int32_t color = 0;
            if (!ReadAll(file, &color, 4))
                return;
            m_arSlctColors.Add((WORD)color);
        }
    } catch (CException* e) {
        e->Delete();
    }
}

BOOL CSheetColorFillBase::SaveTmplToFile() {
    CSaveFile file;
    if (!file.Open(TmplFileName()))
        return FALSE;
    try {
        // Listed and set-aside assignments are counted together: 3 listed and 2 kept give 5.
        // Leaving the kept ones out would strip the template of colours this drawing happens not
        // to use.
        const int32_t count = (int32_t)(m_arPaths.GetSize() + m_arKeptPaths.GetSize());
        file.Write(&count, 4);
        for (INT_PTR i = 0; i < m_arPaths.GetSize(); ++i)
            WriteAssignment(file, m_arPaths[i], m_arItemText[i], TmplVersion());
        for (INT_PTR i = 0; i < m_arKeptPaths.GetSize(); ++i)
            WriteAssignment(file, m_arKeptPaths[i], m_arKeptText[i], TmplVersion());
        const int32_t ticked = (int32_t)m_arSlctColors.GetSize();
        file.Write(&ticked, 4);
        for (INT_PTR i = 0; i < m_arSlctColors.GetSize(); ++i) {
            const int32_t color = m_arSlctColors[i];
            file.Write(&color, 4);
        }
        // Close is inside the try block because the finished copy replaces the template there and
        // may fail too.
        file.Close();
    } catch (CException* e) {
        // The old template stays as it was.
        e->Delete();
        return FALSE;
    }
    return TRUE;
}

// Layers 4, 2, 2 are exchanged into 2, 2, 4 and then numbered 1, 2, 3, so gaps and duplicates
// disappear. Texts move with their paths. Paths of equal layer may change their order among
// themselves.
void CSheetColorFillBase::SortPathbyLayer() {
    const INT_PTR n = m_arPaths.GetSize();
    for (INT_PTR i = 0; i < n; ++i)
        for (INT_PTR a = i + 1; a < n; ++a)
            if (PathLayer(m_arPaths[i]) > PathLayer(m_arPaths[a])) {
                CBasePath* p = m_arPaths[i];
                m_arPaths[i] = m_arPaths[a];
                m_arPaths[a] = p;
                const CString t = m_arItemText[i];
                m_arItemText[i] = m_arItemText[a];
                m_arItemText[a] = t;
            }
    // The numbers written here are what OnBttnUp and OnBttnDown exchange to move a line.
    for (INT_PTR i = 0; i < n; ++i)
        m_arPaths[i]->SetLayerID((int)i + 1);
}

// Reads the palette again on each call, so that colour values are compared with what the system
// parameters hold now.
void CSheetColorFillBase::ReadPalette() {
    tagDesignPalette palette{};
    CString file;
    GetSystemParaFileName(file);
    ReadSystemPara(file, DESIGN_PALETTE_BLOCK, &palette);
    m_palette.assign(std::begin(palette.crColor), std::end(palette.crColor));
}

COLORREF CSheetColorFillBase::ColorValue(int index) const {
    return index >= 0 && index < (int)m_palette.size() ? m_palette[(size_t)index] : kNoColor;
}

// "Cut L=1 V=20.00" gives "Cut". A text without a blank, or with one at the very start, comes back
// whole.
CString CSheetColorFillBase::CutAtFirstBlank(const CString& text) {
    const int blank = text.Find(' ');
    return blank > 0 ? text.Left(blank) : text;
}

// Builds the list in two parts: first one line for each assignment, in the order of m_arPaths,
// then one for each drawing colour without any. The handlers depend on this when they take a line
// number for an index. Without a list window it still sets aside the paths of foreign colours.
void CSheetColorFillBase::ReshowColorList() {
    ReadPalette();
    if (m_listColor.GetSafeHwnd())
        m_listColor.ResetContent();
    // One flag for each drawing colour, raised when an assignment uses it; the colours left over
    // get the lines without a path.
    std::vector<bool> used((size_t)m_arDocColors.GetSize(), false);
    auto docIndex = [&](int color) {
        for (INT_PTR k = 0; k < m_arDocColors.GetSize(); ++k)
            if (m_arDocColors[k] == color)
                return (int)k;
        return -1;
    };
    auto ticked = [&](int color) {
        for (INT_PTR k = 0; k < m_arSlctColors.GetSize(); ++k)
            if (m_arSlctColors[k] == color)
                return true;
        return false;
    };
    for (INT_PTR i = 0; i < m_arPaths.GetSize();) {
        CBasePath* path = m_arPaths[i];
        const int color = path->GetCalcTypeSlctColor();
        const int k = docIndex(color);
        if (k < 0) {
            // Not in this drawing: kept aside for the template, neither listed nor handed over.
            m_arKeptPaths.Add(path);
            m_arKeptText.Add(m_arItemText[i]);
            // The path has changed owner, so it is only removed here, not deleted; i stays, as the
            // next path has moved into its place.
            m_arPaths.RemoveAt(i);
            m_arItemText.RemoveAt(i);
            continue;
        }
        used[(size_t)k] = true;
        if (m_listColor.GetSafeHwnd()) {
            CString line;
            // Only the first word of the stored text is used, and layer and speed come from the
            // path. A text "Cut L=3 V=20.00" whose path was renumbered to 1 is therefore listed as
            // "Cut L=1 V=20".
            line.Format("%s L=%d V=%.f", (LPCTSTR)CutAtFirstBlank(m_arItemText[i]), path->GetLayerID(),
                        DecimalValue(PathSpeed(path)));
            const int item = m_listColor.AddString(line);
            m_listColor.SetCheck(item, ticked(color) ? 1 : 0);
            // The line carries the colour value, not the palette index; ColorOfLine and
            // CollectSlctColors search back from it.
            m_listColor.SetItemData(item, ColorValue(color));
        }
        ++i;
    }
    if (!m_listColor.GetSafeHwnd())
        return;
    CString none;
    none.LoadString(IDS_CLRFILL_NOPATH);
    for (INT_PTR k = 0; k < m_arDocColors.GetSize(); ++k)
        if (!used[(size_t)k]) {
            const int item = m_listColor.AddString(none);
            m_listColor.SetCheck(item, 0);
            m_listColor.SetItemData(item, ColorValue(m_arDocColors[k]));
        }
}

// Translates a line's colour value back to a palette index. When two drawing colours have the same
// value, the first one is returned. No selection, a line past the end and a value no longer in the
// palette give -1.
int CSheetColorFillBase::ColorOfLine(int line) {
    if (line < 0 || !m_listColor.GetSafeHwnd() || line >= m_listColor.GetCount())
        return -1;
    ReadPalette();
    const COLORREF value = (COLORREF)m_listColor.GetItemData(line);
    for (INT_PTR k = 0; k < m_arDocColors.GetSize(); ++k)
        if (ColorValue(m_arDocColors[k]) == value)
            return m_arDocColors[k];
    return -1;
}

// Chooses the first line with the colour's value, and leaves the selection alone if there is none.
void CSheetColorFillBase::SelectColorLine(int color) {
    if (!m_listColor.GetSafeHwnd())
        return;
    const COLORREF value = ColorValue(color);
    for (int i = 0; i < m_listColor.GetCount(); ++i)
        if ((COLORREF)m_listColor.GetItemData(i) == value) {
            m_listColor.SetCurSel(i);
            return;
        }
}

// Compares the pointers themselves, so two assignments of the same colour are told apart. A null
// path matches no line.
BOOL CSheetColorFillBase::SelectPathLine(const CBasePath* path) {
    if (!m_listColor.GetSafeHwnd())
        return FALSE;
    // The first lines show the assignments in their order; the lines of colours without one follow.
    for (INT_PTR i = 0; i < m_arPaths.GetSize() && i < m_listColor.GetCount(); ++i)
        if (m_arPaths[i] == path) {
            m_listColor.SetCurSel((int)i);
            return TRUE;
        }
    return FALSE;
}

// The index must be valid. The list is not updated here; the caller sorts and shows it again.
void CSheetColorFillBase::DeleteAssignment(int index) {
    delete m_arPaths[index];
    m_arPaths.RemoveAt(index);
    m_arItemText.RemoveAt(index);
}

// Takes over the path: the caller must neither delete nor reuse it afterwards.
void CSheetColorFillBase::AppendAssignment(CBasePath* path, const CString& name, int color) {
    path->SetCalcTypeSlctColor(color);
    CString text;
    // The layer number in this text is the one before sorting. The list does not use it, as
    // ReshowColorList keeps only the first word.
    text.Format("%s L=%d V=%.2f", (LPCTSTR)name, path->GetLayerID(), DecimalValue(PathSpeed(path)));
    m_arPaths.Add(path);
    m_arItemText.Add(text);
    SortPathbyLayer();
    ReshowColorList();
    // The new assignment is chosen, not the first line of its colour, which may be another's.
    if (!SelectPathLine(path))
        SelectColorLine(color);
}

// Builds the result anew from the ticks, so it can run more than once while closing. Without a
// list window the previous result stays instead of being emptied.
void CSheetColorFillBase::CollectSlctColors() {
    if (!m_listColor.GetSafeHwnd())
        return;
    m_arSlctColors.RemoveAll();
    ReadPalette();
    for (int i = 0; i < m_listColor.GetCount(); ++i) {
        if (m_listColor.GetCheck(i) != 1)
            continue;
        const COLORREF value = (COLORREF)m_listColor.GetItemData(i);
        // Does not stop at the first match: if colours 3 and 9 of the drawing have the same value,
        // a ticked line hands over both.
        for (INT_PTR k = 0; k < m_arDocColors.GetSize(); ++k) {
            const WORD color = m_arDocColors[k];
            if (ColorValue(color) != value)
                continue;
            // A colour with several ticked lines is handed over once.
            bool listed = false;
            for (INT_PTR s = 0; s < m_arSlctColors.GetSize() && !listed; ++s)
                listed = m_arSlctColors[s] == color;
            if (!listed)
                m_arSlctColors.Add(color);
        }
    }
}

// Runs the base sheet's OnInitDialog itself, so the derived sheets call this instead. The tab and
// page rectangles come back as they are after the move, the Apply rectangle as it was before any
// button is moved.
CSheetColorFillBase::SheetFrame CSheetColorFillBase::OpenWidened() {
    CPropertySheet::OnInitDialog();
    SheetFrame f;
    CRect sheet;
    GetWindowRect(sheet);
    SetWindowPos(nullptr, 0, 0, sheet.Width() + LEFT_COLUMN, sheet.Height(), SWP_NOMOVE | SWP_NOZORDER);
    if (CTabCtrl* tab = GetTabControl()) {
        f.tab = ChildRectOf(*this, *tab);
        f.tab.OffsetRect(LEFT_COLUMN, 0);
        f.tab.right += TAB_GROWTH;
        tab->MoveWindow(f.tab);
    }
    // Only the active page is moved here; without one, the page rectangle stays as the frame was
    // made.
    if (CPropertyPage* page = GetActivePage(); page && page->GetSafeHwnd()) {
        f.page = ChildRectOf(*this, *page);
        f.page.OffsetRect(LEFT_COLUMN, 0);
        f.page.right += TAB_GROWTH;
        page->MoveWindow(f.page);
    }
    f.ok = GetDlgItem(IDOK);
    f.cancel = GetDlgItem(IDCANCEL);
    f.apply = GetDlgItem(ID_APPLY_NOW);
    // Distance between the left edges of OK and Cancel, used as the spacing for the whole button
    // row.
    if (f.ok && f.cancel)
        f.step = ChildRectOf(*this, *f.cancel).left - ChildRectOf(*this, *f.ok).left;
    if (f.apply) {
        f.applyRect = ChildRectOf(*this, *f.apply);
        f.font = f.apply->GetFont();
    }
    return f;
}

void CSheetColorFillBase::CreateColorList(int top, const CRect& pageRect, int buttonHeight, CFont* font) {
    // The list ends one button height above the page's bottom and the check box fills that strip:
    // with a bottom of 300 and a height of 23 the list ends at 277.
    const CRect listRect(COLUMN_MARGIN, top, LEFT_COLUMN, pageRect.bottom - buttonHeight);
    // Not sorted, so the lines stay in the order they are added. LBS_HASSTRINGS keeps the texts in
    // an owner-drawn list, which ShowAssignment reads back.
    m_listColor.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY |
                           LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                       listRect, this, IDC_CLRFILL_COLORLIST);
    CString text;
    text.LoadString(IDS_CLRFILL_COMBINE);
    const CRect checkRect(COLUMN_MARGIN, listRect.bottom, LEFT_COLUMN, pageRect.bottom);
    // BS_CHECKBOX does not toggle itself; OnCheckAutoCombineSlct sets the mark.
    m_checkCombine.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, checkRect, this,
                          IDC_CLRFILL_COMBINE);
    m_checkCombine.SetCheck(m_bAutoCombine ? BST_CHECKED : BST_UNCHECKED);
    if (font) {
        m_listColor.SetFont(font);
        m_checkCombine.SetFont(font);
    }
}

void CSheetColorFillBase::CreateButton(CButton& button, UINT textId, int id, const CRect& rect, CFont* font) {
    CString text;
    text.LoadString(textId);
    button.Create(text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, rect, this, (UINT)id);
    if (font)
        button.SetFont(font);
}

// The list control must exist already. Sorting runs before foreign colours are set aside, so the
// numbers shown may have gaps: of layers 1, 2, 3 with the second not in the drawing, 1 and 3
// remain until the next sort.
void CSheetColorFillBase::ShowTemplate() {
    LoadTmplFromFile();
    SortPathbyLayer();
    ReshowColorList();
}

void CSheetColorFillBase::OnSelChangeColorList() {
    const int line = m_listColor.GetCurSel();
    // Lines beyond the assignments are colours without a path; choosing one leaves the pages as
    // they are.
    if (line >= 0 && line < m_arPaths.GetSize())
        ShowAssignment(line);
}

// Adds a further assignment even when the line already has one, so a colour can be machined by
// several paths.
void CSheetColorFillBase::OnBttnAdd() {
    const int color = ColorOfLine(m_listColor.GetCurSel());
    if (color >= 0)
        AddNewPath(color);
}

void CSheetColorFillBase::OnBttnChange() {
    const int line = m_listColor.GetCurSel();
    const int color = ColorOfLine(line);
    if (color < 0)
        return;
    // The old assignment is set aside, not deleted, until the new one is made: a refused Change keeps it.
    CBasePath* old = nullptr;
    CString oldText;
    // On a line of a colour without a path nothing is set aside, and Change works like Add.
    if (line < m_arPaths.GetSize()) {
        old = m_arPaths[line];
        oldText = m_arItemText[line];
        m_arPaths.RemoveAt(line);
        m_arItemText.RemoveAt(line);
    }
    // Depends on AddNewPath leaving the arrays untouched when it returns false; otherwise the old
    // path would go back to a wrong index.
    if (AddNewPath(color)) {
        delete old;
        return;
    }
    if (old) {
        // Path and text return to the index they were taken from.
        m_arPaths.InsertAt(line, old);
        m_arItemText.InsertAt(line, oldText);
    }
    SortPathbyLayer();
    ReshowColorList();
    SelectPathLine(old);
}

void CSheetColorFillBase::OnBttnDel() {
    const int line = m_listColor.GetCurSel();
    if (line < 0 || line >= m_arPaths.GetSize())
        return;
    DeleteAssignment(line);
    SortPathbyLayer();
    ReshowColorList();
    // Chooses the line that has moved into the deleted one's place, so that Delete can be pressed
    // again. It may be a line of a colour without a path.
    if (line < m_listColor.GetCount())
        m_listColor.SetCurSel(line);
}

// Moves a line by changing layer numbers and sorting, not by moving array elements. Lines without
// a path and the first line cannot go up.
void CSheetColorFillBase::OnBttnUp() {
    const int i = m_listColor.GetCurSel();
    if (i < 1 || i >= m_arPaths.GetSize())
        return;
    CBasePath* moved = m_arPaths[i];
    CBasePath* above = m_arPaths[i - 1];
    const int a = moved->GetLayerID();
    const int b = above->GetLayerID();
    // Layers 3 and 2 are simply exchanged. With equal numbers an exchange would do nothing, so 5
    // and 5 become 4 for the moved path.
    if (a != b) {
        moved->SetLayerID(b);
        above->SetLayerID(a);
    } else if (b > 1) {
        moved->SetLayerID(b - 1);
    } else {
        // Equal layers at 1 leave no lower number, so the moved path keeps 1 and the one above
        // goes to 2.
        moved->SetLayerID(b);
        above->SetLayerID(b + 1);
    }
    SortPathbyLayer();
    ReshowColorList();
    // Found by its pointer, since its index has changed with the sort.
    SelectPathLine(moved);
}

// The counterpart of OnBttnUp: the last assignment cannot go down, because the lines below it have
// no path to exchange with.
void CSheetColorFillBase::OnBttnDown() {
    const int i = m_listColor.GetCurSel();
    if (i < 0 || i + 1 >= m_arPaths.GetSize())
        return;
    CBasePath* moved = m_arPaths[i];
    CBasePath* below = m_arPaths[i + 1];
    const int a = moved->GetLayerID();
    const int b = below->GetLayerID();
    // Equal layers: the moved path goes one past the other, so that it does move down.
    moved->SetLayerID(a == b ? b + 1 : b);
    // With layers 2 and 3 the moved path gets 3 and the other 2; with 2 and 2 the moved one gets 3
    // and the other keeps 2.
    below->SetLayerID(a);
    SortPathbyLayer();
    ReshowColorList();
    SelectPathLine(moved);
}

// The member is the state that counts; the box only follows it.
void CSheetColorFillBase::OnCheckAutoCombineSlct() {
    m_bAutoCombine = !m_bAutoCombine;
    m_checkCombine.SetCheck(m_bAutoCombine ? BST_CHECKED : BST_UNCHECKED);
}

// Gives the pages in the sheet at this moment; in the sheet with four kinds this changes with the
// kind.
std::vector<CPropertyPage*> CSheetColorFillBase::SheetPages() const {
    std::vector<CPropertyPage*> pages;
    for (int i = 0; i < GetPageCount(); ++i)
        pages.push_back(GetPage(i));
    return pages;
}

// Makes the present field contents the reference and clears the mark of a change. Call it only
// when these values have just been loaded or kept in an assignment, otherwise input is forgotten
// without notice.
void CSheetColorFillBase::NoteShown(const std::vector<CPropertyPage*>& pages) {
    for (CPropertyPage* page : pages) {
        PageNote& note = m_notes[page];
        note.window = page->GetSafeHwnd();
        // A page not opened yet has no fields to read; NoteNewWindows takes them once its window
        // exists.
        note.fields = note.window ? ShownFields(*page) : CString();
        note.changed = false;
    }
}

// A property page gets its window only when first opened, and a new one when it is added again.
// The first contents become the reference, but a change already marked stays marked.
void CSheetColorFillBase::NoteNewWindows() {
    for (CPropertyPage* page : SheetPages()) {
        const HWND window = page->GetSafeHwnd();
        PageNote& note = m_notes[page];
        if (window && note.window != window) {
            note.window = window;
            note.fields = ShownFields(*page);
        }
    }
}

// Compares only within the window the note was taken from. The mark is set and never cleared here,
// so a change outlives the page's window.
void CSheetColorFillBase::CatchChanges() {
    for (CPropertyPage* page : SheetPages()) {
        const HWND window = page->GetSafeHwnd();
        auto note = m_notes.find(page);
        if (window && note != m_notes.end() && note->second.window == window &&
            ShownFields(*page) != note->second.fields)
            note->second.changed = true;
    }
}

// For contents the program has just rewritten without keeping them: the reference is renewed but
// the mark stays. CatchChanges has to run before the rewriting, or changes made by the user become
// part of the new reference.
void CSheetColorFillBase::NoteFieldsAgain() {
    for (CPropertyPage* page : SheetPages()) {
        PageNote& note = m_notes[page];
        note.window = page->GetSafeHwnd();
        note.fields = note.window ? ShownFields(*page) : CString();
    }
}

bool CSheetColorFillBase::PagesHoldUnkeptValues() {
    CatchChanges();
    for (CPropertyPage* page : SheetPages()) {
        const auto note = m_notes.find(page);
        // A page that was never noted, or whose window is newer than its note, cannot be judged
        // and counts as holding values.
        if (note == m_notes.end())
            return true;
        if (note->second.changed || (page->GetSafeHwnd() && note->second.window != page->GetSafeHwnd()))
            return true;
    }
    return false;
}

// Activating a page may create its window, so its first contents are noted at once, before the
// user can type. Before the sheet has a window there is nothing to note.
BOOL CSheetColorFillBase::SetActivePage(int nPage) {
    const BOOL done = CPropertySheet::SetActivePage(nPage);
    if (m_hWnd)
        NoteNewWindows();
    return done;
}

BOOL CSheetColorFillBase::SetActivePage(CPropertyPage* pPage) {
    // Goes through the overload with the index, so that the notes are taken on both ways.
    return SetActivePage(GetPageIndex(pPage));
}

// OnTabSelChange comes first, so that a page window created by the change of tab is there to be
// noted.
void CSheetColorFillBase::OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    OnTabSelChange(pNMHDR, pResult);
    NoteNewWindows();
}

void CSheetColorFillBase::OnOK() {
    // Values the user changed on the pages and kept in no assignment would be lost here without a word
    // (the list changes only by Add, Change and Delete): the sheet stays open and says what to do.
    if (PagesHoldUnkeptValues()) {
        AfxMessageBox(IDS_CLRFILL_NOT_KEPT, MB_ICONEXCLAMATION);
        return;
    }
    // The ticks must be collected while the list box still exists, that is, before the dialog
    // ends.
    CollectSlctColors();
    EndDialog(IDOK);
}

// ---- four kinds with the standard pages

IMPLEMENT_DYNAMIC(CSheetPartColorFill, CSheetColorFillBase)

BEGIN_MESSAGE_MAP(CSheetPartColorFill, CSheetColorFillBase)
ON_CBN_SELCHANGE(IDC_CLRFILL_PATHTYPE, &CSheetPartColorFill::OnSelchangePathType)
ON_BN_CLICKED(IDC_CLRFILL_TMPL, &CSheetPartColorFill::OnBttnTmpl)
END_MESSAGE_MAP()

CSheetPartColorFill::~CSheetPartColorFill() {
    // The pages' windows go with the sheet's before the page members themselves.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// The kind is the line number in the kind list. This table, the cases of KindPages and the strings
// added in OnInitDialog must keep the same order. No selection, which is -1, gives -1.
int CSheetPartColorFill::KindDesignType(int kind) {
    static const int types[] = {DESIGN_PATH_LASER_CUT, DESIGN_PATH_LASER_SWEEP, DESIGN_PATH_LASER_DRILL_LINE,
                                DESIGN_PATH_LASER_DRILL_REGION};
    return kind >= 0 && kind < 4 ? types[kind] : -1;
}

// The reverse of KindDesignType; a type this sheet has no pages for gives -1.
int CSheetPartColorFill::DesignTypeKind(int type) {
    for (int kind = 0; kind < 4; ++kind)
        if (KindDesignType(kind) == type)
            return kind;
    return -1;
}

// The first page of each kind must be a CPageLaserBase, since the callers cast it without a check.
// The two drill kinds share one base page, so what is loaded into it for one is seen by the other.
std::vector<CPagePathBase*> CSheetPartColorFill::KindPages(int kind) {
    switch (kind) {
    case 0:
        return {&m_pageLaserBase, &m_pageCutPos, &m_pageCutInsertDist, &m_pageEntryStyle, &m_pageExitStyle};
    case 1:
        return {&m_pageSweepBase, &m_pageSweepSet};
    case 2:
        return {&m_pageDrillBase, &m_pageLineDrill};
    case 3:
        return {&m_pageDrillBase, &m_pageRegionDrill};
    default:
        return {};
    }
}

// Adds the new pages before removing the old, so the sheet is never without a page. From line to
// region drill the shared base page stays: the region page is added at index 2, then index 1 is
// removed. Does nothing if the kind is already shown.
void CSheetPartColorFill::SwitchPages(int kind) {
    const std::vector<CPagePathBase*> pages = KindPages(kind);
    if (pages.empty() || (m_nPathType == kind && GetPageCount() > 0))
        return;
    // What the user changed on the pages leaving (or on a base page kept) is kept before they go.
    if (m_hWnd)
        CatchChanges();
    m_nPathType = kind;
    // Counted before anything is added, as it marks where the old pages end.
    const int old = GetPageCount();
    const bool keep = old > 0 && GetPage(0) == pages[0];
    auto* base = static_cast<CPageLaserBase*>(pages[0]);
    base->m_pPathManager = m_pPathManager;
    // The user's modes from the mode file, which the page's OK may write (another base page of the sheet
    // may have written it since); never the document's table. The page keeps its mode and shows it.
    base->ReloadUserModes();
    if (!keep)
        AddPage(base);
    for (size_t i = 1; i < pages.size(); ++i)
        AddPage(pages[i]);
    // Runs downwards so that the indexes still to be removed stay valid. From cut to sweep, 5
    // pages grow to 7 and indexes 4 to 0 go.
    for (int i = old - 1; i >= (keep ? 1 : 0); --i)
        RemovePage(i);
}

// Reads the pages' members, so the controls must have been read with UpdateData before. The mode
// table of the base page also goes to the path manager.
void CSheetPartColorFill::GetKindData(int kind, CBasePath* path) {
    const std::vector<CPagePathBase*> pages = KindPages(kind);
    if (pages.empty() || !path)
        return;
    for (CPagePathBase* page : pages)
        page->GetPathPara(path);
    if (m_pPathManager)
        m_pPathManager->SetLaserModeInfo(static_cast<CPageLaserBase*>(pages[0])->m_arModes);
}

// Fills members of the pages; for the other fields to appear on open pages the caller runs
// ExchangePages(FALSE) afterwards.
void CSheetPartColorFill::SetKindData(int kind, CBasePath* path, bool defaults) {
    const std::vector<CPagePathBase*> pages = KindPages(kind);
    if (pages.empty() || !path)
        return;
    auto* base = static_cast<CPageLaserBase*>(pages[0]);
    // The user's modes, then the path's: its own mode is chosen, offered beside them when none of them,
    // and shown at once on an open page.
    base->LoadUserModes();
    if (defaults)
        base->SetDefaultsPara(path);
    else
        base->SetPathPara(path);
    for (size_t i = 1; i < pages.size(); ++i)
        pages[i]->SetPathPara(path);
}

// The result of UpdateData is ignored, so this suits showing values; where a refusal matters, the
// callers read the pages themselves.
void CSheetPartColorFill::ExchangePages(BOOL save) {
    for (int i = 0; i < GetPageCount(); ++i)
        if (GetPage(i)->GetSafeHwnd())
            GetPage(i)->UpdateData(save);
}

void CSheetPartColorFill::SetBaseName(const CString& name) {
    // Uses the kind set by SwitchPages, so the pages must have been switched before the name is
    // set.
    const std::vector<CPagePathBase*> pages = KindPages(m_nPathType);
    if (!pages.empty())
        static_cast<CPageLaserBase*>(pages[0])->m_strPathName = name;
}

// Goes through all kinds, also those whose pages are not in the sheet yet. Region drill comes
// last, so its values are the ones left on the base page the two drill kinds share.
void CSheetPartColorFill::LoadDefaultPageParas() {
    for (int kind = 0; kind < 4; ++kind) {
        CBasePath* path = CPathManager::CreateDesignPath(KindDesignType(kind));
        if (!path)
            continue;
        // A kind without saved defaults keeps its constructed ones; no file is made here.
        CString name = path->GetInitParaFileName();
        GetINIFileName(name);
        CFile file;
        if (file.Open(name, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
            try {
                // An exception here is swallowed, and the path goes to the pages with what it
                // holds by then.
                path->ReadDesignToFile(file, TmplVersion());
            } catch (CException* e) {
                e->Delete();
            }
            file.Close();
        }
        SetKindData(kind, path, true);
        // The path only carried the values to the pages and is not kept.
        delete path;
    }
}

BOOL CSheetPartColorFill::OnInitDialog() {
    const SheetFrame f = OpenWidened();
    CWnd *ok = f.ok, *cancel = f.cancel, *apply = f.apply;
    CFont* font = f.font;
    const CRect& tabRect = f.tab;
    const CRect& applyRect = f.applyRect;
    const int step = f.step;
    m_comboPathType.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                           CRect(COLUMN_MARGIN, tabRect.top, LEFT_COLUMN - step, tabRect.top + kKindListHeight), this,
                           IDC_CLRFILL_PATHTYPE);
    // The strings must be added in the order of KindDesignType, since the selected line is used as
    // the kind.
    for (UINT id : {IDS_CLRFILL_KIND_CUT, IDS_CLRFILL_KIND_SWEEP, IDS_CLRFILL_KIND_LINEDRILL,
                    IDS_CLRFILL_KIND_REGIONDRILL}) {
        CString text;
        text.LoadString(id);
        m_comboPathType.AddString(text);
    }
    m_comboPathType.SetCurSel(0);
    if (font)
        m_comboPathType.SetFont(font);
    CreateColorList(f.page.top, f.page, applyRect.Height(), font);

    if (ok && cancel && apply) {
        // If the buttons are 80 apart, the three move 2 * (120 - 80) = 80 to the right.
        const int shift = 2 * (TAB_GROWTH - step);
        for (CWnd* b : {ok, cancel, apply}) {
            CRect r = ChildRectOf(*this, *b);
            r.OffsetRect(shift, 0);
            b->MoveWindow(r);
        }
        // The Apply button becomes Add: the new id sends its click to OnBttnAdd, and it is enabled
        // by hand because a sheet starts with Apply disabled.
        apply->SetDlgCtrlID(IDC_CLRFILL_ADD);
        CString text;
        text.LoadString(IDS_CLRFILL_ADD);
        apply->SetWindowText(text);
        apply->EnableWindow(TRUE);
        const CSize size = applyRect.Size();
        // Gives each further button the size of the Apply button at the wanted corner.
        auto at = [&](int x, int top) { return CRect(CPoint(x, top), size); };
        CreateButton(m_bttnChange, IDS_CLRFILL_CHANGE, IDC_CLRFILL_CHANGE,
                     at(applyRect.left - step + LEFT_COLUMN, applyRect.top), font);
        CreateButton(m_bttnTmpl, IDS_CLRFILL_TMPL, IDC_CLRFILL_TMPL, at(LEFT_COLUMN - step, tabRect.top), font);
        CreateButton(m_bttnDel, IDS_CLRFILL_DELETE, IDC_CLRFILL_DELETE, at(applyRect.left + LEFT_COLUMN, applyRect.top),
                     font);
        CreateButton(m_bttnUp, IDS_CLRFILL_UP, IDC_CLRFILL_UP, at(BUTTON_ROW_LEFT, applyRect.top), font);
        CreateButton(m_bttnDown, IDS_CLRFILL_DOWN, IDC_CLRFILL_DOWN, at(BUTTON_ROW_LEFT + step, applyRect.top),
                     font);
    }

    m_pageLaserBase.m_pPathManager = m_pPathManager;
    // Needs the colour list created above. The defaults are loaded next and shown before the notes
    // are taken, so that the notes hold what the user really sees.
    ShowTemplate();
    LoadDefaultPageParas();
    ExchangePages(FALSE);
    std::vector<CPropertyPage*> all;
    // Pages of the kinds not shown are noted too; without a note PagesHoldUnkeptValues would
    // report them as changed as soon as they came into the sheet.
    for (int kind = 0; kind < 4; ++kind)
        for (CPagePathBase* page : KindPages(kind))
            all.push_back(page);
    NoteShown(all); // every kind's pages hold its defaults
    CenterWindow();
    return TRUE;
}

// Makes a new path that the caller owns. The members of the pages must be up to date, which the
// callers ensure by reading each open page first.
CBasePath* CSheetPartColorFill::PathFromPages(CString& name) {
    const int kind = m_comboPathType.GetCurSel();
    const int type = KindDesignType(kind);
    if (type < 0)
        return nullptr;
    CBasePath* path = CPathManager::CreateDesignPath(type);
    if (!path)
        return nullptr;
    GetKindData(kind, path);
    // Only the first word is taken, because the name field may hold a whole list line, put there
    // by ShowAssignment.
    name = CutAtFirstBlank(static_cast<CPageLaserBase*>(KindPages(kind)[0])->m_strPathName);
    // An empty name, as after a change of kind, is replaced by the path's own.
    if (name.IsEmpty())
        name = path->GetPathName();
    return path;
}

bool CSheetPartColorFill::AddNewPath(int color) {
    if (m_comboPathType.GetCurSel() < 0)
        return false;
    // A value a page refuses, or an apply it refuses (each tells the user why), adds nothing.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page->GetSafeHwnd())
            if (!page->UpdateData(TRUE) || !page->OnApply())
                return false;
    // Reached only when each open page has accepted its values; until here nothing has been
    // changed in the arrays, as OnBttnChange requires.
    CString name;
    CBasePath* path = PathFromPages(name);
    if (!path)
        return false;
    // Hands the path over to the sheet, so it is not deleted here.
    AppendAssignment(path, name, color);
    NoteShown(SheetPages()); // what the pages show is kept in the assignment
    return true;
}

// The line must be that of an assignment. Its path is copied into the pages, not edited in place:
// only Change brings the pages' values back, as a new path.
void CSheetPartColorFill::ShowAssignment(int line) {
    CBasePath* path = m_arPaths[line];
    const int kind = DesignTypeKind(path->GetDesignPathType());
    if (kind >= 0) {
        // The kind's pages first (the base page reads the user's list again), then the path into them.
        SwitchPages(kind);
        SetKindData(kind, path);
    } else {
        CatchChanges(); // only the name is shown: what else the pages hold stays as it is
    }
    // A path of a kind without pages shows the first kind in the list.
    m_comboPathType.SetCurSel(kind >= 0 ? kind : 0);
    CString text;
    // The whole line, such as "Cut L=1 V=20", becomes the name on the base page; PathFromPages
    // cuts it back to "Cut".
    m_listColor.GetText(line, text);
    SetBaseName(text);
    ExchangePages(FALSE);
    if (kind >= 0)
        NoteShown(SheetPages());
    else
        NoteFieldsAgain();
}

void CSheetPartColorFill::OnSelchangePathType() {
    // The pages show their own values again (a page kept, or the kind's pages back, may hold what was
    // typed on it): a kind chosen keeps nothing and drops nothing.
    CatchChanges();
    SwitchPages(m_comboPathType.GetCurSel());
    // Clears the name of the previous kind, so that Add falls back on the name of the new path.
    SetBaseName(CString());
    ExchangePages(FALSE);
    NoteFieldsAgain();
}

// Lends a temporary path with the pages' values to the template dialog and, after OK, loads the
// same path back into the pages. The list of assignments is not changed.
void CSheetPartColorFill::OnBttnTmpl() {
    if (m_comboPathType.GetCurSel() < 0)
        return;
    // The template takes what the pages show, as Add does: a refused value or mode keeps everything.
    for (int i = 0; i < GetPageCount(); ++i)
        if (CPropertyPage* page = GetPage(i); page->GetSafeHwnd())
            if (!page->UpdateData(TRUE) || !page->OnApply())
                return;
    CString name;
    CBasePath* path = PathFromPages(name);
    if (!path)
        return;
    CDlgPathTmplList dlg;
    dlg.m_pTmplPath = path;
    dlg.m_strTmplName = name;
    if (dlg.DoModal() == IDOK) {
        // Asked again from the path instead of the kind list, and the sheet then switches its
        // pages to it.
        const int kind = DesignTypeKind(path->GetDesignPathType());
        if (kind >= 0) {
            SwitchPages(kind);
            SetKindData(kind, path);
            m_comboPathType.SetCurSel(kind);
            SetBaseName(dlg.m_strTmplName);
        }
        if (kind >= 0) {
            ExchangePages(FALSE);
            NoteShown(SheetPages()); // the template's values
        } else {
            CatchChanges();
            ExchangePages(FALSE);
            NoteFieldsAgain();
        }
    }
    // Deleted after OK and Cancel alike; the dialog and the pages only use it while this method
    // runs.
    delete path;
}

// ---- the new-part sheet with the two all-in-one pages

IMPLEMENT_DYNAMIC(CSheetNewPartColorFill, CSheetColorFillBase)

BEGIN_MESSAGE_MAP(CSheetNewPartColorFill, CSheetColorFillBase)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CSheetNewPartColorFill::~CSheetNewPartColorFill() {
    // Done while this class is still whole, so its own DestroyWindow runs and collects the ticks.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
}

// Gives null when the first page is of another class, so the callers can use it as a test before
// they rely on the page.
CPageLaserNewCutAll* CSheetNewPartColorFill::CutPage() const {
    CPropertyPage* page = GetPage(0);
    return page && page->IsKindOf(RUNTIME_CLASS(CPageLaserNewCutAll)) ? static_cast<CPageLaserNewCutAll*>(page)
                                                                      : nullptr;
}

// The sweep page is expected at index 1, the index AddNewPath and ShowAssignment use for it.
CPageLaserNewSweepAll* CSheetNewPartColorFill::SweepPage() const {
    CPropertyPage* page = GetPage(1);
    return page && page->IsKindOf(RUNTIME_CLASS(CPageLaserNewSweepAll)) ? static_cast<CPageLaserNewSweepAll*>(page)
                                                                        : nullptr;
}

BOOL CSheetNewPartColorFill::OnInitDialog() {
    const SheetFrame f = OpenWidened();
    CWnd *ok = f.ok, *cancel = f.cancel, *apply = f.apply;
    const CRect& applyRect = f.applyRect;
    const int step = f.step;
    // There is no kind list above, so the colour list starts at the top margin.
    CreateColorList(COLUMN_MARGIN, f.page, applyRect.Height(), f.font);
    if (ok && cancel && apply) {
        for (CWnd* b : {ok, cancel}) {
            CRect r = ChildRectOf(*this, *b);
            // Moves OK and Cancel by the new column and one step more; the Apply button is hidden,
            // as Add is a button of its own here.
            r.OffsetRect(LEFT_COLUMN + step, 0);
            b->MoveWindow(r);
        }
        apply->ShowWindow(SW_HIDE);
        const struct {
            CButton* button;
            UINT text;
            int id;
        } row[] = {{&m_bttnUp, IDS_CLRFILL_UP, IDC_CLRFILL_UP},
                   {&m_bttnDown, IDS_CLRFILL_DOWN, IDC_CLRFILL_DOWN},
                   {&m_bttnAdd, IDS_CLRFILL_ADD, IDC_CLRFILL_ADD},
                   {&m_bttnChange, IDS_CLRFILL_CHANGE, IDC_CLRFILL_CHANGE},
                   {&m_bttnDel, IDS_CLRFILL_DELETE, IDC_CLRFILL_DELETE}};
        // The buttons stand side by side, one step apart: with a step of 80 they start 0, 80, 160,
        // 240 and 320 right of BUTTON_ROW_LEFT.
        for (int i = 0; i < 5; ++i)
            CreateButton(*row[i].button, row[i].text, row[i].id,
                         CRect(CPoint(BUTTON_ROW_LEFT + i * step, applyRect.top), applyRect.Size()), f.font);
    }
    ShowTemplate();
    NoteShown(SheetPages()); // each page shows its defaults, the one not yet made when it is
    CenterWindow();
    return TRUE;
}

// The active page decides the kind, as this sheet has no kind list. The page is read first, and
// only if that succeeds does it fill the new path.
bool CSheetNewPartColorFill::AddNewPath(int color) {
    CBasePath* path = nullptr;
    bool written = false;
    if (GetActiveIndex() == 0 && CutPage()) {
        CPageLaserNewCutAll* page = CutPage();
        path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_CUT);
        written = (!page->GetSafeHwnd() || page->UpdateData(TRUE)) &&
                  page->GetLaserPathData(static_cast<CLaserBasePath*>(path));
    } else if (GetActiveIndex() == 1 && SweepPage()) {
        CPageLaserNewSweepAll* page = SweepPage();
        path = CPathManager::CreateDesignPath(DESIGN_PATH_LASER_SWEEP);
        // The order matters: the fields are read, then the sweep is checked, and the path is
        // filled only if both agree.
        written = (!page->GetSafeHwnd() || page->UpdateData(TRUE)) && !page->TellsUnusableSweep() &&
                  page->GetLaserSweepData(path);
    }
    if (!written) { // a value or a mode the page refused (and told): nothing is added
        // With neither page active the path is still null, which delete accepts.
        delete path;
        return false;
    }
    AppendAssignment(path, path->GetPathName(), color);
    // Only the active page went into the assignment; values changed on the other one still keep OK
    // from closing the sheet.
    NoteShown({GetActivePage()}); // the active page's values are kept in the assignment
    return true;
}

void CSheetNewPartColorFill::ShowAssignment(int line) {
    CBasePath* path = m_arPaths[line];
    const int type = path->GetDesignPathType();
    // The page is activated first, so that a page opened for the first time loads its defaults before
    // the path replaces them.
    if (type == DESIGN_PATH_LASER_CUT && CutPage()) {
        SetActivePage(0);
        // Sets the page's members, UpdateData(FALSE) brings them to the controls, and only then
        // are the fields noted; noting earlier would make the loaded values look like a change.
        CutPage()->SetLaserPathData(static_cast<CLaserBasePath*>(path));
        CutPage()->UpdateData(FALSE);
        NoteShown({CutPage()});
    } else if (type == DESIGN_PATH_LASER_SWEEP && SweepPage()) {
        SetActivePage(1);
        SweepPage()->SetLaserSweepData(path);
        SweepPage()->UpdateData(FALSE);
        NoteShown({SweepPage()});
    }
}

// Closing by the title bar does not pass through OnOK, so the ticks are collected here, before the
// list box goes.
void CSheetNewPartColorFill::OnClose() {
    CollectSlctColors();
    CSheetColorFillBase::OnClose();
}

// Covers the other ways the window can end. After OK or a close it repeats the collection, which
// is harmless since the result is built anew each time.
BOOL CSheetNewPartColorFill::DestroyWindow() {
    CollectSlctColors();
    return CSheetColorFillBase::DestroyWindow();
}
