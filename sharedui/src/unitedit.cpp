// The unit edits, their exchange routines and the spin routing of the unit bases (unitedit.h).
#include "unitedit.h"
#include "realequal.h"
#include "unitrange.h"

#include "decimalword.h"
#include "syspara.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

namespace {

CString FixedFormat(int decimals) {
    CString format;
    format.Format("%%.%df", decimals);
    return format;
}

double EditNumber(const CEdit& edit) {
    CString text;
    edit.GetWindowText(text);
    return atof(text);
}

void StepEdit(CEdit& edit, const tagLENGTHUNIT& unit, int delta) {
    double x = EditNumber(edit) - delta * unit.dSpinStep;
    if (std::fabs(x) < UNIT_ZERO_TOLERANCE)
        x = 0.0;
    CString text;
    text.Format(FixedFormat(unit.nDecimals), x);
    edit.SetWindowText(text);
}

void ShowValue(CEdit& edit, int block, float value) {
    const tagLENGTHUNIT unit = ReadUnitRecord(block);
    CString text;
    text.Format(FixedFormat(unit.nDecimals), UnitShownValue(value, unit));
    // Noted first: a handler of the change the text makes reads it in its new unit.
    // The note keeps the float itself, so that a text left as shown gives it back exactly.
    NoteTextUnit(edit.m_hWnd, block, unit, BinaryWidened(value), text);
    edit.SetWindowText(text);
}

float ReadValue(const CEdit& edit, int block) {
    double shown = 0;
    if (UntouchedValue(edit.m_hWnd, block, shown))
        return (float)shown;
    return TypedUnitValue(EditNumber(edit), TextUnit(edit.m_hWnd, block));
}

void MakeSpin(CEdit& edit, CSpinButtonCtrl& spin, CStatic& label, const tagLENGTHUNIT& unit, int labelWidth) {
    CWnd* parent = edit.GetParent();
    if (!parent || spin.m_hWnd)
        return;
    spin.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | UDS_ARROWKEYS | UDS_ALIGNRIGHT, CRect(0, 0, 0, 0),
                parent, IDC_UNIT_SPIN);
    label.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_CENTERIMAGE, CRect(0, 0, 0, 0), parent,
                 IDC_UNIT_LABEL);
    CRect rect;
    edit.GetWindowRect(rect);
    parent->ScreenToClient(rect);
    const CRect strip(rect.right - labelWidth, rect.top, rect.right, rect.bottom);
    rect.right -= labelWidth;
    edit.MoveWindow(rect);
    label.SetFont(edit.GetFont());
    spin.SetBuddy(&edit);
    label.MoveWindow(strip);
    label.SetWindowText(CString(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel)));
}

// The exchange of a unit edit. A plain one holds a number of millimetres (per second) whatever unit the
// user chose: shown as the class library's float exchange shows it and noted in millimetres, so that the
// label says so.
void ExchangeUnit(CDataExchange* pDX, int nIDC, float& value, int block, bool plain) {
    HWND edit = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double shownFor = 0;
        if (UntouchedValue(edit, block, shownFor) && Unchanged(shownFor, BinaryWidened(value)))
            return;
        const tagLENGTHUNIT unit = plain ? MillimetreUnit(block) : TextUnit(edit, block);
        float shown = 0.0f;
        DDX_Text(pDX, nIDC, shown); // refuses what is no number or beyond a float
        // The typed digits go through the unit's factor in double, so that the float stored is the one
        // nearest the typed number in millimetres and reads back as its decimal (decimalword.h).
        double typed = 0.0;
        DDX_Text(pDX, nIDC, typed);
        value = TypedUnitValue(typed, unit);
    } else {
        tagLENGTHUNIT unit = ReadUnitRecord(block);
        if (plain && unit.dFactor != 1.0)
            unit = MillimetreUnit(block); // the user's own millimetre record keeps its step
        float shown = plain ? value : (float)UnitShownValue(value, unit);
        NoteTextUnit(edit, block, unit); // before the text changes, as in ShowValue
        DDX_Text(pDX, nIDC, shown);
        CString text;
        CWnd::FromHandle(edit)->GetWindowText(text);
        NoteTextUnit(edit, block, unit, BinaryWidened(value), text); // the float itself, as in ShowValue
    }
}

// ---- the units texts were shown in

// Each noted window carries a property holding the serial number of its note, so that a note outlives
// neither its window nor a new window given the same handle; notes of windows gone are dropped as more
// are made.
constexpr char kNoteProp[] = "sharedui.TextUnit";

struct TextNote {
    uintptr_t serial;
    int block;
    tagLENGTHUNIT unit;
    bool withValue;
    double value;
    CString text;
};

struct TextNotes {
    std::mutex lock;
    std::map<HWND, TextNote> notes;
    uintptr_t serial = 0;
    size_t pruneAt = 64;
};

TextNotes& Notes() {
    static TextNotes* notes = new TextNotes; // lives to the end of the process, past static destructors
    return *notes;
}

// The note of the window for that block, if it has one.
bool FindNote(HWND hWnd, int block, TextNote& out) {
    if (!hWnd)
        return false;
    const uintptr_t mark = (uintptr_t)::GetProp(hWnd, kNoteProp);
    TextNotes& all = Notes();
    std::lock_guard<std::mutex> guard(all.lock);
    const auto it = all.notes.find(hWnd);
    if (mark == 0 || it == all.notes.end() || it->second.serial != mark || it->second.block != block)
        return false;
    out = it->second;
    return true;
}

void Note(HWND hWnd, int block, const tagLENGTHUNIT& unit, bool withValue, double value, const CString& text) {
    if (!hWnd || !::IsWindow(hWnd))
        return;
    TextNotes& all = Notes();
    uintptr_t serial;
    {
        std::lock_guard<std::mutex> guard(all.lock);
        serial = ++all.serial;
        all.notes[hWnd] = TextNote{serial, block, unit, withValue, value, text};
        if (all.notes.size() >= all.pruneAt) {
            for (auto it = all.notes.begin(); it != all.notes.end();) {
                if (it->first != hWnd && (uintptr_t)::GetProp(it->first, kNoteProp) != it->second.serial)
                    it = all.notes.erase(it);
                else
                    ++it;
            }
            all.pruneAt = std::max<size_t>(64, 2 * all.notes.size());
        }
    }
    ::SetProp(hWnd, kNoteProp, (HANDLE)serial);
    if (CUnitEdit* edit = DYNAMIC_DOWNCAST(CUnitEdit, CWnd::FromHandlePermanent(hWnd)))
        edit->TakeUnit(block, unit);
}

} // namespace

tagLENGTHUNIT ReadUnitRecord(int block) {
    CString file;
    GetSystemParaFileName(file);
    tagLENGTHUNIT unit{};
    const bool read = GetSystemParaSize(block) == (int)sizeof unit && ReadSystemPara(file, block, &unit);
    MendLengthUnit(unit, read, block);
    return unit;
}

tagLENGTHUNIT TextUnit(HWND hWnd, int block) {
    TextNote note;
    return FindNote(hWnd, block, note) ? note.unit : ReadUnitRecord(block);
}

void NoteTextUnit(HWND hWnd, int block, const tagLENGTHUNIT& unit) {
    Note(hWnd, block, unit, false, 0, CString());
}

void NoteTextUnit(HWND hWnd, int block, const tagLENGTHUNIT& unit, double value, const CString& text) {
    Note(hWnd, block, unit, true, value, text);
}

bool UntouchedValue(HWND hWnd, int block, double& value) {
    TextNote note;
    if (!FindNote(hWnd, block, note) || !note.withValue)
        return false;
    CString text;
    CWnd::FromHandle(hWnd)->GetWindowText(text);
    if (text != note.text)
        return false;
    value = note.value;
    return true;
}

float TypedUnitValue(double typed, const tagLENGTHUNIT& unit) {
    // The float nearest the product of the typed decimal and the unit's factor (40.475 in is 1028.065 mm),
    // not of their binary product; the binary product where the decimals are too long for that.
    float out = (float)(typed * unit.dFactor);
    tagDECIMAL a, b;
    if (DecimalOf(typed, a) && DecimalOf(unit.dFactor, b)) {
        const decimalword_detail::Wide product = (decimalword_detail::Wide)a.nDigits * b.nDigits;
        if (product < INT64_MAX && -product < INT64_MAX)
            NearestOfDecimal((int64_t)product, a.nExponent + b.nExponent, out);
    }
    return out;
}

double UnitShownValue(tagHELD value, const tagLENGTHUNIT& unit) {
    // On the decimals of the value (a float field's as the float's) and of the factor, half away from zero:
    // 1.005 mm shows 1.01, though 1.005f is 1.00499999 in binary.
    double scale = 1;
    for (int i = 0; i < unit.nDecimals; ++i)
        scale *= 10.0;
    const double n = DecimalRatio(value, scale, unit.dFactor, DECIMAL_ROUND);
    return n / scale; // the double nearest the shown decimal
}

// ---- the edits

IMPLEMENT_DYNAMIC(CUnitEdit, CEdit)

BEGIN_MESSAGE_MAP(CUnitEdit, CEdit)
ON_WM_CREATE()
END_MESSAGE_MAP()

CUnitEdit::CUnitEdit(int block, int labelWidth)
    : m_unit(ReadUnitRecord(block)), m_block(block), m_labelWidth(labelWidth) {}

int CUnitEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    return CEdit::OnCreate(lpCreateStruct) == -1 ? -1 : 0;
}
void CUnitEdit::CreateSpin() {
    MakeSpin(*this, m_spin, m_label, m_unit, m_labelWidth);
}
void CUnitEdit::UpdateSpin(int delta) {
    StepEdit(*this, m_unit, delta);
}
void CUnitEdit::SetInitValue(float value) {
    ShowValue(*this, m_block, value);
}
float CUnitEdit::GetLastValue() {
    return ReadValue(*this, m_block);
}

void CUnitEdit::TakeUnit(int block, const tagLENGTHUNIT& unit) {
    if (block != m_block)
        return;
    m_unit = unit;
    if (m_label.m_hWnd)
        m_label.SetWindowText(CString(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel)));
}

BOOL CUnitEdit::SetReadOnly(BOOL bReadOnly) {
    if (m_spin.m_hWnd)
        m_spin.EnableWindow(!bReadOnly);
    return CEdit::SetReadOnly(bReadOnly);
}

BOOL CUnitEdit::ShowWindow(int nCmdShow) {
    if (m_spin.m_hWnd)
        m_spin.ShowWindow(nCmdShow);
    if (m_label.m_hWnd)
        m_label.ShowWindow(nCmdShow);
    return CEdit::ShowWindow(nCmdShow);
}

IMPLEMENT_DYNAMIC(CEditMetric, CUnitEdit)
CEditMetric::CEditMetric() : CUnitEdit(SYSPARA_LENGTH_UNIT_BLOCK, UNIT_LABEL_WIDTH_METRIC) {}

IMPLEMENT_DYNAMIC(CEditSpeed, CUnitEdit)
CEditSpeed::CEditSpeed() : CUnitEdit(SYSPARA_SPEED_UNIT_BLOCK, UNIT_LABEL_WIDTH_SPEED) {}

// ---- exchange and validation

void DDX_TextMetric(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_LENGTH_UNIT_BLOCK, false);
}
void DDX_TextSpeed(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_SPEED_UNIT_BLOCK, false);
}
void DDX_TextPlainMetric(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_LENGTH_UNIT_BLOCK, true);
}
void DDX_TextPlainSpeed(CDataExchange* pDX, int nIDC, float& value) {
    ExchangeUnit(pDX, nIDC, value, SYSPARA_SPEED_UNIT_BLOCK, true);
}

// ---- limits named by refusals

namespace {
// Decimals a limit is shown with at most, and how many last digits it may move inward: enough for a
// field whose range is empty or whose check no text meets to still end with a text.
constexpr int kLimitMaxDecimals = 12;
constexpr int kLimitMoves = 16;
} // namespace

CString InwardLimitText(double limit, bool upper, int decimals,
                        const std::function<bool(const CString&)>& accepts) {
    // Significant digits step by the last digit of the limit's magnitude, fixed decimals by their last;
    // the nearest shown number first: where the field rounds what it reads, that is often taken already.
    const bool significant = decimals < 0;
    double step;
    if (significant) {
        const int magnitude = !IsExactZero(limit) && std::isfinite(limit)
                                  ? WholeWithin<int>(std::log10(std::fabs(limit)), WHOLE_FLOOR, 0)
                                  : 0;
        step = std::pow(10.0, magnitude + decimals + 1);
    } else {
        decimals = std::min(decimals, kLimitMaxDecimals);
        step = std::pow(10.0, -decimals);
    }
    double n = std::round(limit / step);
    CString text;
    for (int move = 0; move <= kLimitMoves; ++move, n += upper ? -1 : 1) {
        if (significant)
            text.Format("%.*g", -decimals, n * step);
        else
            text.Format("%.*f", decimals, n * step);
        if (accepts(text))
            break;
    }
    return text;
}

void DDV_UnitMinMax(CDataExchange* pDX, const float& value, float least, float most) {
    if (!pDX->m_bSaveAndValidate || (value >= least && value <= most))
        return;
    const HWND edit = pDX->m_hWndLastControl;
    TextNote note;
    if (!FindNote(edit, SYSPARA_LENGTH_UNIT_BLOCK, note) && !FindNote(edit, SYSPARA_SPEED_UNIT_BLOCK, note)) {
        DDV_MinMaxFloat(pDX, value, least, most);
        return;
    }
    const tagLENGTHUNIT& unit = note.unit;
    const auto accepts = [&](const CString& limit) {
        const float typed = TypedUnitValue(std::strtod(limit, nullptr), unit);
        return typed >= least && typed <= most;
    };
    const CString label(unit.szLabel, (int)strnlen(unit.szLabel, sizeof unit.szLabel));
    CString text;
    text.Format(
        "Please enter a number between %s %s and %s %s.",
        (LPCTSTR)InwardLimitText(DecimalValue(least) / unit.dFactor, false, -UNIT_LIMIT_DIGITS, accepts), (LPCTSTR)label,
        (LPCTSTR)InwardLimitText(DecimalValue(most) / unit.dFactor, true, -UNIT_LIMIT_DIGITS, accepts), (LPCTSTR)label);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

void DDV_NonNegativeDouble(CDataExchange*, const double&) {}
void DDV_NonNegativeFloat(CDataExchange*, const float&) {}
void DDV_NonNegativeInt(CDataExchange*, const int&) {}
void DDV_PositiveDouble(CDataExchange*, const double&) {}
void DDV_PositiveFloat(CDataExchange*, const float&) {}
void DDV_PositiveInt(CDataExchange*, const int&) {}

// ---- spin routing

void RouteUnitSpin(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    CWnd* target = nullptr;
    if (HWND capture = ::GetCapture()) {
        char cls[32] = "";
        ::GetClassName(capture, cls, sizeof cls);
        if (strcasecmp(cls, "msctls_updown32") == 0)
            target = static_cast<CSpinButtonCtrl*>(CWnd::FromHandle(capture))->GetBuddy();
    }
    if (!target)
        target = CWnd::GetFocus();
    const int delta = reinterpret_cast<NMUPDOWN*>(pNMHDR)->iDelta;
    if (CUnitEdit* edit = DYNAMIC_DOWNCAST(CUnitEdit, target))
        edit->UpdateSpin(delta);
}

IMPLEMENT_DYNAMIC(CDlgUnit, CDialog)

BEGIN_MESSAGE_MAP(CDlgUnit, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnit::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CDlgUnit::CDlgUnit(UINT nIDTemplate, CWnd* pParentWnd) : CDialog(nIDTemplate, pParentWnd) {}
void CDlgUnit::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
}
void CDlgUnit::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}

IMPLEMENT_DYNCREATE(CPageUnitSet, CPropertyPage)

BEGIN_MESSAGE_MAP(CPageUnitSet, CPropertyPage)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CPageUnitSet::OnDeltaposSpinSize)
END_MESSAGE_MAP()

CPageUnitSet::CPageUnitSet() = default;
CPageUnitSet::CPageUnitSet(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}
CPageUnitSet::CPageUnitSet(UINT nIDTemplate, UINT nIDCaption) : CPropertyPage(nIDTemplate, nIDCaption) {}
void CPageUnitSet::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
}
void CPageUnitSet::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}

IMPLEMENT_DYNAMIC(CDlgUnitBar, CDialogBar)

BEGIN_MESSAGE_MAP(CDlgUnitBar, CDialogBar)
ON_NOTIFY(UDN_DELTAPOS, IDC_UNIT_SPIN, &CDlgUnitBar::OnDeltaposSpinSize)
END_MESSAGE_MAP()

void CDlgUnitBar::DoDataExchange(CDataExchange* pDX) {
    CDialogBar::DoDataExchange(pDX);
}
void CDlgUnitBar::OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult) {
    RouteUnitSpin(pNMHDR, pResult);
}
