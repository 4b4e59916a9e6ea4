// Variants and the feature pack's property grid.
#include "winport/propgrid.h"
#include "realequal.h"
#include "window_internal.h"
#include "wholenumber.h"

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>

// ---- variants

namespace {
// Returns a malloc'd, terminated string even for null, which becomes a single zero byte. Clear
// releases it with free, so the two must stay paired.
char* Dup(LPCTSTR s) {
    size_t n = s ? strlen(s) : 0;
    char* p = static_cast<char*>(malloc(n + 1));
    if (n)
        memcpy(p, s, n);
    p[n] = 0;
    return p;
}
} // namespace

COleVariant::COleVariant(const VARIANT& v) {
    // The type must be set before the assignment, because operator= calls Clear, which would free
    // a garbage pointer if the raw memory happened to read as VT_BSTR.
    vt = VT_EMPTY;
    dblVal = 0;
    *this = v;
}

COleVariant::COleVariant(LPCTSTR lpszSrc) {
    vt = VT_BSTR;
    bstrVal = Dup(lpszSrc);
}

COleVariant::COleVariant(long lSrc, VARTYPE vtSrc) {
    // Clearing the eight-byte member first leaves no stray bytes behind the smaller one stored
    // next. Except for VT_BOOL, whatever vtSrc says, the type becomes VT_I4.
    dblVal = 0;
    vt = vtSrc == VT_BOOL ? VT_BOOL : VT_I4;
    if (vt == VT_BOOL)
        boolVal = lSrc ? VARIANT_TRUE : VARIANT_FALSE;
    else
        lVal = (LONG)lSrc;
}

COleVariant::COleVariant(short nSrc, VARTYPE vtSrc) {
    dblVal = 0;
    vt = vtSrc == VT_BOOL ? VT_BOOL : VT_I2;
    if (vt == VT_BOOL)
        boolVal = nSrc ? VARIANT_TRUE : VARIANT_FALSE;
    else
        iVal = nSrc;
}

COleVariant::COleVariant(BYTE nSrc) {
    dblVal = 0;
    vt = VT_UI1;
    bVal = nSrc;
}

COleVariant::COleVariant(float fltSrc) {
    dblVal = 0;
    vt = VT_R4;
    fltVal = fltSrc;
}

COleVariant::COleVariant(double dblSrc) {
    vt = VT_R8;
    dblVal = dblSrc;
}

COleVariant::COleVariant(bool b) {
    dblVal = 0;
    vt = VT_BOOL;
    boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
}

COleVariant::~COleVariant() { Clear(); }

// Only VT_BSTR owns memory. The variant ends up empty, so a second call frees nothing.
void COleVariant::Clear() {
    if (vt == VT_BSTR)
        free(bstrVal);
    vt = VT_EMPTY;
    dblVal = 0;
}

COleVariant& COleVariant::operator=(const VARIANT& v) {
    if (&v == this)
        return *this;
    // The string is duplicated before Clear releases the old value. The structure copy then brings
    // in v's own pointer, which is replaced by the duplicate so that two variants do not free the
    // same string.
    BSTR copy = v.vt == VT_BSTR ? Dup(v.bstrVal) : nullptr;
    Clear();
    static_cast<VARIANT&>(*this) = v;
    if (copy)
        bstrVal = copy;
    return *this;
}

// Types are not converted, so a VT_I2 of 5 differs from a VT_I4 of 5. A null string equals an
// empty one.
bool COleVariant::operator==(const VARIANT& v) const {
    if (vt != v.vt)
        return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        return true;
    case VT_BSTR:
        return strcmp(bstrVal ? bstrVal : "", v.bstrVal ? v.bstrVal : "") == 0;
    case VT_R8:
        return ExactlyEqual(dblVal, v.dblVal);
    case VT_R4:
        return ExactlyEqual(fltVal, v.fltVal);
    case VT_I2:
    case VT_BOOL:
    case VT_UI2:
        return iVal == v.iVal;
    case VT_UI1:
    case VT_I1:
        return bVal == v.bVal;
    default:
        return lVal == v.lVal;
    }
}

// Types not listed give an empty text. The %f format prints six decimals, so 0.5 becomes
// "0.500000", which matters where the text is compared with an option.
CString COleVariant::ToText() const {
    CString s;
    switch (vt) {
    case VT_BSTR:
        s = bstrVal;
        break;
    case VT_I2:
        s.Format("%d", (int)iVal);
        break;
    case VT_I4:
    case VT_INT:
        s.Format("%d", (int)lVal);
        break;
    case VT_UI4:
    case VT_UINT:
        s.Format("%u", (unsigned)ulVal);
        break;
    case VT_UI1:
        s.Format("%u", (unsigned)bVal);
        break;
    case VT_R4:
        s.Format("%f", (double)fltVal);
        break;
    case VT_R8:
        s.Format("%f", dblVal);
        break;
    case VT_BOOL:
        s = boolVal ? "True" : "False";
        break;
    }
    return s;
}

// Numeric conversions go through a double, which holds every 32-bit integer exactly. On failure
// the variant keeps its old type and value.
BOOL COleVariant::ChangeType(VARTYPE vartype) {
    if (vartype == vt)
        return TRUE;
    if (vartype == VT_BSTR) {
        // The text has to be made before Clear, which releases the value it is read from.
        CString text = ToText();
        Clear();
        vt = VT_BSTR;
        bstrVal = Dup(text);
        return TRUE;
    }
    double d;
    if (vt == VT_BSTR) {
        char* end = nullptr;
        d = strtod(bstrVal ? bstrVal : "", &end);
        // When strtod stops at the start there was no number to read. Trailing text is accepted,
        // so "12abc" gives 12.
        if (!bstrVal || end == bstrVal)
            return FALSE;
    } else {
        switch (vt) {
        case VT_R8: d = dblVal; break;
        // A float converts as the system's variant conversion converts it: its binary value (exact in a
        // double; its whole part is that of its decimal).
        case VT_R4: d = static_cast<double>(fltVal); break;
        case VT_I2: d = iVal; break;
        case VT_UI1: d = bVal; break;
        // VARIANT_TRUE is stored as -1 but converts to 1.
        case VT_BOOL: d = boolVal ? 1 : 0; break;
        case VT_UI4:
        case VT_UINT: d = ulVal; break;
        default: d = lVal; break;
        }
    }
    // A whole type takes the value toward zero; one it cannot hold (or not a number) is refused as an
    // overflow, the variant left as it was.
    SHORT i2 = 0;
    BYTE ui1 = 0;
    ULONG ui4 = 0;
    LONG i4 = 0;
    // For example, 70000 is refused for VT_I2 and 300 for VT_UI1, while 12.9 becomes 12. The
    // floating types and VT_BOOL skip the range test.
    bool fits = true;
    if (vartype == VT_I2)
        fits = WholeFits<SHORT>(d, WHOLE_TRUNCATE, i2);
    else if (vartype == VT_UI1)
        fits = WholeFits<BYTE>(d, WHOLE_TRUNCATE, ui1);
    else if (vartype == VT_UI4 || vartype == VT_UINT)
        fits = WholeFits<ULONG>(d, WHOLE_TRUNCATE, ui4);
    else if (vartype != VT_R8 && vartype != VT_R4 && vartype != VT_BOOL)
        fits = WholeFits<LONG>(d, WHOLE_TRUNCATE, i4);
    if (!fits)
        return FALSE;
    // The old value is dropped only now, when d has been read and the conversion can no longer
    // fail.
    Clear();
    vt = vartype;
    switch (vartype) {
    case VT_R8: dblVal = d; break;
    case VT_R4: fltVal = (float)d; break;
    case VT_I2:
        iVal = i2;
        break;
    case VT_UI1:
        bVal = ui1;
        break;
    case VT_BOOL:
        // Any non-zero value counts as true, 0.25 included, because nothing is rounded first.
        boolVal = !IsExactZero(d) ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_UI4:
    case VT_UINT:
        ulVal = ui4;
        break;
    default:
        lVal = i4;
        break;
    }
    return TRUE;
}

// ---- properties

IMPLEMENT_DYNAMIC(CMFCPropertyGridProperty, CObject)
IMPLEMENT_DYNAMIC(CMFCPropertyGridCtrl, CWnd)

const UINT AFX_WM_PROPERTY_CHANGED = RegisterWindowMessage("AFX_WM_PROPERTY_CHANGED");

CMFCPropertyGridProperty::CMFCPropertyGridProperty(const CString& strGroupName, DWORD_PTR dwData, BOOL bIsValueList)
    : m_strName(strGroupName), m_dwData(dwData), m_bGroup(TRUE), m_bIsValueList(bIsValueList) {}

// The value is stored twice; the second copy is what SetValue compares with to decide whether the
// property is modified.
CMFCPropertyGridProperty::CMFCPropertyGridProperty(const CString& strName, const COleVariant& varValue,
                                                   LPCTSTR lpszDescr, DWORD_PTR dwData, LPCTSTR, LPCTSTR, LPCTSTR)
    : m_strName(strName), m_strDescr(lpszDescr), m_varValue(varValue), m_varValueOrig(varValue), m_dwData(dwData) {}

// A property owns its sub-items, so one that is to outlive its parent must first be detached with
// RemoveSubItem.
CMFCPropertyGridProperty::~CMFCPropertyGridProperty() {
    for (auto* p : m_lstSubItems)
        delete p;
}

// Takes ownership of pProp on success; on FALSE it stays with the caller. The grid pointer is
// passed to pProp alone, while AddProperty sets it on a whole tree, so build the tree first and
// add it to the grid afterwards.
BOOL CMFCPropertyGridProperty::AddSubItem(CMFCPropertyGridProperty* pProp) {
    if (!pProp || !m_bGroup)
        return FALSE;
    pProp->m_pParent = this;
    pProp->m_pWndList = m_pWndList;
    m_lstSubItems.push_back(pProp);
    return TRUE;
}

// With bDelete the caller's pointer is also set to null. Without it the property is only detached
// and the caller becomes its owner.
BOOL CMFCPropertyGridProperty::RemoveSubItem(CMFCPropertyGridProperty*& pProp, BOOL bDelete) {
    auto it = std::find(m_lstSubItems.begin(), m_lstSubItems.end(), pProp);
    if (it == m_lstSubItems.end())
        return FALSE;
    m_lstSubItems.erase(it);
    if (bDelete) {
        delete pProp;
        pProp = nullptr;
    } else {
        pProp->m_pParent = nullptr;
    }
    return TRUE;
}

CMFCPropertyGridProperty* CMFCPropertyGridProperty::GetSubItem(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_lstSubItems.size() ? m_lstSubItems[nIndex] : nullptr;
}

CMFCPropertyGridCtrl* CMFCPropertyGridProperty::GetGrid() const { return m_pWndList; }

BOOL CMFCPropertyGridProperty::AddOption(LPCTSTR lpszOption, BOOL bInsertUnique) {
    if (!lpszOption)
        return FALSE;
    if (bInsertUnique)
        for (const CString& o : m_lstOptions)
            if (o == lpszOption)
                return FALSE;
    m_lstOptions.emplace_back(lpszOption);
    return TRUE;
}

LPCTSTR CMFCPropertyGridProperty::GetOption(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_lstOptions.size() ? (LPCTSTR)m_lstOptions[nIndex] : nullptr;
}

// Nothing is reported when the value is refused: plain groups take none, and once a value is set
// its type is fixed, so a VT_I4 property ignores a VT_R8. ChangeGridValue reads the value back to
// find out.
void CMFCPropertyGridProperty::SetValue(const COleVariant& varValue) {
    if (m_bGroup && !m_bIsValueList)
        return;
    if (m_varValue.vt != VT_EMPTY && m_varValue.vt != varValue.vt)
        return;
    m_varValue = varValue;
    // Compared afresh each time, so going back to the original value clears the flag.
    m_bIsModified = !(m_varValue == m_varValueOrig);
    if (m_pWndList && m_pWndList->m_hWnd)
        m_pWndList->Invalidate(FALSE);
}

void CMFCPropertyGridProperty::SetOriginalValue(const COleVariant& varValue) {
    m_varValueOrig = varValue;
    m_bIsModified = !(m_varValue == m_varValueOrig);
}

void CMFCPropertyGridProperty::ResetOriginalValue() {
    m_varValue = m_varValueOrig;
    m_bIsModified = FALSE;
}

CString CMFCPropertyGridProperty::FormatProperty() {
    if (m_bIsValueList) {
        // A value list shows its sub-items' values joined by commas.
        CString s;
        for (size_t i = 0; i < m_lstSubItems.size(); ++i) {
            if (i)
                s += ", ";
            // A nested value list is written out in place: sub-items 1 and (2, 3) give "1, 2, 3".
            s += m_lstSubItems[i]->FormatProperty();
        }
        return s;
    }
    return m_varValue.ToText();
}

// ---- the grid

namespace {
class GridImpl : public winport::detail::ControlImpl {
public:
    bool WndProc(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) override {
        // Claims the arrow and character keys, which a dialog would otherwise use for moving
        // between controls.
        if (msg == WM_GETDLGCODE) {
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            return true;
        }
        return false;
    }
};
// The static instance registers the class during start-up, before a grid is created. The name must
// match the one passed to CWnd::Create.
struct Registrar {
    Registrar() {
        winport::detail::RegisterControlClass("MFCPropertyGrid", [] { return std::make_unique<GridImpl>(); });
    }
} g_registrar;

// Searches depth first and tests the parent before its children, so with duplicate data the
// outermost match on a branch wins.
CMFCPropertyGridProperty* FindByData(CMFCPropertyGridProperty* p, DWORD_PTR data) {
    if (p->GetData() == data)
        return p;
    for (int i = 0; i < p->GetSubItemsCount(); ++i)
        if (auto* f = FindByData(p->GetSubItem(i), data))
            return f;
    return nullptr;
}

// Only groups are expanded, but the walk goes on below other items as well.
void ExpandTree(CMFCPropertyGridProperty* p, BOOL expand) {
    if (p->IsGroup())
        p->Expand(expand);
    for (int i = 0; i < p->GetSubItemsCount(); ++i)
        ExpandTree(p->GetSubItem(i), expand);
}
} // namespace

CMFCPropertyGridCtrl::~CMFCPropertyGridCtrl() { RemoveAll(); }

BOOL CMFCPropertyGridCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("MFCPropertyGrid", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CMFCPropertyGridCtrl::EnableHeaderCtrl(BOOL bEnable, LPCTSTR lpszLeftColumn, LPCTSTR lpszRightColumn) {
    m_bHeaderCtrl = bEnable;
    m_strLeftColumn = lpszLeftColumn;
    m_strRightColumn = lpszRightColumn;
}

int CMFCPropertyGridCtrl::AddProperty(CMFCPropertyGridProperty* pProp, BOOL bRedraw, BOOL) {
    if (!pProp)
        return -1;
    // Sets the grid on the property and everything below it. The lambda calls itself, so it needs
    // a std::function to refer to.
    std::function<void(CMFCPropertyGridProperty*)> attach = [&](CMFCPropertyGridProperty* p) {
        p->m_pWndList = this;
        for (auto* sub : p->m_lstSubItems)
            attach(sub);
    };
    attach(pProp);
    // From here the grid owns the property and deletes it in RemoveAll.
    m_lstProps.push_back(pProp);
    if (bRedraw && m_hWnd)
        Invalidate(FALSE);
    return (int)m_lstProps.size() - 1;
}

BOOL CMFCPropertyGridCtrl::DeleteProperty(CMFCPropertyGridProperty*& pProp, BOOL bRedraw, BOOL) {
    auto it = std::find(m_lstProps.begin(), m_lstProps.end(), pProp);
    if (it != m_lstProps.end()) {
        m_lstProps.erase(it);
    } else {
        // Not a top-level property, so it is detached from its parent instead. Passing FALSE keeps
        // it alive for the selection check below, and the delete then happens once for both cases.
        // A null pProp ends here with FALSE.
        CMFCPropertyGridProperty* parent = pProp ? pProp->GetParent() : nullptr;
        if (!parent || !parent->RemoveSubItem(pProp, FALSE))
            return FALSE;
    }
    if (m_pSel == pProp)
        m_pSel = nullptr;
    delete pProp;
    pProp = nullptr;
    if (bRedraw && m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// Deleting the top-level properties is enough, since each deletes its own sub-items. The selection
// is reset because it may point at one of them.
void CMFCPropertyGridCtrl::RemoveAll() {
    for (auto* p : m_lstProps)
        delete p;
    m_lstProps.clear();
    m_pSel = nullptr;
}

CMFCPropertyGridProperty* CMFCPropertyGridCtrl::GetProperty(int nIndex) const {
    return nIndex >= 0 && nIndex < (int)m_lstProps.size() ? m_lstProps[nIndex] : nullptr;
}

// Each top-level property's tree is searched to the end before the next one is looked at.
CMFCPropertyGridProperty* CMFCPropertyGridCtrl::FindItemByData(DWORD_PTR dwData, BOOL bSearchSubItems) const {
    for (auto* p : m_lstProps) {
        if (p->GetData() == dwData)
            return p;
        if (bSearchSubItems)
            if (auto* f = FindByData(p, dwData))
                return f;
    }
    return nullptr;
}

void CMFCPropertyGridCtrl::ExpandAll(BOOL bExpand) {
    for (auto* p : m_lstProps)
        ExpandTree(p, bExpand);
}

void CMFCPropertyGridCtrl::OnPropertyChanged(CMFCPropertyGridProperty* pProp) const {
    CWnd* owner = GetOwner();
    if (!owner)
        owner = GetParent();
    // SendMessage returns only after the owner has handled the change, and the owner gets the
    // control ID and the property itself.
    if (owner)
        owner->SendMessage(AFX_WM_PROPERTY_CHANGED, (WPARAM)GetDlgCtrlID(), reinterpret_cast<LPARAM>(pProp));
}

// Changes a value the way a user would: a disabled grid or property and a plain group refuse it,
// and the owner is told only of a real change.
bool winport::user::ChangeGridValue(CMFCPropertyGridCtrl& grid, CMFCPropertyGridProperty* prop,
                                    const COleVariant& value) {
    if (!prop || !prop->IsEnabled() || (prop->IsGroup() && !prop->IsValueList()) || !grid.IsWindowEnabled())
        return false;
    // A read-only property still lets the user pick one of its options.
    if (!prop->IsAllowEdit()) {
        CString text = COleVariant(value).ToText();
        bool isOption = false;
        // Options are compared as text, so a VT_R8 of 0.5 matches the option "0.500000" but not
        // "0.5".
        for (int i = 0; i < prop->GetOptionCount(); ++i)
            isOption = isOption || text == prop->GetOption(i);
        if (!isOption)
            return false;
    }
    // SetValue gives no result, so the value is compared before and after. A refused type and an
    // unchanged value both end in false without a notification.
    COleVariant before = prop->GetValue();
    prop->SetValue(value);
    if (prop->GetValue() == before)
        return false;
    // Sent after the value is stored, so the handler reads the new one.
    grid.OnPropertyChanged(prop);
    return true;
}
