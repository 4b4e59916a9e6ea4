// The feature pack's property grid: groups of named properties with values (variants), options and
// sub-items. The grid owns the properties added to it and a property its sub-items. A value a user changes
// (winport::user::ChangeGridValue) reaches the grid's OnPropertyChanged, which sends AFX_WM_PROPERTY_CHANGED
// (wParam the grid's id, lParam the property) to the grid's owner.
#pragma once

#include "winport/wnd.h"

#include <memory>
#include <string>
#include <vector>

// ---- variants. Texts are code-page strings in this port, so a BSTR is a char pointer.

typedef unsigned short VARTYPE;
typedef char* BSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
enum VARENUM : VARTYPE {
    VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8, VT_BOOL = 11,
    VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_INT = 22, VT_UINT = 23
};

struct VARIANT {
    VARTYPE vt;
    union {
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        DOUBLE dblVal;
        VARIANT_BOOL boolVal;
        INT intVal;
        UINT uintVal;
        ULONG ulVal;
        BSTR bstrVal;
    };
};
typedef const VARIANT* LPCVARIANT;

class WINPORT_API COleVariant : public VARIANT {
public:
    COleVariant() { vt = VT_EMPTY, dblVal = 0; }
    COleVariant(const VARIANT& v);
    COleVariant(const COleVariant& v) : COleVariant(static_cast<const VARIANT&>(v)) {}
    COleVariant(LPCTSTR lpszSrc);
    COleVariant(const CString& strSrc) : COleVariant((LPCTSTR)strSrc) {}
    COleVariant(long lSrc, VARTYPE vtSrc = VT_I4);
    COleVariant(int nSrc, VARTYPE vtSrc = VT_I4) : COleVariant((long)nSrc, vtSrc) {}
    COleVariant(short nSrc, VARTYPE vtSrc = VT_I2);
    COleVariant(BYTE nSrc);
    COleVariant(float fltSrc);
    COleVariant(double dblSrc);
    COleVariant(bool b);
    ~COleVariant();
    COleVariant& operator=(const VARIANT& v);
    COleVariant& operator=(const COleVariant& v) { return *this = static_cast<const VARIANT&>(v); }
    bool operator==(const VARIANT& v) const;
    bool operator!=(const VARIANT& v) const { return !(*this == v); }
    // Two COleVariants compare through these (see CPoint's).
    bool operator==(const COleVariant& v) const { return *this == static_cast<const VARIANT&>(v); }
    bool operator!=(const COleVariant& v) const { return !(*this == v); }
    void Clear();
    // Converts in place (numbers and texts both ways); returns FALSE, the variant unchanged, when the text is no
    // number or the number does not fit the whole type asked for (toward zero).
    BOOL ChangeType(VARTYPE vartype);
    // The value as a text: numbers as the grid shows them, BOOL as "True"/"False".
    CString ToText() const;
    operator LPCVARIANT() const { return this; }
};
typedef COleVariant _variant_t;

// The text of a variant (what `(LPCTSTR)(_bstr_t)var` gives).
class WINPORT_API _bstr_t {
public:
    _bstr_t() = default;
    _bstr_t(LPCTSTR s) : m_text(s ? s : "") {}
    _bstr_t(const VARIANT& v) : m_text((LPCTSTR)COleVariant(v).ToText()) {}
    operator LPCTSTR() const { return m_text.c_str(); }
    unsigned length() const { return (unsigned)m_text.size(); }

private:
    std::string m_text;
};

class CMFCPropertyGridCtrl;

class WINPORT_API CMFCPropertyGridProperty : public CObject {
    DECLARE_DYNAMIC(CMFCPropertyGridProperty)
public:
    // A group (or a value list when bIsValueList: the value shows its sub-items' values).
    explicit CMFCPropertyGridProperty(const CString& strGroupName, DWORD_PTR dwData = 0, BOOL bIsValueList = FALSE);
    CMFCPropertyGridProperty(const CString& strName, const COleVariant& varValue, LPCTSTR lpszDescr = nullptr,
                             DWORD_PTR dwData = 0, LPCTSTR lpszEditMask = nullptr, LPCTSTR lpszEditTemplate = nullptr,
                             LPCTSTR lpszValidChars = nullptr);
    ~CMFCPropertyGridProperty() override;

    BOOL AddSubItem(CMFCPropertyGridProperty* pProp);
    BOOL RemoveSubItem(CMFCPropertyGridProperty*& pProp, BOOL bDelete = TRUE);
    int GetSubItemsCount() const { return (int)m_lstSubItems.size(); }
    CMFCPropertyGridProperty* GetSubItem(int nIndex) const;
    CMFCPropertyGridProperty* GetParent() const { return m_pParent; }
    CMFCPropertyGridCtrl* GetGrid() const;

    BOOL AddOption(LPCTSTR lpszOption, BOOL bInsertUnique = TRUE);
    void RemoveAllOptions() { m_lstOptions.clear(); }
    int GetOptionCount() const { return (int)m_lstOptions.size(); }
    LPCTSTR GetOption(int nIndex) const;

    void AllowEdit(BOOL bAllow = TRUE) { m_bAllowEdit = bAllow; }
    BOOL IsAllowEdit() const { return m_bAllowEdit; }
    BOOL Enable(BOOL bEnable = TRUE) { m_bEnabled = bEnable; return TRUE; }
    BOOL IsEnabled() const { return m_bEnabled; }
    BOOL Show(BOOL bShow = TRUE, BOOL = TRUE) { m_bVisible = bShow; return TRUE; }
    BOOL IsVisible() const { return m_bVisible; }
    void Expand(BOOL bExpand = TRUE) { m_bExpanded = bExpand; }
    BOOL IsExpanded() const { return m_bExpanded; }
    BOOL IsGroup() const { return m_bGroup; }
    BOOL IsValueList() const { return m_bIsValueList; }
    BOOL IsModified() const { return m_bIsModified; }

    // A value of another type than the property's is refused (the class library asserts).
    virtual void SetValue(const COleVariant& varValue);
    const COleVariant& GetValue() const { return m_varValue; }
    const COleVariant& GetOriginalValue() const { return m_varValueOrig; }
    void SetOriginalValue(const COleVariant& varValue);
    void ResetOriginalValue();
    virtual CString FormatProperty();

    void SetName(LPCTSTR lpszName, BOOL = TRUE) { m_strName = lpszName; }
    LPCTSTR GetName() const { return m_strName; }
    void SetDescription(const CString& strDescr) { m_strDescr = strDescr; }
    const CString& GetDescription() const { return m_strDescr; }
    DWORD_PTR GetData() const { return m_dwData; }
    void SetData(DWORD_PTR dwData) { m_dwData = dwData; }

protected:
    friend class CMFCPropertyGridCtrl;
    CString m_strName;
    CString m_strDescr;
    COleVariant m_varValue;
    COleVariant m_varValueOrig;
    DWORD_PTR m_dwData = 0;
    BOOL m_bGroup = FALSE;
    BOOL m_bIsValueList = FALSE;
    BOOL m_bAllowEdit = TRUE;
    BOOL m_bEnabled = TRUE;
    BOOL m_bVisible = TRUE;
    BOOL m_bExpanded = TRUE;
    BOOL m_bIsModified = FALSE;
    std::vector<CString> m_lstOptions;
    std::vector<CMFCPropertyGridProperty*> m_lstSubItems;
    CMFCPropertyGridProperty* m_pParent = nullptr;
    CMFCPropertyGridCtrl* m_pWndList = nullptr;
};

extern WINPORT_API const UINT AFX_WM_PROPERTY_CHANGED;

class WINPORT_API CMFCPropertyGridCtrl : public CWnd {
    DECLARE_DYNAMIC(CMFCPropertyGridCtrl)
public:
    CMFCPropertyGridCtrl() = default;
    ~CMFCPropertyGridCtrl() override;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    void EnableHeaderCtrl(BOOL bEnable = TRUE, LPCTSTR lpszLeftColumn = "Property", LPCTSTR lpszRightColumn = "Value");
    BOOL IsHeaderCtrl() const { return m_bHeaderCtrl; }
    CString GetHeaderText(int column) const { return column == 0 ? m_strLeftColumn : m_strRightColumn; }
    void EnableDescriptionArea(BOOL bEnable = TRUE) { m_bDescriptionArea = bEnable; }
    BOOL IsDescriptionArea() const { return m_bDescriptionArea; }
    void SetVSDotNetLook(BOOL bSet = TRUE) { m_bVSDotNetLook = bSet; }
    BOOL IsVSDotNetLook() const { return m_bVSDotNetLook; }
    void MarkModifiedProperties(BOOL bMark = TRUE, BOOL = TRUE) { m_bMarkModifiedProperties = bMark; }
    BOOL IsMarkModifiedProperties() const { return m_bMarkModifiedProperties; }
    void SetAlphabeticMode(BOOL bSet = TRUE) { m_bAlphabeticMode = bSet; }
    BOOL IsAlphabeticMode() const { return m_bAlphabeticMode; }
    void SetShowDragContext(BOOL bShowDragContext = TRUE) { m_bShowDragContext = bShowDragContext; }
    BOOL IsShowDragContext() const { return m_bShowDragContext; }

    int AddProperty(CMFCPropertyGridProperty* pProp, BOOL bRedraw = TRUE, BOOL bAdjustLayout = TRUE);
    BOOL DeleteProperty(CMFCPropertyGridProperty*& pProp, BOOL bRedraw = TRUE, BOOL bAdjustLayout = TRUE);
    void RemoveAll();
    int GetPropertyCount() const { return (int)m_lstProps.size(); }
    CMFCPropertyGridProperty* GetProperty(int nIndex) const;
    CMFCPropertyGridProperty* FindItemByData(DWORD_PTR dwData, BOOL bSearchSubItems = TRUE) const;
    void ExpandAll(BOOL bExpand = TRUE);
    void AdjustLayout() {}
    void SetCurSel(CMFCPropertyGridProperty* pProp, BOOL = TRUE) { m_pSel = pProp; }
    CMFCPropertyGridProperty* GetCurSel() const { return m_pSel; }
    virtual void OnPropertyChanged(CMFCPropertyGridProperty* pProp) const;

protected:
    std::vector<CMFCPropertyGridProperty*> m_lstProps;
    CMFCPropertyGridProperty* m_pSel = nullptr;
    BOOL m_bHeaderCtrl = TRUE;
    CString m_strLeftColumn = "Property";
    CString m_strRightColumn = "Value";
    BOOL m_bDescriptionArea = FALSE;
    BOOL m_bVSDotNetLook = FALSE;
    BOOL m_bMarkModifiedProperties = FALSE;
    BOOL m_bAlphabeticMode = FALSE;
    BOOL m_bShowDragContext = TRUE;
};

namespace winport::user {
// A user's edit of a property's value (refused for a disabled or read-only property or a group).
WINPORT_API bool ChangeGridValue(CMFCPropertyGridCtrl& grid, CMFCPropertyGridProperty* prop, const COleVariant& value);
} // namespace winport::user
