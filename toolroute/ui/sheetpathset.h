// The path set sheet: the parameter pages of one path kind put together around a template path of that
// kind. The laser path kinds edit their parameters in it (EditPara), and the design view runs it to choose
// the defaults of new paths.
//
// Pages per design type: 1 laser cut: laser page, cut position, closing overlap, lead-in, lead-out; 2 laser
// sweep: sweep laser page, sweep spacing; 3 laser image: image laser page, image conversion; 5 point drill:
// drill laser page; 6 line drill and 7 region drill: drill laser page and their drill style page; 8 rotary
// cut: the rotary cut page alone (its template is a laser cut path). Any other type has no pages.
//
// The template path reads the kind's defaults file (the defaults file name of the kind, in the folder of
// the dialog-parameter file) when the type is chosen; SavePathSet writes the pages into the template and
// the template into that file. A defaults file that does not exist is not made: the template and the pages
// keep their constructed defaults until the first SavePathSet. The rotary cut reads the laser cut defaults
// (its laser mode is theirs: its page names that power, or refuses the sheet without one) and never
// writes them: its page keeps its own values in its record.
//
// Buttons: OK, Cancel, Replace (in place of Apply: ends like OK and sets the replace flag) and the
// templates button (the path template list of the kind, loaded into the pages on its OK).
#pragma once

#include "basepath.h"
#include "sheetpathsetids.h"
#include "toolroute_api.h"
#include "winport.h"

class CPathManager;
class CPagePathBase;

// The version of the design block in the defaults files.
inline constexpr int PATH_SET_DESIGN_VERSION = 100;

class TOOLROUTE_API CSheetPathSet : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetPathSet)
public:
    explicit CSheetPathSet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetPathSet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetPathSet() override;

    CButton m_btnTemplates;            // 12323
    CBasePath* m_pTmplPath = nullptr;  // owned; null before SetPathType and for unknown types
    CString m_strPathName;             // shown in the first page's name field, handed back to the caller
    CPathManager* m_pPathManager = nullptr; // not owned; set before SetPathType
    CArray<CPagePathBase*, CPagePathBase*> m_arPages; // owned, in the order added
    double m_dSweepDist = 0;           // mm; given to the image page when above 0
    int m_nReplace = 0;                // 1 after the Replace button
    int m_nPathType = -1;              // the design type SetPathType was given

    // Makes the template path of the type, reads its defaults and adds the type's pages. Called once.
    void SetPathType(int type);
    void SetImageSweepDist(double dist) { m_dSweepDist = dist; }
    // The path's values and the sheet's path name into the pages; an open page shows them at once. The
    // laser page chooses the path's own mode; for the kind's defaults (defaults set) the user's mode of the
    // name they hold. A path being edited (neither the defaults nor the template) that is a rotary cut
    // keeps its rotary side through the cut position page; any other side no page offers is settled.
    void LoadPathSet(CBasePath* path, bool defaults = false);
    // The pages' values into the path; the path name from the first page, else the kind's name and speed.
    void GetPathData(CBasePath* path);
    // The pages into the template path and the template into its defaults file; a save that fails leaves
    // the file as it was and is shown to the user.
    void SavePathSet();

    BOOL OnInitDialog() override;
    afx_msg LRESULT OnWMGetLaserModeInfo(WPARAM wParam, LPARAM lParam);

protected:
    // The defaults file of the template path (full name); empty without a template.
    CString DefaultsFileName() const;
    // Every page that has a window reads its controls (save TRUE) or shows its values (FALSE); false when
    // a page refused what was typed (its message was shown), the pages after it untouched.
    bool ExchangePages(BOOL save);
    // Every page that has a window applies (the laser page makes what was typed its mode, as OK does);
    // false when one refused (its message was shown).
    bool ApplyPages();
    void AddPathPage(CPagePathBase* page);
    afx_msg void OnPathReplace();
    afx_msg void OnPathTmpl();
    DECLARE_MESSAGE_MAP()
};
