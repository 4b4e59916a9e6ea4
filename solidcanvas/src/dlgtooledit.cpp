// The tool editor and the tool choice (dlgtooledit.h).
#include "dlgtooledit.h"

#include "geomconst.h"
#include "paintpicture.h"
#include "programfolder.h"
#include "rasterdib.h"
#include "routerranges.h"
#include "toolparafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Radio button and picture button of each shape.
int RadioOf(int shape) {
    // Radio ids go up in steps of two: shape 3 is IDC_RADIOTOOL1 + 6. The five radio entries of
    // the message map repeat these offsets and have to change with them.
    return IDC_RADIOTOOL1 + 2 * shape;
}
// The same step of two; OnDrawItem divides it out again to find the shape.
int PictureOf(int shape) {
    return IDC_BTTNTOOL1 + 2 * shape;
}
// The cells of the shapes in the bitmap strips: source x of shapes 0 to 4, all at source y 1.
constexpr int kCellX[TOOL_SHAPE_COUNT] = {0, 30, 57, 86, 113};
constexpr int kCellY = 1;
constexpr int kCellSize = 28;
// Client point of the shape picture's top left corner.
constexpr int kPictureX = 200, kPictureY = 100;

// Range checks, field visibility and change detection all ask here, so a hidden angle or tip width
// is neither range-checked nor compared.
bool UsesAngleAndBottom(int shape) {
    return shape == TOOL_SHAPE_VCONE || shape == TOOL_SHAPE_TIPPEDCONE;
}
// The tipped cone answers yes here and above, so it is the one shape that shows all four values.
bool UsesRadius(int shape) {
    return shape == TOOL_SHAPE_BALL || shape == TOOL_SHAPE_BULLNOSE || shape == TOOL_SHAPE_TIPPEDCONE;
}

// The dialog's layout, registered once: the layer has no resource files.
void RegisterToolEditTemplate() {
    // Every dialog constructor comes through here; the lookup keeps the second and later ones from
    // registering the layout again.
    if (winport::FindDialogTemplate(IDD_TOOL_EDIT))
        return;
    winport::DialogTemplate t;
    t.id = IDD_TOOL_EDIT;
    t.cx = 320;
    t.cy = 200;
    t.items.push_back(
        {IDC_LISTTOOLNAME, "ListBox", "", WS_TABSTOP | WS_VSCROLL | WS_BORDER | LBS_NOTIFY, 7, 7, 90, 150});
    // Only the first radio button carries WS_GROUP, so the five form one group. DDX_Radio needs
    // that: it counts within the group, and its index 0 to 4 is used directly as the shape code.
    for (int shape = 0; shape < TOOL_SHAPE_COUNT; ++shape)
        t.items.push_back({RadioOf(shape), "Button", "",
                           (DWORD)((shape == 0 ? WS_GROUP | WS_TABSTOP : 0) | BS_AUTORADIOBUTTON), 105,
                           7 + 22 * shape, 10, 10});
    // The first picture's WS_GROUP ends the radio group. Being owner-drawn, the pictures are
    // painted by OnDrawItem.
    for (int shape = 0; shape < TOOL_SHAPE_COUNT; ++shape)
        t.items.push_back({PictureOf(shape), "Button", "",
                           (DWORD)((shape == 0 ? WS_GROUP : 0) | BS_OWNERDRAW), 117, 4 + 22 * shape, 19, 19});
    // ShowParaStatus hides each label together with its edit field by these same label numbers.
    const struct {
        int edit, label, y;
    } values[] = {{IDC_EDITTOPWIDTH, 2006, 7},
                  {IDC_EDITANGLE, 2008, 23},
                  {IDC_EDITRADIUS, 2010, 39},
                  {IDC_EDITBOTTOMWIDTH, 2012, 55}};
    for (const auto& v : values) {
        t.items.push_back({v.label, "Static", "", 0, 145, v.y + 2, 50, 8});
        t.items.push_back(
            {v.edit, "Edit", "", WS_GROUP | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 200, v.y, 50, 12});
    }
    t.items.push_back(
        {IDC_EDITTOOLNAME, "Edit", "", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 145, 71, 105, 12});
    t.items.push_back({IDC_BTTNADDTOOL, "Button", "", WS_TABSTOP, 7, 162, 40, 14});
    t.items.push_back({IDC_BTTNDELTOOL, "Button", "", WS_TABSTOP, 52, 162, 40, 14});
    t.items.push_back({IDC_BTTNCHANGETOOL, "Button", "", WS_TABSTOP, 97, 162, 40, 14});
    t.items.push_back({IDOK, "Button", "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 210, 180, 45, 14});
    t.items.push_back({IDCANCEL, "Button", "Cancel", WS_TABSTOP, 265, 180, 45, 14});
    winport::RegisterDialogTemplate(t);
}

} // namespace

// Lets the user choose a tool, starting from tool n, and returns the chosen id, or -1 on cancel.
// The id is preset to -1 because an empty library leaves the record untouched; the dialog then
// opens with shape 0 and no chosen tool.
int SlctTool(int n) {
    tagTOOLPARA tool;
    std::memset(&tool, 0, sizeof tool);
    tool.nID = -1;
    GetToolPara(n, tool);
    CDlgToolEdit dlg;
    dlg.SetToolPara(tool);
    return dlg.DoModal() == IDOK ? dlg.m_nToolID : -1;
}

// All radio buttons share one handler, which learns the shape from the data exchange and not from
// the control id.
BEGIN_MESSAGE_MAP(CDlgToolEdit, CDialog)
ON_BN_CLICKED(IDC_RADIOTOOL1, &CDlgToolEdit::OnRadiotool1)
ON_BN_CLICKED(IDC_RADIOTOOL1 + 2, &CDlgToolEdit::OnRadiotool1)
ON_BN_CLICKED(IDC_RADIOTOOL1 + 4, &CDlgToolEdit::OnRadiotool1)
ON_BN_CLICKED(IDC_RADIOTOOL1 + 6, &CDlgToolEdit::OnRadiotool1)
ON_BN_CLICKED(IDC_RADIOTOOL1 + 8, &CDlgToolEdit::OnRadiotool1)
ON_LBN_SELCHANGE(IDC_LISTTOOLNAME, &CDlgToolEdit::OnSelchangeListtoolname)
ON_BN_CLICKED(IDC_BTTNADDTOOL, &CDlgToolEdit::OnBttnaddtool)
ON_BN_CLICKED(IDC_BTTNCHANGETOOL, &CDlgToolEdit::OnBttnchangetool)
ON_BN_CLICKED(IDC_BTTNDELTOOL, &CDlgToolEdit::OnBttndeltool)
ON_WM_DRAWITEM()
ON_WM_PAINT()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgToolEdit::CDlgToolEdit(CWnd* pParent) : CDialog(IDD_TOOL_EDIT, pParent) {
    RegisterToolEditTemplate();
}

CDlgToolEdit::~CDlgToolEdit() = default;

// Runs in both directions. The shape has to be exchanged first, since it decides which ranges are
// checked, and the width check at the end needs all the values already in the members.
void CDlgToolEdit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LISTTOOLNAME, m_ctrlToolName);
    DDX_Radio(pDX, IDC_RADIOTOOL1, m_nToolType);
    // Each value the shape shows holds its range (routerranges.h); a hidden one is not looked at.
    const bool cone = UsesAngleAndBottom(m_nToolType), round = UsesRadius(m_nToolType);
    DDX_Text(pDX, IDC_EDITTOPWIDTH, m_dTopWidth);
    // Each check directly follows its own field's exchange, because a failed check puts the focus
    // on the field exchanged last.
    DDV_MinMaxDouble(pDX, m_dTopWidth, 0, TOOL_WIDTH_RANGE.most);
    DDX_Text(pDX, IDC_EDITANGLE, m_dAngle);
    if (cone)
        DDV_MinMaxDouble(pDX, m_dAngle, 0, TOOL_ANGLE_RANGE.most);
    DDX_Text(pDX, IDC_EDITRADIUS, m_dRadius);
    if (round)
        DDV_MinMaxDouble(pDX, m_dRadius, 0, TOOL_RADIUS_RANGE.most);
    DDX_Text(pDX, IDC_EDITBOTTOMWIDTH, m_dBottomWidth);
    if (cone)
        DDV_MinMaxDouble(pDX, m_dBottomWidth, 0, TOOL_TIP_WIDTH_RANGE.most);
    DDX_Text(pDX, IDC_EDITTOOLNAME, m_strName);
    // The width the record is made consistent to (the tip with its rounded corners, twice the radius) is a
    // width a tool takes too.
    if (pDX->m_bSaveAndValidate) {
        // For a tipped cone with width 10, tip 6 and radius 5 this is 6 + 2 x 5 = 16, although
        // each value may lie within its own range.
        const double width = GetToolPara().dTopWidth;
        // Written as a negation so that a width that is not a number is refused too.
        if (!(width <= TOOL_WIDTH_RANGE.most)) {
            // Names the field that gets the focus, so it comes before Fail. Fail throws, and
            // UpdateData then returns FALSE to the handler that called it.
            pDX->PrepareEditCtrl(IDC_EDITTOPWIDTH);
            CString text;
            text.Format(
                "The tool would be %g mm wide, wider than the %g mm a tool takes: please enter a smaller "
                "radius or tip width.",
                width, TOOL_WIDTH_RANGE.most);
            AfxMessageBox(text, MB_ICONEXCLAMATION);
            pDX->Fail();
        }
    }
}

// Called before DoModal: it fills only the members, which the first exchange in OnInitDialog
// shows.
void CDlgToolEdit::SetToolPara(tagTOOLPARA& tool) {
    m_nToolID = tool.nID;
    m_nToolType = tool.nToolType;
    // strnlen stops at the end of the field, so a name that fills it without a terminating zero is
    // still read correctly.
    m_strName = CString(tool.szName, (int)strnlen(tool.szName, sizeof tool.szName));
    m_dTopWidth = tool.dTopWidth;
    m_dAngle = tool.dAngle;
    m_dRadius = tool.dRadius;
    m_dBottomWidth = tool.dBottomWidth;
}

BOOL CDlgToolEdit::OnInitDialog() {
    // The base class runs the exchange that attaches m_ctrlToolName to its control; the list
    // cannot be filled before that.
    CDialog::OnInitDialog();
    GetToolTypeFromLib();
    OnRadiotool1();
    return TRUE;
}

// Rebuilds the list with the library's tools of the current shape, each item carrying its tool's
// id as item data, then selects one and shows its values. If no tool has this shape it returns
// early, and the fields keep what they held.
void CDlgToolEdit::GetToolTypeFromLib() {
    CStringArray names;
    CWordArray ids;
    GetAllToolName(names, ids);
    m_ctrlToolName.ResetContent();
    for (INT_PTR i = 0; i < ids.GetSize(); ++i) {
        tagTOOLPARA tool;
        std::memset(&tool, 0, sizeof tool);
        // No shape has code -1, so a record that could not be read does not enter the list.
        tool.nToolType = -1;
        ::GetToolPara(ids[i], tool);
        if (tool.nToolType != m_nToolType)
            continue;
        // Tools of other shapes are skipped, so the list position differs from i; the id goes to
        // the position AddString returns.
        const int item = m_ctrlToolName.AddString(names[i]);
        m_ctrlToolName.SetItemData(item, ids[i]);
    }
    if (m_ctrlToolName.GetCount() == 0)
        return;
    // The chosen tool's item; a dialog without a chosen tool (a negative id) starts at the first item.
    int select = 0;
    if (m_nToolID >= 0) {
        // The record is read back for the id it really holds: a number past the end gives the last
        // record's id, and a deleted record gives a negative one, which leaves the first item
        // selected.
        tagTOOLPARA chosen;
        std::memset(&chosen, 0, sizeof chosen);
        chosen.nID = -1;
        ::GetToolPara(m_nToolID, chosen);
        for (int i = 0; i < m_ctrlToolName.GetCount(); ++i)
            if (chosen.nID >= 0 && m_ctrlToolName.GetItemData(i) == (DWORD_PTR)chosen.nID) {
                select = i;
                break;
            }
    }
    m_ctrlToolName.SetCurSel(select);
    // SetCurSel sends no selection message, so the handler is called directly.
    OnSelchangeListtoolname();
}

// Copies the selected tool's name and measures into the members and shows them. m_nToolID stays as
// it is; the choice is only taken over in OnOK.
void CDlgToolEdit::OnSelchangeListtoolname() {
    const int item = m_ctrlToolName.GetCurSel();
    if (item < 0)
        return;
    tagTOOLPARA tool;
    std::memset(&tool, 0, sizeof tool);
    ::GetToolPara((int)m_ctrlToolName.GetItemData(item), tool);
    m_strName = CString(tool.szName, (int)strnlen(tool.szName, sizeof tool.szName));
    m_dTopWidth = tool.dTopWidth;
    m_dAngle = tool.dAngle;
    m_dRadius = tool.dRadius;
    m_dBottomWidth = tool.dBottomWidth;
    UpdateData(FALSE);
}

void CDlgToolEdit::OnRadiotool1() {
    // Brings the clicked shape into m_nToolType, on which everything below depends. The result is
    // not tested: the shape is exchanged before any range is checked, so it has changed even when
    // a value is refused.
    UpdateData(TRUE);
    // Both the picture that loses the highlight and the one that gains it must be repainted.
    for (int shape = 0; shape < TOOL_SHAPE_COUNT; ++shape)
        if (CWnd* picture = GetDlgItem(PictureOf(shape)))
            picture->Invalidate();
    GetToolTypeFromLib();
    ShowParaStatus();
    // Makes OnPaint show the large picture of the new shape.
    Invalidate();
}

// The width is shown for every shape. A ball adds only the radius, a V cone only angle and tip
// width, and a flat tool nothing.
void CDlgToolEdit::ShowParaStatus() {
    auto show = [this](int id, bool visible) {
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    };
    show(IDC_EDITTOPWIDTH, true);
    show(2006, true);
    const bool cone = UsesAngleAndBottom(m_nToolType), round = UsesRadius(m_nToolType);
    show(IDC_EDITANGLE, cone);
    show(2008, cone);
    show(IDC_EDITBOTTOMWIDTH, cone);
    show(2012, cone);
    show(IDC_EDITRADIUS, round);
    show(2010, round);
}

// Builds a library record from the members and raises whichever measure would contradict the
// others. The members themselves stay as typed, and the id is left at 0 for the caller to set.
tagTOOLPARA CDlgToolEdit::GetToolPara() {
    tagTOOLPARA tool;
    std::memset(&tool, 0, sizeof tool);
    tool.nToolType = m_nToolType;
    tool.nReserved1 = tool.nReserved2 = 0;
    tool.dTopWidth = m_dTopWidth;
    tool.dAngle = m_dAngle;
    tool.dRadius = m_dRadius;
    tool.dBottomWidth = m_dBottomWidth;
    // A name too long for the field is cut so that its terminating zero still fits.
    std::snprintf(tool.szName, sizeof tool.szName, "%s", (LPCTSTR)m_strName);
    switch (m_nToolType) {
    case TOOL_SHAPE_VCONE:
        // A cone cannot be narrower at the top than at its tip: width 2 with tip 3 becomes width
        // 3.
        tool.dTopWidth = std::max(m_dTopWidth, m_dBottomWidth);
        break;
    case TOOL_SHAPE_BALL:
        // Here the radius gives way, not the width: width 12 with radius 5 becomes radius 6, while
        // radius 8 is kept.
        if (2 * m_dRadius < m_dTopWidth)
            tool.dRadius = m_dTopWidth / 2;
        break;
    case TOOL_SHAPE_BULLNOSE:
        // Two corner radii have to fit side by side: width 4 with radius 3 becomes width 6.
        tool.dTopWidth = std::max(m_dTopWidth, 2 * m_dRadius);
        break;
    case TOOL_SHAPE_TIPPEDCONE:
        // The flat tip plus a rounded corner on each side: tip 4 and radius 1.5 need a width of at
        // least 7.
        tool.dTopWidth = std::max(m_dTopWidth, m_dBottomWidth + 2 * m_dRadius);
        break;
    default:
        break;
    }
    return tool;
}

// Compares the record with the members and looks only at measures the shape uses, so a leftover
// value in a hidden field does not count as a change.
int CDlgToolEdit::IsToolParaChange(tagTOOLPARA& tool) {
    if (tool.nToolType != m_nToolType)
        return 1;
    if (std::strncmp(tool.szName, m_strName, sizeof tool.szName) != 0)
        return 1;
    // Values pass through the text of edit fields and may come back slightly different, hence the
    // tolerance.
    auto differs = [](double a, double b) { return std::fabs(a - b) > GEOM_EPS; };
    if (differs(tool.dTopWidth, m_dTopWidth))
        return 1;
    if (UsesAngleAndBottom(m_nToolType) &&
        (differs(tool.dAngle, m_dAngle) || differs(tool.dBottomWidth, m_dBottomWidth)))
        return 1;
    if (UsesRadius(m_nToolType) && differs(tool.dRadius, m_dRadius))
        return 1;
    return 0;
}

// Stores the tool in the library first and lists it only when that worked, so a failure leaves
// list and selection alone. Returns the new id, which AddToolPara also writes into the record, or
// -1.
int CDlgToolEdit::AddToList(tagTOOLPARA& tool) {
    tool.nID = -1;
    const int id = AddToolPara(tool);
    if (id < 0)
        return -1;
    const int item = m_ctrlToolName.AddString(tool.szName);
    m_ctrlToolName.SetItemData(item, (DWORD_PTR)id);
    m_ctrlToolName.SetCurSel(item);
    return id;
}

void CDlgToolEdit::OnBttnaddtool() {
    // A refused value has already been reported by the exchange; nothing is stored.
    if (!UpdateData(TRUE))
        return;
    tagTOOLPARA tool = GetToolPara();
    AddToList(tool);
}

void CDlgToolEdit::OnBttnchangetool() {
    if (!UpdateData(TRUE))
        return;
    const int item = m_ctrlToolName.GetCurSel();
    if (item < 0)
        return;
    // Overwrites the selected record under its existing id, unlike OnOK, which stores changed
    // values as a new tool.
    const int id = (int)m_ctrlToolName.GetItemData(item);
    tagTOOLPARA tool = GetToolPara();
    ::SetToolPara(id, tool);
}

void CDlgToolEdit::OnBttndeltool() {
    const int item = m_ctrlToolName.GetCurSel();
    if (item < 0)
        return;
    if (AfxMessageBox(IDS_TOOL_DELETE_ASK, MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    DeleteToolPara((int)m_ctrlToolName.GetItemData(item));
    // The rebuilt list falls back to its first item if the chosen tool was the one deleted.
    GetToolTypeFromLib();
}

// Closes with m_nToolID naming a stored tool. Without a selection the typed values become a new
// tool; with one, the listed tool is taken, or a new tool is added if its values were altered.
void CDlgToolEdit::OnOK() {
    if (!UpdateData(TRUE))
        return;
    const int item = m_ctrlToolName.GetCurSel();
    if (item < 0) {
        tagTOOLPARA tool = GetToolPara();
        const int id = AddToList(tool);
        // AddToList selects the item only after storing it, so a missing selection means that it
        // failed.
        if (m_ctrlToolName.GetCurSel() < 0)
            return; // nothing to choose: the dialog stays open
        m_nToolID = id;
    } else {
        // The name comes from the list item, so the comparison below uses that name and not the
        // text of the edit field.
        m_ctrlToolName.GetText(item, m_strName);
        m_nToolID = (int)m_ctrlToolName.GetItemData(item);
        tagTOOLPARA listed;
        std::memset(&listed, 0, sizeof listed);
        ::GetToolPara(m_nToolID, listed);
        if (IsToolParaChange(listed)) {
            // The listed record stays untouched for whatever else refers to its id; the altered
            // values get an id of their own.
            tagTOOLPARA changed = GetToolPara();
            changed.nID = -1;
            const int id = AddToolPara(changed);
            if (id < 0)
                return; // the changed tool could not be stored: the dialog stays open
            m_nToolID = id;
        }
    }
    // CDialog::OnOK is not called, as it would read the controls into the members once more.
    EndDialog(IDOK);
}

void CDlgToolEdit::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct) {
    // Reverses PictureOf. The next test sends ids outside the pictures' range, or at an odd
    // distance from the first, to the base class before shape is used as an index.
    const int shape = (nIDCtl - IDC_BTTNTOOL1) / 2;
    if (nIDCtl < IDC_BTTNTOOL1 || nIDCtl > PictureOf(TOOL_SHAPE_COUNT - 1) || (nIDCtl - IDC_BTTNTOOL1) % 2) {
        CDialog::OnDrawItem(nIDCtl, lpDrawItemStruct);
        return;
    }
    CBitmap strip;
    if (!strip.LoadBitmap(shape == m_nToolType ? IDB_TOOL_CURRENT : IDB_TOOL_OTHER))
        return;
    CDC* dc = CDC::FromHandle(lpDrawItemStruct->hDC);
    CDC memory;
    if (!memory.CreateCompatibleDC(dc))
        return;
    CBitmap* old = memory.SelectObject(&strip);
    // Copies one 28 x 28 cell unscaled; shape 2, for example, starts at x 57 of the strip.
    dc->BitBlt(lpDrawItemStruct->rcItem.left, lpDrawItemStruct->rcItem.top, kCellSize, kCellSize, &memory,
               kCellX[shape], kCellY, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    memory.SelectObject(old);
}

void CDlgToolEdit::OnPaint() {
    // Constructed before anything can return: it validates the window, and without it Windows
    // would keep sending WM_PAINT.
    CPaintDC dc(this);
    CString name;
    // Shape codes start at 0 and the file names at 1, so shape 2 shows Tool3.bmp.
    name.Format("Tool%d.bmp", m_nToolType + 1);
    CFile file;
    if (!file.Open(solidcanvas::ProgramFolderFile(name), CFile::modeRead | CFile::shareDenyWrite))
        return;
    HDIB dib = setBMPDIBData(file);
    file.Close();
    if (!dib)
        return;
    solidcanvas::PaintWholePicture(dc.GetSafeHdc(), kPictureX, kPictureY, dib);
    // The picture is loaded anew for every paint and belongs to this method, which has to free it.
    GlobalFree(dib);
}

// Adds nothing of its own; the base class chooses the colours.
HBRUSH CDlgToolEdit::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
