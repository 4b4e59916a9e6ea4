// The path tree sheet: the modeless sheet beside the tool-path design view, holding the path set tree and
// the path list. Its close box only hides it. The sheet owns the pages added to it: they are deleted when
// its window is destroyed, or with the sheet. A sheet whose window is destroyed while the object lives
// deletes itself (the view creates it with new and may leave it to its parent window); deleting the
// object destroys its window as well.
#pragma once

#include "toolroute_api.h"
#include "winport.h"

class TOOLROUTE_API CSheetRoutemath : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetRoutemath)
public:
    explicit CSheetRoutemath(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetRoutemath(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetRoutemath() override;

protected:
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnDestroy();
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()

private:
    void DeletePages();
    bool m_bDeleting = false;
};
