// The text arrangement, attribute and font management bars.
//
// Arrangement bar buttons, by index: 0 quick input, 1 separator, 2 and 3 the direction, 4 to 6 the
// arrangements, 7 separator, 8 to 16 the alignments (ChangeAlignBitmap swaps them for the curve
// placements while the text runs along a curve).
//
// Attribute bar: each value has an edit on tool-bar button 4i + 1 and a spin on button 4i + 2. A spin
// step only shows the new value; it is sent when the mouse button is released over the spin or Enter is
// pressed in the edit.
#include "textlayoutbars.h"

#include "decimalword.h"

#include "shareduibase.h"
#include "stepword.h"
#include "textbarres.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using sharedui::SendToActiveView;

namespace {

constexpr UINT kBarStyle = 0x40002834;
constexpr UINT kAlignBarId = 32882, kAttrBarId = 32881, kManageBarId = 32882;
// Indexed by a button's place in its group of four. The codes equal the places up to 2, but the
// fourth button has code 4, so a place must be converted before it is sent or stored.
constexpr int kAlignCodes[4] = {0, 1, 2, 4};

// Arrangement bar commands.
constexpr UINT ID_QUICK_INPUT = 40030, ID_DIR_REVERSED = 40017, ID_DIR_FORWARD = 40018, ID_HORIZONTAL = 40019,
               ID_VERTICAL = 40020, ID_CURVE = 40048, ID_ALIGN_FIRST = 40022, ID_WHOLE_FIRST = 40040,
               ID_CURVE_PLACE_FIRST = 40049, ID_CURVE_SIDE_0 = 40052, ID_CURVE_SIDE_1 = 40053;
// The order matters: ChangeAlignBitmap rewrites places 8 to 16 by index. The forward button comes
// before the reversed one although its id is the higher.
constexpr UINT kAlignButtons[17] = {
    ID_QUICK_INPUT, ID_SEPARATOR, ID_DIR_FORWARD, ID_DIR_REVERSED, ID_HORIZONTAL, ID_VERTICAL,
    ID_CURVE,       ID_SEPARATOR, 40022,          40023,           40024,         40025,
    ID_SEPARATOR,   40040,        40041,          40042,           40043};
constexpr int kCurveSeparatorWidth = 6, kAlignSeparatorWidth = 4, kCurveBlankWidth = 640;

// Attribute bar commands.
constexpr UINT ID_CASE_1 = 40015, ID_CASE_2 = 40016, ID_BORDER = 40026, ID_SLANT = 40003;
constexpr int kEditWidth = 48, kSpinWidth = 12, kControlHeight = 18;
constexpr int kAttrCodes[CFontAttrBar::VALUE_COUNT] = {FONTATTR_BORDER, FONTATTR_SLANT, FONTATTR_WORD_SPACE,
                                                       FONTATTR_LINE_SPACE, FONTATTR_BASELINE};

// Manage bar commands.
constexpr UINT ID_MANAGE_FIRST = 40037;

} // namespace

// Turns a button place into its code, 3 into 4 for instance; a place outside 0 to 3 gives -1.
int AlignCodeOf(int value) {
    return value >= 0 && value < 4 ? kAlignCodes[value] : -1;
}

// The inverse of AlignCodeOf: code 4 gives 3, while 3 is no code and gives -1. SetAlignStyle takes
// -1 as a sign to keep the present setting.
int AlignValueOf(int code) {
    for (int i = 0; i < 4; ++i)
        if (kAlignCodes[i] == code)
            return i;
    return -1;
}

// ---- arrangement

IMPLEMENT_DYNAMIC(CFontAlignBar, CToolBar)

BEGIN_MESSAGE_MAP(CFontAlignBar, CToolBar)
ON_COMMAND_RANGE(ID_DIR_REVERSED, ID_VERTICAL, &CFontAlignBar::OnBttnArrangeChange)
ON_COMMAND_RANGE(ID_CURVE, ID_CURVE, &CFontAlignBar::OnBttnArrangeChange)
ON_COMMAND_RANGE(40022, 40025, &CFontAlignBar::OnBttnAlignChange)
ON_COMMAND_RANGE(40040, 40043, &CFontAlignBar::OnBttnWholeAlignChange)
ON_COMMAND_RANGE(40049, 40053, &CFontAlignBar::OnFontCurveChange)
ON_COMMAND(ID_QUICK_INPUT, &CFontAlignBar::OnTextQuickInput)
ON_UPDATE_COMMAND_UI_RANGE(ID_DIR_REVERSED, ID_VERTICAL, &CFontAlignBar::OnUpdateBttnArrange)
ON_UPDATE_COMMAND_UI(ID_CURVE, &CFontAlignBar::OnUpdateBttnArrange)
ON_UPDATE_COMMAND_UI_RANGE(40022, 40025, &CFontAlignBar::OnUpdateBttnAlign)
ON_UPDATE_COMMAND_UI_RANGE(40040, 40043, &CFontAlignBar::OnUpdateBttnWholeAlign)
ON_UPDATE_COMMAND_UI_RANGE(40049, 40053, &CFontAlignBar::OnUpdateFontCurveChange)
END_MESSAGE_MAP()

CFontAlignBar::CFontAlignBar()
    : m_nArrange(0), m_nDirection(1), m_nAlign(0), m_nWholeAlign(0), m_nCurvePlace(0), m_nCurveSide(0) {
    // Registration has to precede CreateOwn, which loads the bitmap by its id.
    sharedui::RegisterTextBarResources();
}

// Returns 1 when the window, the bitmap and the buttons all succeed, and 0 at the first failure,
// which skips the steps after it.
int CFontAlignBar::CreateOwn(CFrameWnd* pFrame) {
    CBitmap images;
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), kAlignBarId) ||
        !images.LoadBitmap(IDB_FONT_ALIGN) || !SetButtons(kAlignButtons, 17))
        return 0;
    // The bar becomes the owner of its own tool-bar control, so the button commands arrive at the
    // message map above.
    GetToolBarCtrl().SetOwner(this);
    return 1;
}

// Refits places 8 to 16 to m_nArrange and keeps the count at 17, so that the indices stay valid on
// every switch. Horizontal text uses images 6 to 13, vertical text 14 to 21 and curve text 22 to
// 26. Call it after m_nArrange has changed.
void CFontAlignBar::ChangeAlignBitmap() {
    if (m_nArrange == 2) {
        for (int i = 0; i < 3; ++i)
            SetButtonInfo(8 + i, ID_CURVE_PLACE_FIRST + i, TBBS_BUTTON, 22 + i);
        SetButtonInfo(11, ID_SEPARATOR, TBBS_SEPARATOR, kCurveSeparatorWidth);
        // Side 1 stands to the left of side 0, the reverse of their id order.
        SetButtonInfo(12, ID_CURVE_SIDE_1, TBBS_BUTTON, 25);
        SetButtonInfo(13, ID_CURVE_SIDE_0, TBBS_BUTTON, 26);
        // A curve needs only places 8 to 13, so the remaining three become separators; removing
        // them would leave nothing to rewrite on the way back to horizontal or vertical.
        for (int i = 14; i < 17; ++i)
            SetButtonInfo(i, ID_SEPARATOR, TBBS_SEPARATOR, kCurveBlankWidth);
        return;
    }
    const int first = m_nArrange == 1 ? 14 : 6;
    for (int i = 0; i < 4; ++i)
        SetButtonInfo(8 + i, ID_ALIGN_FIRST + i, TBBS_BUTTON, first + i);
    // The separator moves from place 11 in the curve layout to 12 here, between the line
    // alignments at 8 to 11 and the block alignments at 13 to 16.
    SetButtonInfo(12, ID_SEPARATOR, TBBS_SEPARATOR, kAlignSeparatorWidth);
    for (int i = 0; i < 4; ++i)
        SetButtonInfo(13 + i, ID_WHOLE_FIRST + i, TBBS_BUTTON, first + 4 + i);
}

// Starts from an empty record, so nothing the caller had in it survives. The direction is inverted
// on the way: m_nDirection is 1 for forward, while body[0] is 1 for reversed.
void CFontAlignBar::GetCurvePara(tagCURVELAYOUTPARA& para) {
    para = tagCURVELAYOUTPARA();
    para.head[0] = 1;
    para.word[0] = (INT16)m_nCurvePlace;
    para.word[1] = m_nCurveSide != 0 ? 1 : 0;
    para.body[0] = m_nDirection == 1 ? 0 : 1;
}

// Writes the bar's state into the record. The three curve fields are written only for curve text;
// otherwise they keep what the caller had there. Reversed curve text is marked twice, in
// nCurveReversed and by the reversed bit.
void CFontAlignBar::GetAlignStyle(EDITINFO* pInfo) {
    int bits = 0;
    if (m_nArrange == 1) {
        bits = TEXT_ARRANGE_VERTICAL;
    } else if (m_nArrange == 2) {
        bits = TEXT_ARRANGE_CURVE;
        pInfo->nCurveReversed = m_nDirection == 0 ? 1 : 0;
        pInfo->nCurvePlace = m_nCurvePlace;
        pInfo->nCurveSide = m_nCurveSide;
    }
    if (m_nDirection == 0)
        bits += TEXT_ARRANGE_REVERSED;
    pInfo->nArrange = bits;
    pInfo->nBlockAlign = AlignCodeOf(m_nWholeAlign);
    pInfo->nLineAlign = AlignCodeOf(m_nAlign);
}

// Takes the state from the record, the vertical bit winning over the curve bit. Curve text returns
// early: its direction comes from nCurveReversed, not from the reversed bit, and both alignments
// stay as they were. Only the members change here; the buttons are refitted by ChangeAlignBitmap.
void CFontAlignBar::SetAlignStyle(const EDITINFO* pInfo) {
    if (pInfo->nArrange & TEXT_ARRANGE_VERTICAL) {
        m_nArrange = 1;
    } else if (pInfo->nArrange & TEXT_ARRANGE_CURVE) {
        m_nArrange = 2;
        m_nDirection = pInfo->nCurveReversed ? 0 : 1;
        m_nCurvePlace = pInfo->nCurvePlace;
        m_nCurveSide = pInfo->nCurveSide;
        return;
    } else {
        m_nArrange = 0;
    }
    m_nDirection = (pInfo->nArrange & TEXT_ARRANGE_REVERSED) ? 0 : 1;
    // An unknown code, 3 for instance, leaves the alignment as it was instead of storing -1, which
    // would match no button.
    if (const int v = AlignValueOf(pInfo->nBlockAlign); v >= 0)
        m_nWholeAlign = v;
    if (const int v = AlignValueOf(pInfo->nLineAlign); v >= 0)
        m_nAlign = v;
}

// Passes the address of a local record, which works because the message is sent and not posted;
// the receiver must not keep the pointer after it returns.
void CFontAlignBar::SendCurve() {
    tagCURVELAYOUTPARA para;
    GetCurvePara(para);
    SendToActiveView(WM_TEXTARRANGECHANGE, TEXTARRANGE_CURVE, (LPARAM)&para, false);
}

// A direction button changes only the direction, while an arrangement button also refits the
// alignment buttons. Curve text then sends the whole curve record, even if only the direction
// changed, and the other arrangements send their bits.
void CFontAlignBar::OnBttnArrangeChange(UINT nID) {
    switch (nID) {
    case ID_DIR_REVERSED:
    case ID_DIR_FORWARD:
        m_nDirection = nID == ID_DIR_FORWARD ? 1 : 0;
        break;
    default:
        m_nArrange = nID == ID_HORIZONTAL ? 0 : nID == ID_VERTICAL ? 1 : 2;
        ChangeAlignBitmap();
        break;
    }
    if (m_nArrange == 2) {
        SendCurve();
        return;
    }
    const int bits =
        (m_nDirection == 0 ? TEXT_ARRANGE_REVERSED : 0) + (m_nArrange == 1 ? TEXT_ARRANGE_VERTICAL : 0);
    SendToActiveView(WM_TEXTARRANGECHANGE, TEXTARRANGE_BITS, bits, false);
}

void CFontAlignBar::OnBttnAlignChange(UINT nID) {
    // The place is the distance from the first id: 40025 gives 3, which goes out as code 4. The
    // line alignment travels as a font attribute, the block alignment below as an arrangement
    // change.
    m_nAlign = (int)(nID - ID_ALIGN_FIRST);
    SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_LINE_ALIGN, AlignCodeOf(m_nAlign), false);
}

void CFontAlignBar::OnBttnWholeAlignChange(UINT nID) {
    m_nWholeAlign = (int)(nID - ID_WHOLE_FIRST);
    SendToActiveView(WM_TEXTARRANGECHANGE, TEXTARRANGE_BLOCK_ALIGN, AlignCodeOf(m_nWholeAlign), false);
}

void CFontAlignBar::OnFontCurveChange(UINT nID) {
    // Relies on the id order: 40049 to 40051 are placements 0 to 2, and the two side ids follow
    // them. Either kind of button sends the complete curve record.
    if (nID < ID_CURVE_SIDE_0)
        m_nCurvePlace = (int)(nID - ID_CURVE_PLACE_FIRST);
    else
        m_nCurveSide = nID == ID_CURVE_SIDE_1 ? 1 : 0;
    SendCurve();
}

void CFontAlignBar::OnTextQuickInput() {
    SendToActiveView(WM_TEXTQUICKINPUT, 0, 0, false);
}

void CFontAlignBar::OnUpdateBttnArrange(CCmdUI* pCmdUI) {
    switch (pCmdUI->m_nID) {
    case ID_DIR_REVERSED:
        pCmdUI->SetCheck(m_nDirection == 0);
        break;
    case ID_DIR_FORWARD:
        pCmdUI->SetCheck(m_nDirection == 1);
        break;
    default:
        // The default case serves the three arrangement commands, of which exactly the one
        // matching m_nArrange is checked.
        pCmdUI->SetCheck(m_nArrange == (pCmdUI->m_nID == ID_HORIZONTAL ? 0
                                        : pCmdUI->m_nID == ID_VERTICAL ? 1
                                                                       : 2));
        break;
    }
}

void CFontAlignBar::OnUpdateBttnAlign(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nAlign == (int)(pCmdUI->m_nID - ID_ALIGN_FIRST));
}

void CFontAlignBar::OnUpdateBttnWholeAlign(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_nWholeAlign == (int)(pCmdUI->m_nID - ID_WHOLE_FIRST));
}

void CFontAlignBar::OnUpdateFontCurveChange(CCmdUI* pCmdUI) {
    const UINT id = pCmdUI->m_nID;
    // Placement and side are two independent groups in one id range, so one button of each can be
    // checked at the same time.
    pCmdUI->SetCheck(id < ID_CURVE_SIDE_0 ? m_nCurvePlace == (int)(id - ID_CURVE_PLACE_FIRST)
                                          : m_nCurveSide == (id == ID_CURVE_SIDE_1 ? 1 : 0));
}

// ---- attributes

IMPLEMENT_DYNAMIC(CFontAttrBar, CToolBar)

BEGIN_MESSAGE_MAP(CFontAttrBar, CToolBar)
ON_WM_CREATE()
ON_NOTIFY(UDN_DELTAPOS, 40002, &CFontAttrBar::OnDeltaposSpinBorder)
ON_NOTIFY(UDN_DELTAPOS, 40005, &CFontAttrBar::OnDeltaposSpinItalic)
ON_NOTIFY(UDN_DELTAPOS, 40008, &CFontAttrBar::OnDeltaposSpinWordDist)
ON_NOTIFY(UDN_DELTAPOS, 40011, &CFontAttrBar::OnDeltaposSpinRowDist)
ON_NOTIFY(UDN_DELTAPOS, 40014, &CFontAttrBar::OnDeltaposSpinBaseLine)
ON_COMMAND_RANGE(ID_CASE_1, ID_CASE_2, &CFontAttrBar::OnBttnUpperLowerCase)
ON_COMMAND(ID_BORDER, &CFontAttrBar::OnBttnAddBorder)
ON_COMMAND(ID_SLANT, &CFontAttrBar::OnBttnItalic)
ON_UPDATE_COMMAND_UI_RANGE(ID_CASE_1, ID_CASE_2, &CFontAttrBar::OnUpdateBttnCase)
ON_UPDATE_COMMAND_UI(ID_BORDER, &CFontAttrBar::OnUpdateBttnAddBorder)
ON_UPDATE_COMMAND_UI(ID_SLANT, &CFontAttrBar::OnUpdateBttnItalic)
ON_UPDATE_COMMAND_UI(40006, &CFontAttrBar::OnUpdateAlwaysChecked)
ON_UPDATE_COMMAND_UI(40009, &CFontAttrBar::OnUpdateAlwaysChecked)
ON_UPDATE_COMMAND_UI(40012, &CFontAttrBar::OnUpdateAlwaysChecked)
END_MESSAGE_MAP()

CFontAttrBar::CFontAttrBar()
    : m_nBorder(100), m_nItalic(0), m_nWordDist(0), m_nRowDist(0), m_nBaseLine(0), m_bBorder(0), m_bItalic(0),
      m_nCase(0) {
    sharedui::RegisterTextBarResources();
}

// CreateEx runs OnCreate, so the edits and spins exist before the tool bar is loaded. They can be
// placed only afterwards, since SetItemRect needs the buttons whose places they take.
int CFontAttrBar::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), kAttrBarId) ||
        !LoadToolBar(IDR_FONT_ATTR))
        return 0;
    CString title;
    title.LoadString(IDS_FONT_ATTR_TITLE);
    SetWindowText(title);
    SetItemRect();
    ShowValues();
    return 1;
}

// Returning -1 makes the window creation fail, and with it CreateOwn. The controls are created
// hidden and at no useful position; SetItemRect moves and shows them.
int CFontAttrBar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CToolBar::OnCreate(lpCreateStruct) == -1)
        return -1;
    sharedui::CreateBarControlFont(m_font);
    for (int i = 0; i < VALUE_COUNT; ++i) {
        // Only the border is limited to typed digits; the other values may be negative and need
        // the minus sign.
        const DWORD edit = WS_CHILD | WS_BORDER | ES_AUTOHSCROLL | (i == BORDER ? ES_NUMBER : 0);
        if (!m_edit[i].Create(edit, CRect(0, 0, kEditWidth, kControlHeight), this, EDIT_IDS[i]) ||
            !m_spin[i].Create(WS_CHILD | UDS_ARROWKEYS, CRect(0, 0, kSpinWidth, kControlHeight), this,
                              EDIT_IDS[i] + 1))
            return -1;
        m_edit[i].SetFont(&m_font);
    }
    return 0;
}

// Lays each edit and spin over its own place in the tool bar: value 2, for instance, takes buttons
// 9 and 10.
void CFontAttrBar::SetItemRect() {
    for (int i = 0; i < VALUE_COUNT; ++i) {
        CWnd* controls[2] = {&m_edit[i], &m_spin[i]};
        for (int k = 0; k < 2; ++k) {
            const int index = 4 * i + 1 + k;
            const int width = k == 0 ? kEditWidth : kSpinWidth;
            // The width must be set before the rectangle is read, because it decides both this
            // place and where the following ones begin.
            SetButtonInfo(index, EDIT_IDS[i] + k, TBBS_SEPARATOR, width);
            CRect r;
            GetItemRect(index, &r);
            // Centres the control vertically: in a place 22 high, a control of 18 starts 2 below
            // the top.
            controls[k]->SetWindowPos(nullptr, r.left, r.top + (r.Height() - kControlHeight) / 2, width,
                                      kControlHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        }
    }
    m_edit[BORDER].EnableWindow(m_bBorder);
    m_spin[BORDER].EnableWindow(m_bBorder);
}

// The order has to match kAttrCodes and the BORDER to BASELINE indices, or a value would be shown
// or sent as another. The index is not checked, so it must lie between 0 and VALUE_COUNT - 1.
int* CFontAttrBar::Value(int which) {
    int* values[VALUE_COUNT] = {&m_nBorder, &m_nItalic, &m_nWordDist, &m_nRowDist, &m_nBaseLine};
    return values[which];
}

// Percent edits are read as the whole number before the percent sign; the border and the slant keep
// to their limits.
void CFontAttrBar::ReadControls() {
    // Before the window exists there is no text to read, and the members stand as they are.
    if (!m_hWnd)
        return;
    for (int i = 0; i < VALUE_COUNT; ++i) {
        CString text;
        m_edit[i].GetWindowText(text);
        *Value(i) = atoi(text);
    }
    // An empty edit reads as 0, so the border is raised to its minimum here. The clamped numbers
    // reach the edits only with the next ShowValues.
    m_nBorder = std::max(m_nBorder, BORDER_MIN_PERCENT);
    m_nItalic = std::clamp(m_nItalic, -SLANT_MAX_DEGREES, SLANT_MAX_DEGREES);
    m_strBorder.Format("%d%%", m_nBorder);
    m_strWordDist.Format("%d%%", m_nWordDist);
    m_strRowDist.Format("%d%%", m_nRowDist);
    m_strBaseLine.Format("%d%%", m_nBaseLine);
}

// Writes the members into the edits, replacing whatever was typed, so callers that must keep typed
// text run ReadControls first. Without a window only the strings are updated, and CreateOwn shows
// the values later.
void CFontAttrBar::ShowValues() {
    m_strBorder.Format("%d%%", m_nBorder);
    m_strWordDist.Format("%d%%", m_nWordDist);
    m_strRowDist.Format("%d%%", m_nRowDist);
    m_strBaseLine.Format("%d%%", m_nBaseLine);
    if (!m_hWnd)
        return;
    CString slant;
    slant.Format("%d", m_nItalic);
    m_edit[BORDER].SetWindowText(m_strBorder);
    m_edit[SLANT].SetWindowText(slant);
    m_edit[WORD_SPACE].SetWindowText(m_strWordDist);
    m_edit[LINE_SPACE].SetWindowText(m_strRowDist);
    m_edit[BASELINE].SetWindowText(m_strBaseLine);
    m_edit[BORDER].EnableWindow(m_bBorder);
    m_spin[BORDER].EnableWindow(m_bBorder);
}

// Sends one value as a factor or in radians: 120 % goes out as 1.2. A border or slant that is
// switched off goes out as 0, while its member keeps the number. The receiver gets the address of
// a local double, valid only during the call.
void CFontAttrBar::SendValue(int which) {
    double value = 0;
    switch (which) {
    case BORDER:
        value = m_bBorder ? m_nBorder * 0.01 : 0;
        break;
    case SLANT:
        value = m_bItalic ? m_nItalic * SLANT_RADIANS_PER_DEGREE : 0;
        break;
    default:
        value = *Value(which) * 0.01;
        break;
    }
    SendToActiveView(WM_FONTATTRCHANGE, kAttrCodes[which], (LPARAM)&value, false);
}

// Accepts the id of an edit or of its spin, which is one higher, and ignores other ids. ShowValues
// comes last to put the accepted form back, so a typed 150 becomes 150%.
void CFontAttrBar::DataChanged(UINT nID) {
    for (int i = 0; i < VALUE_COUNT; ++i) {
        if (nID != EDIT_IDS[i] && nID != EDIT_IDS[i] + 1)
            continue;
        ReadControls();
        if (CView* view = MorGetActiveView())
            view->SetFocus();
        SendValue(i);
        ShowValues();
        return;
    }
}

// Catches the two events that send a value, then still hands the message to the base class. The
// test of pMsg->hwnd keeps a message without a window from matching a control whose handle is
// still null.
BOOL CFontAttrBar::PreTranslateMessage(MSG* pMsg) {
    for (int i = 0; i < VALUE_COUNT && pMsg->hwnd; ++i) {
        if ((pMsg->message == WM_LBUTTONUP && pMsg->hwnd == m_spin[i].m_hWnd) ||
            (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_edit[i].m_hWnd)) {
            DataChanged((UINT)::GetDlgCtrlID(pMsg->hwnd));
            break;
        }
    }
    return CToolBar::PreTranslateMessage(pMsg);
}

// Reads the edits first, so a step starts from typed text that has not been sent yet. Stepping the
// border or the slant also switches it on. Nothing is sent here; DataChanged does that on release.
void CFontAttrBar::Step(int which, NMHDR* pNMHDR, LRESULT* pResult) {
    ReadControls();
    int& value = *Value(which);
    value = SpinWithin(value, reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta);
    if (which == BORDER) {
        m_bBorder = 1;
        value = std::max(value, BORDER_MIN_PERCENT);
    } else if (which == SLANT) {
        m_bItalic = 1;
        value = std::clamp(value, -SLANT_MAX_DEGREES, SLANT_MAX_DEGREES);
    }
    ShowValues();
    *pResult = 0;
}

void CFontAttrBar::OnDeltaposSpinBorder(NMHDR* pNMHDR, LRESULT* pResult) {
    Step(BORDER, pNMHDR, pResult);
}
void CFontAttrBar::OnDeltaposSpinItalic(NMHDR* pNMHDR, LRESULT* pResult) {
    Step(SLANT, pNMHDR, pResult);
}
void CFontAttrBar::OnDeltaposSpinWordDist(NMHDR* pNMHDR, LRESULT* pResult) {
    Step(WORD_SPACE, pNMHDR, pResult);
}
void CFontAttrBar::OnDeltaposSpinRowDist(NMHDR* pNMHDR, LRESULT* pResult) {
    Step(LINE_SPACE, pNMHDR, pResult);
}
void CFontAttrBar::OnDeltaposSpinBaseLine(NMHDR* pNMHDR, LRESULT* pResult) {
    Step(BASELINE, pNMHDR, pResult);
}

void CFontAttrBar::OnBttnUpperLowerCase(UINT nID) {
    const int mode = nID == ID_CASE_1 ? 1 : 2;
    // Pressing the active case button again returns to 0, no case change: from 1, the second
    // button gives 2, and once more gives 0. The mode itself travels in the message, not an
    // address.
    m_nCase = m_nCase == mode ? 0 : mode;
    SendToActiveView(WM_FONTATTRCHANGE, FONTATTR_LETTER_CASE, m_nCase, false);
}

void CFontAttrBar::OnBttnAddBorder() {
    // Typed text has to be read before ShowValues rewrites the edits. Switching the border off
    // keeps its percentage, so switching it on again brings the same one back.
    ReadControls();
    m_bBorder = !m_bBorder;
    ShowValues();
    SendValue(BORDER);
}

void CFontAttrBar::OnBttnItalic() {
    ReadControls();
    m_bItalic = !m_bItalic;
    // ShowValues enables and disables only the border's controls, so the slant's are handled here.
    m_edit[SLANT].EnableWindow(m_bItalic);
    m_spin[SLANT].EnableWindow(m_bItalic);
    ShowValues();
    SendValue(SLANT);
}

void CFontAttrBar::OnUpdateBttnCase(CCmdUI* pCmdUI) {
    // With m_nCase at 0 neither button is checked.
    pCmdUI->SetCheck(m_nCase == (pCmdUI->m_nID == ID_CASE_1 ? 1 : 2));
}

void CFontAttrBar::OnUpdateBttnAddBorder(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bBorder != 0);
}

void CFontAttrBar::OnUpdateBttnItalic(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bItalic != 0);
}

// For word spacing, line spacing and baseline, which have no off state: SendValue sends them
// whatever the buttons show.
void CFontAttrBar::OnUpdateAlwaysChecked(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(1);
}

// Loads the values of a text into the bar and shows them without sending anything to the view.
void CFontAttrBar::SetFontAttr(const EDITINFO* pInfo) {
    // Percent and degrees of the decimals stored (GetFontAttr's n x 0.01 and n x the radians of a degree),
    // truncated: 0.29 is 29 %, 15 degrees stored is 15 again, however often the values go round.
    m_nRowDist = WholeWithin<int>(DecimalWord(pInfo->dLineSpace, 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    m_nWordDist = WholeWithin<int>(DecimalWord(pInfo->dWordSpace, 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    m_nBaseLine = WholeWithin<int>(DecimalWord(pInfo->dBaseLine, 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    // Only a border above the tolerance counts as on. When it is off the edit gets 100, which is
    // then the starting point if the user switches it on.
    m_bBorder = pInfo->dBorder > TEXT_ATTR_TOLERANCE;
    m_nBorder = m_bBorder
                    ? WholeWithin<int>(DecimalWord(pInfo->dBorder, 2, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 100)
                    : 100;
    // The slant may lean either way, so its magnitude is tested; a negative one is on as well.
    m_bItalic = std::fabs(pInfo->dSlant) > TEXT_ATTR_TOLERANCE;
    m_nItalic =
        m_bItalic
            ? WholeWithin<int>(DecimalRatio(pInfo->dSlant, 1.0, SLANT_RADIANS_PER_DEGREE, DECIMAL_TRUNCATE),
                               WHOLE_TRUNCATE, 0)
            : 0;
    m_nCase = pInfo->nLetterCase;
    ShowValues();
}

// Reads the edits first, so typed values count even if Enter was never pressed. A border that is
// off is stored as 0, so its percentage is lost and SetFontAttr shows 100 afterwards.
void CFontAttrBar::GetFontAttr(EDITINFO* pInfo) {
    ReadControls();
    pInfo->dLineSpace = m_nRowDist * 0.01;
    pInfo->dWordSpace = m_nWordDist * 0.01;
    pInfo->dBaseLine = m_nBaseLine * 0.01;
    pInfo->nLetterCase = m_nCase;
    pInfo->dBorder = m_bBorder ? m_nBorder * 0.01 : 0;
    pInfo->dSlant = m_bItalic ? m_nItalic * SLANT_RADIANS_PER_DEGREE : 0;
}

// ---- font management

IMPLEMENT_DYNAMIC(CFontManageBar, CToolBar)

BEGIN_MESSAGE_MAP(CFontManageBar, CToolBar)
ON_COMMAND_EX(40037, &CFontManageBar::OnBttnSlctChange)
ON_COMMAND_EX(40038, &CFontManageBar::OnBttnSlctChange)
ON_COMMAND_EX(40039, &CFontManageBar::OnBttnSlctChange)
ON_UPDATE_COMMAND_UI_RANGE(40037, 40039, &CFontManageBar::OnUpdateBttnEnable)
END_MESSAGE_MAP()

CFontManageBar::CFontManageBar() : m_nMode(1) {
    sharedui::RegisterTextBarResources();
}

int CFontManageBar::CreateOwn(CFrameWnd* pFrame) {
    if (!CreateEx(pFrame, TBSTYLE_FLAT, kBarStyle, CRect(0, 0, 0, 0), kManageBarId) ||
        !LoadToolBar(IDR_FONT_MANAGE))
        return 0;
    GetToolBarCtrl().SetOwner(this);
    return 1;
}

BOOL CFontManageBar::OnBttnSlctChange(UINT nID) {
    // Modes count from 1: id 40037 gives 1 and 40039 gives 3.
    m_nMode = (int)(nID - ID_MANAGE_FIRST) + 1;
    // The change goes to the main window, not to the active view as with the other bars; without a
    // main window only the mode changes.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_FONTMANAGECHANGE, m_nMode, 0);
    // With ON_COMMAND_EX, FALSE lets the command travel on to further handlers.
    return FALSE;
}

void CFontManageBar::OnUpdateBttnEnable(CCmdUI* pCmdUI) {
    // The same conversion as in OnBttnSlctChange, so the three buttons act as one choice, with the
    // first checked at the start.
    pCmdUI->SetCheck(m_nMode == (int)(pCmdUI->m_nID - ID_MANAGE_FIRST) + 1);
}
