// Unit edits: lengths and speeds are kept in millimetres (per second) and shown in the user's units.
//
// CEditMetric (lengths, block 8) and CEditSpeed (speeds, block 33) convert at the edge of a dialog; a spin
// (id IDC_UNIT_SPIN) beside each steps the shown value by the unit's step, and a label (id
// IDC_UNIT_LABEL) names the unit. DDX_TextMetric and DDX_TextSpeed do the same conversion in a dialog's
// data exchange. The bases CDlgUnit, CPageUnitSet and CDlgUnitBar route the spins' UDN_DELTAPOS to the
// edit they belong to, so that a dialog built on them needs no code of its own for it.
//
// Showing a value v (mm): n = v / factor x 10^decimals on the decimals v and the factor stand for, rounded
// half away from zero, shown n / 10^decimals with that many decimals, in the unit record read anew.
// Stepping: x - delta x step, a result within UNIT_ZERO_TOLERANCE of 0 shows as 0; it is not limited.
//
// A window that stays open while the options change the unit keeps texts in the unit they were shown
// in: each show notes that unit on the edit (NoteTextUnit), and reading takes the typed number times the
// factor of the unit the text was shown in, not the unit read anew; the edit's label and spin step follow
// the noted unit. A text still as it was shown, with the value it was shown for, leaves the value alone:
// an untouched value is not rounded through its text. The next show (a page made active again, a new
// value shown) shows the value in the unit read then.
#pragma once

#include "decimalword.h"
#include "lengthunit.h"
#include "sharedui_api.h"
#include "winport.h"

#include <functional>

#define IDC_UNIT_SPIN 10000
#define IDC_UNIT_LABEL 0xFFFF

inline constexpr double UNIT_ZERO_TOLERANCE = 0.00001;
// Width of the label strip taken from the right of the edit.
inline constexpr int UNIT_LABEL_WIDTH_METRIC = 24;
inline constexpr int UNIT_LABEL_WIDTH_SPEED = 56;

// The unit record of block 8 or 33, read anew from the system parameter file, with the rule of
// lengthunit.h applied.
SHAREDUI_API tagLENGTHUNIT ReadUnitRecord(int block);
// The value in millimetres (per second) as shown in that unit: the rounded number, not yet formatted.
// Worked out on the decimal the value stands for, by its kind (decimalword.h).
SHAREDUI_API double UnitShownValue(tagHELD value, const tagLENGTHUNIT& unit);

// The value (mm or mm/s) DDX_TextMetric and DDX_TextSpeed store for a number typed in that unit: the
// typed number times the factor in double, stored as the float nearest it.
SHAREDUI_API float TypedUnitValue(double typed, const tagLENGTHUNIT& unit);

// The unit the text of a window (an edit, or a list whose entries show lengths) is in: the unit a unit
// exchange last showed a value of that block in there (SetInitValue, DDX_TextMetric, DDX_TextSpeed, the
// checked field exchange, or NoteTextUnit), else the unit record read anew.
SHAREDUI_API tagLENGTHUNIT TextUnit(HWND hWnd, int block);
// Notes that the window's text shows a value of that block in that unit. A unit edit takes the unit
// for its label and spin step.
SHAREDUI_API void NoteTextUnit(HWND hWnd, int block, const tagLENGTHUNIT& unit);
// The same, and that the text is `text`, shown for `value` (mm or mm/s).
SHAREDUI_API void NoteTextUnit(HWND hWnd, int block, const tagLENGTHUNIT& unit, double value, const CString& text);
// The value (mm or mm/s) the window's text was noted for, while the text is still the one noted: the user
// has not changed it since. False for a changed text or one never noted with a value.
SHAREDUI_API bool UntouchedValue(HWND hWnd, int block, double& value);

// What both unit edits are: the unit record of their block (copied at construction, then the unit its
// text was last shown in), the spin and the label, made on demand by CreateSpin.
class SHAREDUI_API CUnitEdit : public CEdit {
    DECLARE_DYNAMIC(CUnitEdit)
public:
    // Creates the spin and the label in the edit's parent; once, after the edit is bound to its item.
    void CreateSpin();
    void UpdateSpin(int delta);
    // Shows a value in mm (or mm/s) in the unit read anew, and notes that unit.
    void SetInitValue(float value);
    // The value shown when the text is still as SetInitValue or an exchange showed it; else the text as
    // a number (0 for a text that is none) times the factor of the unit the text was shown in.
    float GetLastValue();
    // Takes the unit a text of the edit's block was shown in for the spin step and the label.
    void TakeUnit(int block, const tagLENGTHUNIT& unit);
    // Disables the spin with the edit's read-only state; the edit's answer.
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);
    // Shows or hides the spin and the label with the edit; the edit's answer.
    BOOL ShowWindow(int nCmdShow);

    tagLENGTHUNIT m_unit;
    CSpinButtonCtrl m_spin;
    CStatic m_label;

protected:
    CUnitEdit(int block, int labelWidth);
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    DECLARE_MESSAGE_MAP()

private:
    int m_block;
    int m_labelWidth;
};

// Lengths: block 8, label strip UNIT_LABEL_WIDTH_METRIC.
class SHAREDUI_API CEditMetric : public CUnitEdit {
    DECLARE_DYNAMIC(CEditMetric)
public:
    CEditMetric();
};

// Speeds: block 33, label strip UNIT_LABEL_WIDTH_SPEED.
class SHAREDUI_API CEditSpeed : public CUnitEdit {
    DECLARE_DYNAMIC(CEditSpeed)
public:
    CEditSpeed();
};

// Data exchange of a length (mm) or speed (mm/s) through an edit, in the user's unit: shown in the unit
// read anew, read back in the unit the text was shown in, a text left as shown leaving the value alone. A
// text that is no number fails the exchange with the class library's message.
SHAREDUI_API void DDX_TextMetric(CDataExchange* pDX, int nIDC, float& value);
SHAREDUI_API void DDX_TextSpeed(CDataExchange* pDX, int nIDC, float& value);
// Data exchange of a unit edit that holds a plain number of millimetres (per second), whatever unit the
// user chose: shown and read as the class library's float exchange does, the text noted as millimetres
// (so the edit's label and step are those of millimetres, or of the user's own millimetre record), a
// text left as shown leaving the value alone.
SHAREDUI_API void DDX_TextPlainMetric(CDataExchange* pDX, int nIDC, float& value);
SHAREDUI_API void DDX_TextPlainSpeed(CDataExchange* pDX, int nIDC, float& value);

// The text of a limit that a refusal names, in the unit the field is typed in: `limit` (in that unit)
// with `decimals` decimals, or for a negative `decimals` that many significant digits without trailing
// zeros, rounded toward the inside of the range (down for an upper limit, up for a lower one), then
// moved inward by one last shown digit until `accepts` takes the text as the field would take it typed:
// a limit the message names is a value the field accepts.
SHAREDUI_API CString InwardLimitText(double limit, bool upper, int decimals,
                                     const std::function<bool(const CString&)>& accepts);

// Validators the dialogs list after their exchanges; every value passes.
SHAREDUI_API void DDV_NonNegativeDouble(CDataExchange* pDX, const double& value);
SHAREDUI_API void DDV_NonNegativeFloat(CDataExchange* pDX, const float& value);
SHAREDUI_API void DDV_NonNegativeInt(CDataExchange* pDX, const int& value);
SHAREDUI_API void DDV_PositiveDouble(CDataExchange* pDX, const double& value);
SHAREDUI_API void DDV_PositiveFloat(CDataExchange* pDX, const float& value);
SHAREDUI_API void DDV_PositiveInt(CDataExchange* pDX, const int& value);

// The spin routing every window holding unit edits enters for UDN_DELTAPOS of IDC_UNIT_SPIN: the buddy of
// the spin holding the mouse capture (a click on its arrows), else the edit with the focus (the arrow
// keys), is stepped by the notification's delta. A target that is no unit edit is left alone. The
// result is 0.
SHAREDUI_API void RouteUnitSpin(NMHDR* pNMHDR, LRESULT* pResult);

class SHAREDUI_API CDlgUnit : public CDialog {
    DECLARE_DYNAMIC(CDlgUnit)
public:
    CDlgUnit(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageUnitSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageUnitSet)
public:
    CPageUnitSet();
    explicit CPageUnitSet(UINT nIDTemplate);
    CPageUnitSet(UINT nIDTemplate, UINT nIDCaption);
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CDlgUnitBar : public CDialogBar {
    DECLARE_DYNAMIC(CDlgUnitBar)
public:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposSpinSize(NMHDR* pNMHDR, LRESULT* pResult);

protected:
    DECLARE_MESSAGE_MAP()
};
