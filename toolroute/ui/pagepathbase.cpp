// The base of the path parameter pages (pagepathbase.h).
#include "pagepathbase.h"

IMPLEMENT_DYNCREATE(CPagePathBase, CPropertyPage)

BEGIN_MESSAGE_MAP(CPagePathBase, CPageUnitSet)
END_MESSAGE_MAP()

CPagePathBase::CPagePathBase() : CPageUnitSet(IDD_PAGE_PATHBASE) {}

CPagePathBase::CPagePathBase(UINT nIDTemplate) : CPageUnitSet(nIDTemplate) {}

void CPagePathBase::DoDataExchange(CDataExchange* pDX) {
    CPageUnitSet::DoDataExchange(pDX);
}

void CPagePathBase::GetPathPara(CBasePath*) {}

void CPagePathBase::SetPathPara(CBasePath*) {}

void CPagePathBase::EnableItem(int id, BOOL enable) {
    if (!GetSafeHwnd())
        return;
    if (CWnd* item = GetDlgItem(id))
        item->EnableWindow(enable);
}
