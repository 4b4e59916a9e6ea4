// The colour-to-path sheets: the colours of the selected elements in a check list at the left, each line
// either an assignment (a laser path of its own kind and settings for that colour) or a colour without
// one; the parameter pages of the path being defined at the right; Add, Change, Delete, Up and Down work
// on the assignments. The assignments and the ticked colours are kept from one run to the next in the
// colour template "laserclrfill.tpl" (folder of the dialog-parameter file).
//
// CSheetPartColorFill offers four laser kinds (cut, sweep, line drill, region drill) through a kind list
// and the standard parameter pages of each kind, plus the path template list. CSheetNewPartColorFill
// offers laser cut and laser sweep through the two all-in-one pages that its caller adds (cut first).
//
// The caller gives the colours (SetInitColorList), runs the sheet, and after OK writes the template
// (SaveTmplToFile) and reads m_arPaths (each path's colour is GetCalcTypeSlctColor), m_bAutoCombine and
// m_arSlctColors. The sheet deletes its paths when it is destroyed.
//
// Assignments whose colour is not among the given colours are neither listed nor handed to the caller;
// they are kept aside and written back to the template after the listed ones, so that a drawing without
// a colour does not destroy that colour's assignment.
//
// The list changes only by Add, Change and Delete. OK is refused, with a message that says what to do,
// while a page of the sheet shows values the user changed since the sheet last put values into it (the
// defaults, an assignment, a template) or kept them in an assignment: they would be lost without a word.
#pragma once

#include "basepath.h"
#include "colorfillids.h"
#include "colorlistbox.h"
#include "pagelaserbase.h"
#include "pathoptionpages.h"
#include "toolroute_api.h"
#include "winport.h"

#include <map>
#include <vector>

class CPathManager;
class CPageLaserNewCutAll;
class CPageLaserNewSweepAll;

inline constexpr const char* COLOR_TMPL_FILE_NAME = "laserclrfill.tpl";
inline constexpr int COLOR_TMPL_TEXT_BYTES = 128;

// The head of one assignment in the colour template; the path's design block follows it.
#pragma pack(push, 1)
struct tagCOLORTMPLITEM {
    char szText[COLOR_TMPL_TEXT_BYTES]; // zero-terminated item text, offset 0
    int32_t nDesignType;                // offset 128
    int32_t nColor;                     // palette index, offset 132
    int32_t nLayer;                     // offset 136
    int32_t nPriority;                  // offset 140
};
#pragma pack(pop)
static_assert(sizeof(tagCOLORTMPLITEM) == 144);
static_assert(offsetof(tagCOLORTMPLITEM, nDesignType) == 128 && offsetof(tagCOLORTMPLITEM, nPriority) == 140);

// What both sheets share: the colour list, the assignments and the template.
class TOOLROUTE_API CSheetColorFillBase : public CPropertySheet {
    DECLARE_DYNAMIC(CSheetColorFillBase)
public:
    // The sheet grows by this column at its left; the tab control and the page grow by the half.
    static constexpr int LEFT_COLUMN = 240;
    static constexpr int TAB_GROWTH = 120;
    static constexpr int COLUMN_MARGIN = 4;
    static constexpr int BUTTON_ROW_LEFT = 12;

    explicit CSheetColorFillBase(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CSheetColorFillBase(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CSheetColorFillBase() override;

    // Sorts the colour indices ascending in place and keeps them as the document colours.
    void SetInitColorList(CWordArray& colors);
    // Writes the template: the listed assignments, those kept aside, then the ticked colours. FALSE, the
    // old template kept as it was, when the file cannot be written whole.
    [[nodiscard]] BOOL SaveTmplToFile();
    static CString TmplFileName();
    // As the property sheet's; a page whose window this makes is noted as it first shows, as on a click
    // on its tab.
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);

    CWordArray m_arDocColors;                 // sorted
    CArray<CBasePath*, CBasePath*> m_arPaths; // owned; the listed assignments in list order
    CStringArray m_arItemText;                // parallel to m_arPaths
    CWordArray m_arSlctColors;                // ticked colours
    int m_bAutoCombine = 1;
    CColorHintCheckListBox m_listColor;
    CButton m_checkCombine;

protected:
    // The version argument of the design blocks in the template.
    virtual int TmplVersion() const = 0;
    // Adds an assignment for the colour from the pages; false when none was made.
    virtual bool AddNewPath(int color) = 0;
    // Shows the assignment of a list line in the pages.
    virtual void ShowAssignment(int line) = 0;

    // What the opening finds of the sheet once it is widened.
    struct SheetFrame {
        CRect tab, page, applyRect; // moved and widened (tab, page); Apply where it stood
        int step = 0;               // between the left edges of OK and Cancel
        CWnd* ok = nullptr;
        CWnd* cancel = nullptr;
        CWnd* apply = nullptr;
        CFont* font = nullptr; // Apply's
    };
    // The property sheet's own opening, then the sheet wider, the tab control and the active page moved
    // and wider.
    SheetFrame OpenWidened();
    // The colour list from top to one button height above the page's bottom, the combine box below.
    void CreateColorList(int top, const CRect& pageRect, int buttonHeight, CFont* font);
    void CreateButton(CButton& button, UINT textId, int id, const CRect& rect, CFont* font);
    // Loading the template, sorting, showing the list (the end of the opening).
    void ShowTemplate();

    void LoadTmplFromFile();
    void SortPathbyLayer();
    void ReshowColorList();
    void DeleteAllPaths();
    void DeleteAssignment(int index);
    // Appends the path and its text, sorts, shows and chooses the path's line (the first line of the
    // colour when the path is not shown).
    void AppendAssignment(CBasePath* path, const CString& name, int color);
    // The colour value of a palette index (0xFFFFFFFF for an index outside the palette).
    COLORREF ColorValue(int index) const;
    void ReadPalette();
    // The first document colour whose value is the line's item data; -1 when none (or no line).
    int ColorOfLine(int line);
    void SelectColorLine(int color);
    // Chooses the line of the assignment `path` wherever the list now shows it; FALSE when it shows none.
    BOOL SelectPathLine(const CBasePath* path);
    // The ticked lines' colours into m_arSlctColors.
    void CollectSlctColors();
    static CString CutAtFirstBlank(const CString& text);
    static int PathLayer(CBasePath* path) { return path->GetLayerID(); }

    // What each page showed when the sheet last put values into it or kept them in an assignment
    // (NoteShown), and whether the user has changed it since.
    struct PageNote {
        HWND window = nullptr; // the window the fields were read from; none: read when one is made
        CString fields;        // ShownFields of that window
        bool changed = false;  // changed since, found before the window went or showed its values again
    };
    // The pages now show what the sheet put into them or kept in an assignment: nothing on them is
    // the user's unkept work. Their fields are read now, or when a page's window is made.
    void NoteShown(const std::vector<CPropertyPage*>& pages);
    // Pages whose windows were made since they were noted are noted as they first show (what the page
    // held); nothing changed on them yet.
    void NoteNewWindows();
    // Keeps what the user changed on each noted window, before the sheet shows the pages' values again
    // (which may already hold what was typed) or destroys their windows.
    void CatchChanges();
    // After the sheet showed the pages' values again: their fields as they show now, what was changed
    // before still counted.
    void NoteFieldsAgain();
    // A page of the sheet holds values the user changed and no assignment keeps (a window never noted
    // counts as one: what it showed first is not known).
    bool PagesHoldUnkeptValues();
    std::vector<CPropertyPage*> SheetPages() const;

    afx_msg void OnTabChanged(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelChangeColorList();
    afx_msg void OnBttnAdd();
    afx_msg void OnBttnChange();
    afx_msg void OnBttnDel();
    afx_msg void OnBttnUp();
    afx_msg void OnBttnDown();
    afx_msg void OnCheckAutoCombineSlct();
    afx_msg void OnOK() override;
    DECLARE_MESSAGE_MAP()

    CArray<CBasePath*, CBasePath*> m_arKeptPaths; // owned; assignments of colours not in the document
    CStringArray m_arKeptText;
    std::vector<COLORREF> m_palette; // block 17 as last read
    CButton m_bttnChange, m_bttnDel, m_bttnUp, m_bttnDown;
    std::map<const CPropertyPage*, PageNote> m_notes;
};

class TOOLROUTE_API CSheetPartColorFill : public CSheetColorFillBase {
    DECLARE_DYNAMIC(CSheetPartColorFill)
public:
    using CSheetColorFillBase::CSheetColorFillBase;
    ~CSheetPartColorFill() override;

    BOOL OnInitDialog() override;
    // Switch the page set to a kind (0 cut, 1 sweep, 2 line drill, 3 region drill).
    void AddcutPages() { SwitchPages(0); }
    void AddSweepPages() { SwitchPages(1); }
    void AddLineDrillPages() { SwitchPages(2); }
    void AddRegionDrillPages() { SwitchPages(3); }

    // Pages into a path (the base page's mode list then becomes the manager's mode table) and back.
    void GetLaserCutData(CBasePath* path) { GetKindData(0, path); }
    void GetLaserSweepData(CBasePath* path) { GetKindData(1, path); }
    void GetLaserDrillLineData(CBasePath* path) { GetKindData(2, path); }
    void GetLaserDrillRegionData(CBasePath* path) { GetKindData(3, path); }
    void SetLaserCutData(CBasePath* path) { SetKindData(0, path); }
    void SetLaserSweepData(CBasePath* path) { SetKindData(1, path); }
    void SetLaserDrillLineData(CBasePath* path) { SetKindData(2, path); }
    void SetLaserDrillRegionData(CBasePath* path) { SetKindData(3, path); }
    void LoadDefaultPageParas();

    // The design type of a kind (-1 for none) and the kind of a design type (-1 for none).
    static int KindDesignType(int kind);
    static int DesignTypeKind(int type);

    CPathManager* m_pPathManager = nullptr; // not owned; set before the sheet runs
    int m_nPathType = -1;                    // current kind
    CComboBox m_comboPathType;
    CButton m_bttnTmpl;
    CPageLaserBase m_pageLaserBase;
    CPageLaserSweepBase m_pageSweepBase;
    CPageCutPos m_pageCutPos;
    CPageCutInsertDist m_pageCutInsertDist;
    CPageEntryStyle m_pageEntryStyle;
    CPageExitStyle m_pageExitStyle;
    CPageSweepSet m_pageSweepSet;
    CPageLaserDrillBase m_pageDrillBase;
    CPageLinrDrillStyle m_pageLineDrill;
    CPageRegionDrillStyle m_pageRegionDrill;

protected:
    int TmplVersion() const override { return 100; }
    bool AddNewPath(int color) override;
    void ShowAssignment(int line) override;
    void SwitchPages(int kind);
    // The kind's pages, base page first; empty for no kind.
    std::vector<CPagePathBase*> KindPages(int kind);
    void GetKindData(int kind, CBasePath* path);
    // The path into the kind's pages; its base page chooses the path's own mode, or for the kind's
    // defaults (defaults set) the user's mode of the name they hold, and shows it.
    void SetKindData(int kind, CBasePath* path, bool defaults = false);
    // A new path of the selected kind filled from the pages, and its name; null without a kind.
    CBasePath* PathFromPages(CString& name);
    // Every page that has a window reads its controls (save TRUE) or shows its values.
    void ExchangePages(BOOL save);
    void SetBaseName(const CString& name);

    afx_msg void OnSelchangePathType();
    afx_msg void OnBttnTmpl();
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CSheetNewPartColorFill : public CSheetColorFillBase {
    DECLARE_DYNAMIC(CSheetNewPartColorFill)
public:
    using CSheetColorFillBase::CSheetColorFillBase;
    ~CSheetNewPartColorFill() override;

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    int TmplVersion() const override { return 101; }
    bool AddNewPath(int color) override;
    void ShowAssignment(int line) override;
    CPageLaserNewCutAll* CutPage() const;
    CPageLaserNewSweepAll* SweepPage() const;

    CButton m_bttnAdd;

    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()
};
