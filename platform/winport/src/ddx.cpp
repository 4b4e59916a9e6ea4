// Dialog data exchange (see ddx.h for the parse rules).
#include "winport/ddx.h"
#include "winport/commctrls.h"
#include "winport/controls.h"
#include "winport/resources.h"
#include "winport/scripted_user.h"
#include "window_internal.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <string>

using namespace winport::detail;

namespace winport::detail {
// Thrown by CDataExchange::Fail and caught by UpdateData.
struct ExchangeFailed {};
} // namespace winport::detail

namespace {

const char* PromptText(UINT id) {
    switch (id) {
    case AFX_IDP_PARSE_INT:
        return "Please enter an integer.";
    case AFX_IDP_PARSE_REAL:
        return "Please enter a number.";
    case AFX_IDP_PARSE_INT_RANGE:
        return "Please enter an integer between %1 and %2.";
    case AFX_IDP_PARSE_REAL_RANGE:
        return "Please enter a number between %1 and %2.";
    case AFX_IDP_PARSE_STRING_SIZE:
        return "Please enter no more than %1 characters.";
    case AFX_IDP_PARSE_RADIO_BUTTON:
        return "Please select a button.";
    case AFX_IDP_PARSE_BYTE:
        return "Please enter an integer between 0 and 255.";
    case AFX_IDP_PARSE_UINT:
        return "Please enter a positive integer.";
    }
    return "";
}

// Puts the arguments in place of %1 and %2.
std::string FormatPrompt(UINT id, const std::string& a1 = "", const std::string& a2 = "") {
    std::string out;
    for (const char* p = PromptText(id); *p; ++p) {
        if (p[0] == '%' && (p[1] == '1' || p[1] == '2')) {
            out += p[1] == '1' ? a1 : a2;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

void FailWith(CDataExchange* pDX, const std::string& text) {
    AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
    pDX->Fail();
}

std::string TextOf(HWND h) {
    int n = ::GetWindowTextLength(h);
    std::string s(n + 1, '\0');
    ::GetWindowText(h, s.data(), n + 1);
    s.resize(strlen(s.c_str()));
    return s;
}

// Sets the text only when it differs, so an unchanged value sends no change notification.
void SetTextIfChanged(HWND h, const std::string& text) {
    if (TextOf(h) != text)
        ::SetWindowText(h, text.c_str());
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Integer parse of the class library: 64-bit intermediate, then cut to [lo, hi] as strtol does on Windows.
bool ParseInteger(const std::string& s, bool isSigned, long long lo, long long hi, long long& out) {
    const char* p = s.c_str();
    while (IsBlank(*p))
        ++p;
    const bool negative = *p == '-';
    char* end = nullptr;
    errno = 0;
    long long v;
    if (isSigned) {
        v = strtoll(p, &end, 10);
    } else {
        // A minus sign is refused unless what follows is 0 ("-0" is 0), which strtoull would negate.
        unsigned long long u = strtoull(p, &end, 10);
        if (negative && u != 0)
            return false;
        v = u > (unsigned long long)hi ? hi : (long long)u;
    }
    // A text that reads no digits is no number; any that reads whole is, a zero too ("+0", "-0").
    if (end == p)
        return false;
    while (IsBlank(*end))
        ++end;
    if (*end)
        return false;
    out = v < lo ? lo : v > hi ? hi : v;
    return true;
}

bool ParseReal(const std::string& s, double& out) {
    const char* p = s.c_str();
    while (IsBlank(*p))
        ++p;
    char* end = nullptr;
    const double d = strtod(p, &end);
    // A text strtod reads nothing of is no number; any it reads is, a zero too ("-0", "+0", ".0").
    if (end == p)
        return false;
    // "nan", "inf" and numbers beyond a double are no values a field can hold.
    if (!std::isfinite(d))
        return false;
    while (IsBlank(*end))
        ++end;
    if (*end)
        return false;
    out = d;
    return true;
}

std::string RealText(double v, int digits) {
    char buf[64];
    snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// A float limit as a refusal names it: the shortest decimal that reads back as that float (the number
// the program gave it as), with at least `digits` significant digits in the class library's format, so
// that the limit named is one the field takes typed back: an upper limit of 1234.567f is named 1234.567,
// not the 1234.57 that is beyond it.
std::string RealText(float v, int digits) {
    char buf[64];
    const std::to_chars_result end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    double shortest = 0;
    if (end.ec != std::errc() || std::from_chars(buf, end.ptr, shortest).ec != std::errc())
        return RealText(static_cast<double>(v), digits); // not finite: the value as it is
    int significant = 0;
    for (const char* p = buf; p < end.ptr && *p != 'e'; ++p)
        significant += *p >= '0' && *p <= '9';
    return RealText(shortest, std::max(digits, significant));
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long lo, long long hi, UINT prompt) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long v;
        if (!ParseInteger(TextOf(h), isSigned, isSigned ? INT_MIN : 0, isSigned ? INT_MAX : UINT_MAX, v) ||
            v < lo || v > hi)
            FailWith(pDX, FormatPrompt(prompt));
        value = (T)v;
    } else {
        SetTextIfChanged(h, isSigned ? std::to_string((long long)value) : std::to_string((unsigned long long)value));
    }
}

template <class T> void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double d;
        // A number beyond the member's type (a float's 3.4e38) is refused as a word is.
        if (!ParseReal(TextOf(h), d) || std::fabs(d) > (double)std::numeric_limits<T>::max())
            FailWith(pDX, FormatPrompt(AFX_IDP_PARSE_REAL));
        value = (T)d;
    } else {
        // Shown as the class library shows the member: its own value at the type's digits (a float's
        // binary value, whose FLT_DIG digits are those of any decimal of that many digits it was given).
        SetTextIfChanged(h, RealText(static_cast<double>(value), digits));
    }
}

template <class T> void CheckRange(CDataExchange* pDX, T value, T lo, T hi, bool isSigned) {
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    auto text = [&](T v) { return isSigned ? std::to_string((long long)v) : std::to_string((unsigned long long)v); };
    FailWith(pDX, FormatPrompt(AFX_IDP_PARSE_INT_RANGE, text(lo), text(hi)));
}

template <class T> void CheckRealRange(CDataExchange* pDX, T value, T lo, T hi, int digits) {
    if (!pDX->m_bSaveAndValidate || (value >= lo && value <= hi))
        return;
    FailWith(pDX, FormatPrompt(AFX_IDP_PARSE_REAL_RANGE, RealText(lo, digits), RealText(hi, digits)));
}

bool IsRadio(HWND h) { return (::SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0; }

} // namespace

// ---- the exchange object and UpdateData

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND h = DialogItem(m_pDlgWnd->m_hWnd, nIDC, true);
    m_hWndLastControl = h;
    m_bEditLastControl = FALSE;
    m_idLastControl = (UINT)nIDC;
    return h;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND h = PrepareCtrl(nIDC);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        WindowRecord* r = Find(h);
        pending = r && r->kindPending;
    }
    if (pending)
        SettleKind(h, "Edit");
    m_bEditLastControl = TRUE;
    return h;
}

void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl && ::IsWindow(m_hWndLastControl)) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessage(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    throw ExchangeFailed{};
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // Control notifications to this window are held back while the values move, as the class library does.
    HWND saved = t_lockoutNotify;
    t_lockoutNotify = m_hWnd;
    BOOL ok = TRUE;
    try {
        DoDataExchange(&dx);
    } catch (const ExchangeFailed&) {
        ok = FALSE;
    }
    t_lockoutNotify = saved;
    return ok;
}

// ---- edit boxes

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h).c_str();
    else
        SetTextIfChanged(h, (const char*)value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, LPTSTR value, int nMaxLen) {
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        ::GetWindowText(h, value, nMaxLen);
    } else {
        SetTextIfChanged(h, value);
        ::SendMessage(h, EM_LIMITTEXT, (WPARAM)(nMaxLen - 1), 0);
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeInteger(pDX, nIDC, value, false, 0, UINT_MAX, AFX_IDP_PARSE_UINT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    ExchangeInteger(pDX, nIDC, value, true, INT_MIN, INT_MAX, AFX_IDP_PARSE_INT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, unsigned long& value) {
    ExchangeInteger(pDX, nIDC, value, false, 0, UINT_MAX, AFX_IDP_PARSE_UINT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
    ExchangeInteger(pDX, nIDC, value, true, SHRT_MIN, SHRT_MAX, AFX_IDP_PARSE_INT);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
    ExchangeInteger(pDX, nIDC, value, false, 0, 255, AFX_IDP_PARSE_BYTE);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, FLT_DIG); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, DBL_DIG); }

// ---- buttons

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        pending = Require(h).kindPending;
        if (pending)
            Require(h).style = (Require(h).style & ~BS_TYPEMASK) | BS_AUTOCHECKBOX;
    }
    if (pending)
        SettleKind(h, "Button");
    if (pDX->m_bSaveAndValidate)
        value = (int)::SendMessage(h, BM_GETCHECK, 0, 0);
    else
        ::SendMessage(h, BM_SETCHECK, (WPARAM)(value < 0 || value > 2 ? 0 : value), 0);
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND first = pDX->PrepareCtrl(nIDC);
    HWND dlg = pDX->m_pDlgWnd->m_hWnd;
    bool fromTemplate = winport::FindDialogTemplate(
                            pDX->m_pDlgWnd->IsKindOf(RUNTIME_CLASS(CDialog))
                                ? static_cast<CDialog*>(pDX->m_pDlgWnd)->GetTemplateId()
                                : 0) != nullptr;
    std::vector<HWND> group;
    if (fromTemplate) {
        // The group: the first button and the siblings after it up to the next WS_GROUP.
        for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
            if (h != first && (::GetWindowLong(h, GWL_STYLE) & WS_GROUP))
                break;
            if (IsRadio(h))
                group.push_back(h);
        }
    } else {
        // Items made on first use have no template order: the group is the run of consecutive ids.
        SettleRadio(first);
        ::SetWindowLong(first, GWL_STYLE, ::GetWindowLong(first, GWL_STYLE) | WS_GROUP);
        int need = pDX->m_bSaveAndValidate ? 0 : value;
        for (int id = nIDC;; ++id) {
            HWND h = DialogItem(dlg, id, id - nIDC <= need);
            if (!h)
                break;
            SettleRadio(h);
            if (!IsRadio(h))
                break;
            group.push_back(h);
        }
    }
    if (pDX->m_bSaveAndValidate)
        value = -1;
    for (int i = 0; i < (int)group.size(); ++i) {
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(group[i], BM_GETCHECK, 0, 0) != 0)
                value = i;
        } else {
            ::SendMessage(group[i], BM_SETCHECK, i == value, 0);
        }
    }
}

// ---- combo boxes and list boxes

namespace {
HWND PrepareKind(CDataExchange* pDX, int nIDC, const char* cls) {
    HWND h = pDX->PrepareCtrl(nIDC);
    bool pending;
    {
        std::lock_guard<std::recursive_mutex> g(Lock());
        pending = Require(h).kindPending;
    }
    if (pending)
        SettleKind(h, cls);
    return h;
}
} // namespace

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = PrepareKind(pDX, nIDC, "ComboBox");
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(h, CB_GETCURSEL, 0, 0);
    else
        ::SendMessage(h, CB_SETCURSEL, (WPARAM)(INT_PTR)index, 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = PrepareKind(pDX, nIDC, "ComboBox");
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h).c_str();
    } else if (::SendMessage(h, CB_SELECTSTRING, (WPARAM)-1, (LPARAM)(const char*)value) == CB_ERR) {
        ::SetWindowText(h, value);
    }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = PrepareKind(pDX, nIDC, "ComboBox");
    if (pDX->m_bSaveAndValidate) {
        value = TextOf(h).c_str();
    } else {
        int i = (int)::SendMessage(h, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(const char*)value);
        if (i == CB_ERR)
            ::SetWindowText(h, value);
        else
            ::SendMessage(h, CB_SETCURSEL, (WPARAM)i, 0);
    }
}

void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND h = PrepareKind(pDX, nIDC, "ListBox");
    if (pDX->m_bSaveAndValidate)
        index = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
    else
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)(INT_PTR)index, 0);
}

namespace {
void ListBoxString(CDataExchange* pDX, int nIDC, CString& value, bool exact) {
    HWND h = PrepareKind(pDX, nIDC, "ListBox");
    if (pDX->m_bSaveAndValidate) {
        int i = (int)::SendMessage(h, LB_GETCURSEL, 0, 0);
        if (i < 0) {
            value.Empty();
            return;
        }
        int n = (int)::SendMessage(h, LB_GETTEXTLEN, (WPARAM)i, 0);
        ::SendMessage(h, LB_GETTEXT, (WPARAM)i, (LPARAM)value.GetBuffer(n + 1));
        value.ReleaseBuffer();
    } else {
        int i = (int)::SendMessage(h, exact ? LB_FINDSTRINGEXACT : LB_FINDSTRING, (WPARAM)-1,
                                   (LPARAM)(const char*)value);
        ::SendMessage(h, LB_SETCURSEL, (WPARAM)(INT_PTR)i, 0);
    }
}
} // namespace

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) { ListBoxString(pDX, nIDC, value, false); }
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) { ListBoxString(pDX, nIDC, value, true); }

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    rControl.SubclassWindow(h);
}

void AFXAPI DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    char cls[32] = {};
    ::GetClassName(h, cls, sizeof cls);
    if (strcasecmp(cls, "msctls_trackbar32") != 0)
        return; // an item that is no slider has no position to exchange
    auto* slider = static_cast<CSliderCtrl*>(CWnd::FromHandle(h));
    if (pDX->m_bSaveAndValidate)
        value = slider->GetPos();
    else
        slider->SetPos(value);
}

// ---- checks

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars)
            FailWith(pDX, FormatPrompt(AFX_IDP_PARSE_STRING_SIZE, std::to_string(nChars)));
    } else if (pDX->m_hWndLastControl) {
        char cls[16];
        ::GetClassName(pDX->m_hWndLastControl, cls, sizeof cls);
        ::SendMessage(pDX->m_hWndLastControl, strcasecmp(cls, "ComboBox") == 0 ? CB_LIMITTEXT : EM_LIMITTEXT,
                      (WPARAM)nChars, 0);
    }
}

void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    CheckRange(pDX, value, minVal, maxVal, false);
}
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
    CheckRange(pDX, value, minVal, maxVal, false);
}
void AFXAPI DDV_MinMaxShort(CDataExchange* pDX, short value, short minVal, short maxVal) {
    CheckRange(pDX, value, minVal, maxVal, true);
}
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
    CheckRange(pDX, value, minVal, maxVal, false);
}
void AFXAPI DDV_MinMaxFloat(CDataExchange* pDX, const float& value, float minVal, float maxVal) {
    CheckRealRange(pDX, value, minVal, maxVal, FLT_DIG);
}
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal, double maxVal) {
    CheckRealRange(pDX, value, minVal, maxVal, DBL_DIG);
}
