// The path set sheet (sheetpathset.h).
#include "sheetpathset.h"
#include "winport/savefile.h"

#include "decimalword.h"
#include "dlgpathtmpllist.h"
#include "laserbasepath.h"
#include "lasercutpath.h"
#include "laserpageids.h"
#include "pagelaserbase.h"
#include "pathmanager.h"
#include "pathoptionpages.h"
#include "savereport.h"
#include "shareduibase.h"

#include <memory>

namespace {

// The pages of a design type, in order; empty for a type without pages.
std::vector<CPagePathBase*> MakePages(int type) {
    switch (type) {
    case DESIGN_PATH_LASER_CUT:
        return {new CPageLaserBase, new CPageCutPos, new CPageCutInsertDist, new CPageEntryStyle,
                new CPageExitStyle};
    case DESIGN_PATH_LASER_SWEEP:
        return {new CPageLaserSweepBase, new CPageSweepSet};
    case DESIGN_PATH_LASER_IMAGE:
        return {new CPageLaserImageBase, new CPageLaserIamge2BW};
    case DESIGN_PATH_LASER_DRILL_POINT:
        return {new CPageLaserDrillBase};
    case DESIGN_PATH_LASER_DRILL_LINE:
        return {new CPageLaserDrillBase, new CPageLinrDrillStyle};
    case DESIGN_PATH_LASER_DRILL_REGION:
        return {new CPageLaserDrillBase, new CPageRegionDrillStyle};
    case DESIGN_PATH_EDGE_EXTEND: // the rotary cut sheet
        return {new CPageRoateCut};
    default:
        return {};
    }
}

// A rotary cut: a laser cut path on the rotary side, as the rotary cut sheet makes it.
bool IsRotaryCut(CBasePath* path) {
    auto* cut = dynamic_cast<CLaserCutPath*>(path);
    if (!cut)
        return false;
    tagLASERCUTPARA block;
    cut->GetParaBlock(block);
    return block.nCutPos == ROTATE_CUT_SIDE;
}

} // namespace

IMPLEMENT_DYNAMIC(CSheetPathSet, CPropertySheet)

BEGIN_MESSAGE_MAP(CSheetPathSet, CPropertySheet)
ON_COMMAND(IDC_SHEETPATHSET_REPLACE, &CSheetPathSet::OnPathReplace)
ON_COMMAND(IDC_SHEETPATHSET_TEMPLATES, &CSheetPathSet::OnPathTmpl)
ON_MESSAGE(WM_GETLASERMODEINFO, &CSheetPathSet::OnWMGetLaserModeInfo)
END_MESSAGE_MAP()

CSheetPathSet::CSheetPathSet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(nIDCaption, pParentWnd, iSelectPage) {}

CSheetPathSet::CSheetPathSet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CSheetPathSet::~CSheetPathSet() {
    // The pages' windows go with the sheet's before the pages themselves.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i)
        delete m_arPages[i];
    m_arPages.RemoveAll();
    delete m_pTmplPath;
}

CString CSheetPathSet::DefaultsFileName() const {
    if (!m_pTmplPath)
        return CString();
    // The folder of the dialog-parameter file; a missing file is not made here, so that a kind without
    // saved defaults keeps its constructed ones instead of reading a block of zeros.
    CString file = m_pTmplPath->GetInitParaFileName();
    GetINIFileName(file);
    return file;
}

void CSheetPathSet::AddPathPage(CPagePathBase* page) {
    // The laser page lists the user's modes from the mode file, which its OK may write: never the
    // document's table, whose modes (those of a drawing opened) would replace the user's. A path's own mode
    // that is none of them is offered beside them when the path is loaded.
    if (auto* laser = dynamic_cast<CPageLaserBase*>(page)) {
        laser->m_pPathManager = m_pPathManager;
        laser->LoadUserModes();
    }
    AddPage(page);
    m_arPages.Add(page);
}

void CSheetPathSet::SetPathType(int type) {
    m_pTmplPath = CPathManager::CreateDesignPath(type);
    if (!m_pTmplPath)
        return;
    bool read = false;
    CFile file;
    if (file.Open(DefaultsFileName(), CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone)) {
        try {
            m_pTmplPath->ReadDesignToFile(file, PATH_SET_DESIGN_VERSION);
            read = true;
        } catch (CException* e) {
            // A damaged file: whatever the kind took from it stays, as its reader leaves it.
            e->Delete();
        }
        file.Close();
    }
    m_nPathType = type;
    for (CPagePathBase* page : MakePages(type)) {
        // The rotary cut page has no power of its own: the cut runs at the template's laser mode, which the
        // page names (or refuses without a power) before the sheet is confirmed.
        if (auto* rotary = dynamic_cast<CPageRoateCut*>(page))
            rotary->m_pRunPath = dynamic_cast<CLaserBasePath*>(m_pTmplPath);
        AddPathPage(page);
    }
    if (read && type != DESIGN_PATH_EDGE_EXTEND)
        LoadPathSet(m_pTmplPath, true);
}

bool CSheetPathSet::ExchangePages(BOOL save) {
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i)
        if (m_arPages[i]->GetSafeHwnd() && !m_arPages[i]->UpdateData(save))
            return false;
    return true;
}

void CSheetPathSet::LoadPathSet(CBasePath* path, bool defaults) {
    // The path edited here decides whether the cut position page keeps the rotary side: a rotary cut of
    // the drawing stays one whatever is shown or chosen from the templates; the defaults and the
    // templates are settings, whose side the page offers or settles, never the rotary one.
    const bool edited = !defaults && path != m_pTmplPath;
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i) {
        CPagePathBase* page = m_arPages[i];
        if (auto* pos = dynamic_cast<CPageCutPos*>(page); pos && edited)
            pos->m_bRotaryPath = IsRotaryCut(path);
        auto* laser = dynamic_cast<CPageLaserBase*>(page);
        if (laser && defaults)
            laser->SetDefaultsPara(path);
        else
            page->SetPathPara(path);
        if (auto* insert = dynamic_cast<CPageCutInsertDist*>(page); insert && edited)
            insert->KeepLoadedPrecision(path);
        if (page->IsKindOf(RUNTIME_CLASS(CPageLaserImageBase)) && m_dSweepDist > 0)
            static_cast<CPageLaserImageBase*>(page)->m_fLineSpace = (float)m_dSweepDist;
    }
    if (m_arPages.GetSize() > 0 && m_arPages[0]->IsKindOf(RUNTIME_CLASS(CPageLaserBase)))
        static_cast<CPageLaserBase*>(m_arPages[0])->m_strPathName = m_strPathName;
    ExchangePages(FALSE);
}

void CSheetPathSet::GetPathData(CBasePath* path) {
    ExchangePages(TRUE);
    if (m_arPages.GetSize() > 0 && m_arPages[0]->IsKindOf(RUNTIME_CLASS(CPageLaserBase)))
        m_strPathName = static_cast<CPageLaserBase*>(m_arPages[0])->m_strPathName;
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i)
        m_arPages[i]->GetPathPara(path);
    if (m_strPathName.IsEmpty()) {
        double speed = 0;
        if (auto* laser = dynamic_cast<CLaserBasePath*>(path))
            speed = DecimalValue(laser->GetLaserSpeed());
        m_strPathName.Format("%s%.2f", (LPCTSTR)path->GetPathName(), speed);
    }
}

void CSheetPathSet::SavePathSet() {
    if (!m_pTmplPath)
        return;
    ExchangePages(TRUE);
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i)
        m_arPages[i]->GetPathPara(m_pTmplPath);
    // The rotary cut's template is made from the laser cut defaults; its own values are kept in its
    // page's record. Written back, they would become the laser cut sheet's (a cut side no cut page shows).
    if (m_nPathType == DESIGN_PATH_EDGE_EXTEND)
        return;
    CSaveFile file;
    bool saved = file.Open(DefaultsFileName()) != FALSE;
    try {
        if (saved) {
            m_pTmplPath->SaveDesignToFile(file, PATH_SET_DESIGN_VERSION);
            file.Close(); // the old defaults stay until the new ones are whole
        }
    } catch (CException* e) {
        e->Delete();
        saved = false;
    }
    // The template keeps the pages' values either way: the paths are made from it.
    if (!saved)
        ReportSaveFailed(DefaultsFileName());
}

BOOL CSheetPathSet::OnInitDialog() {
    CPropertySheet::OnInitDialog();
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    CWnd* apply = GetDlgItem(ID_APPLY_NOW);
    if (!ok || !cancel || !apply)
        return TRUE;
    CRect okRect, cancelRect, applyRect;
    ok->GetWindowRect(okRect);
    ScreenToClient(okRect);
    cancel->GetWindowRect(cancelRect);
    ScreenToClient(cancelRect);
    apply->GetWindowRect(applyRect);
    ScreenToClient(applyRect);
    const int spacing = cancelRect.left - okRect.left;
    const UINT keep = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    ok->SetWindowPos(nullptr, okRect.left - spacing, okRect.top, 0, 0, keep);
    cancel->SetWindowPos(nullptr, cancelRect.left - spacing, cancelRect.top, 0, 0, keep);
    apply->SetWindowPos(nullptr, applyRect.left - spacing, applyRect.top, 0, 0, keep);

    CString text;
    apply->SetDlgCtrlID(IDC_SHEETPATHSET_REPLACE);
    text.LoadString(IDS_SHEETPATHSET_REPLACE);
    apply->SetWindowText(text);
    apply->EnableWindow(TRUE);
    text.LoadString(IDS_SHEETPATHSET_OK);
    ok->SetWindowText(text);

    text.LoadString(IDS_SHEETPATHSET_TEMPLATES);
    m_btnTemplates.Create(text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, applyRect, this, IDC_SHEETPATHSET_TEMPLATES);
    if (CFont* font = apply->GetFont())
        m_btnTemplates.SetFont(font);
    return TRUE;
}

bool CSheetPathSet::ApplyPages() {
    // A page that refuses its apply (it told the user why) stops the rest, as OK does.
    for (INT_PTR i = 0; i < m_arPages.GetSize(); ++i)
        if (m_arPages[i]->GetSafeHwnd() && !m_arPages[i]->OnApply())
            return false;
    return true;
}

void CSheetPathSet::OnPathReplace() {
    // A refused value keeps the sheet open: nothing is applied or replaced.
    if (!ExchangePages(TRUE))
        return;
    if (!ApplyPages())
        return;
    m_nReplace = 1;
    EndDialog(IDOK);
}

void CSheetPathSet::OnPathTmpl() {
    if (!m_pTmplPath || !ExchangePages(TRUE))
        return;
    // The template takes what the pages show, as OK would: a page's typed mode values are made its mode
    // first (or refused, and told).
    if (!ApplyPages())
        return;
    GetPathData(m_pTmplPath);
    CDlgPathTmplList dlg;
    dlg.m_strTmplName = m_strPathName;
    dlg.m_pTmplPath = m_pTmplPath;
    if (dlg.DoModal() == IDCANCEL)
        return;
    m_strPathName = dlg.m_strTmplName;
    LoadPathSet(m_pTmplPath);
}

LRESULT CSheetPathSet::OnWMGetLaserModeInfo(WPARAM wParam, LPARAM lParam) {
    auto* mode = reinterpret_cast<tagLASERMODEINFO*>(lParam);
    if (!mode)
        return 1;
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page->IsKindOf(RUNTIME_CLASS(CPageEntryStyle))) {
            auto* entry = static_cast<CPageEntryStyle*>(page);
            wParam ? entry->SetModeEntry(*mode) : entry->GetModeEntry(*mode);
        } else if (page->IsKindOf(RUNTIME_CLASS(CPageExitStyle))) {
            auto* exit = static_cast<CPageExitStyle*>(page);
            wParam ? exit->SetModeExit(*mode) : exit->GetModeExit(*mode);
        }
    }
    return 1;
}
