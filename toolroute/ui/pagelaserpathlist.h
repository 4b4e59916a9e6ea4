// The path list: every path of the document under an item of the element it was made from, kept current
// by the messages of the path manager the page is registered with. The page holds no paths: the items
// point to the manager's. Deleting paths and editing a path's parameters are asked of the active design
// view.
#pragma once

#include "basepath.h"
#include "pathsetids.h"
#include "pathtemplates.h"
#include "toolroute_api.h"
#include "winport.h"

#include <unordered_map>

class CPathManager;

class TOOLROUTE_API CPageLaserPathList : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLaserPathList)
public:
    CPageLaserPathList();
    ~CPageLaserPathList() override;

    void SetRelPathmanager(CPathManager* manager) { m_pPathManager = manager; }

    HTREEITEM m_hRoot = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnWMPathAddNew(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMPathDelete(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnWMAllPathDelete(WPARAM wParam, LPARAM lParam);
    afx_msg void OnPathListDelete();
    afx_msg void OnPathListChange();
    DECLARE_MESSAGE_MAP()

    CTreeCtrl m_treeList;
    CImageList m_imageList;
    CMenu m_menu;
    CPathManager* m_pPathManager = nullptr;

private:
    void InsertRoot();
    // The item of each element that has paths, so that a new path finds its element at once.
    std::unordered_map<int, HTREEITEM> m_elementItems;
};
