// The path set tree: named template paths (laser cut and laser sweep) sorted into groups under one root,
// kept in a path set file (*.pds) and applied by the design view to the selected elements. The last file
// used is loaded again when the page opens.
//
// Path set file, little-endian: a 128-byte magic field (the magic text, zero bytes up to 128), the int32
// version 100, the root's record, then the records of the root's children in tree pre-order (a group's
// children follow its record, one level below it), each template record followed at once by its path's
// design block (SaveDesignToFile / ReadDesignToFile with the file's version).
#pragma once

#include "basepath.h"
#include "devicebars.h"
#include "pathsetids.h"
#include "pathtemplates.h"
#include "toolroute_api.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr const char* PATHSET_MAGIC = "PATHDESIGNSETQWN760815";
inline constexpr int PATHSET_MAGIC_BYTES = 128;
inline constexpr int32_t PATHSET_VERSION = 100;
inline constexpr int PATHSET_NAME_BYTES = 32; // 31 bytes of text and the terminating zero
inline constexpr const char* PATHSET_INI_FILE = "baseset.ini";
inline constexpr const char* PATHSET_INI_SECTION = "LASER PREVSET";
inline constexpr const char* PATHSET_INI_KEY = "PATH";

enum PathSetItemKind : int32_t { PATHSET_ITEM_ROOT = 0, PATHSET_ITEM_GROUP = 1, PATHSET_ITEM_TEMPLATE = 2 };

#pragma pack(push, 1)
struct tagPATHSETITEM {
    int32_t nKind;                   // PathSetItemKind, offset 0
    int32_t nLevel;                  // 0 the root, 1 its children, 2 a group's templates, offset 4
    char szName[PATHSET_NAME_BYTES]; // the item text, zero-terminated and zero-filled, offset 8
    int32_t nDesignType;             // template: 1 laser cut, 2 laser sweep; else 0, offset 40
};
#pragma pack(pop)
static_assert(sizeof(tagPATHSETITEM) == 44);
static_assert(offsetof(tagPATHSETITEM, nLevel) == 4 && offsetof(tagPATHSETITEM, szName) == 8 &&
              offsetof(tagPATHSETITEM, nDesignType) == 40);

// Asks the user for a new template of a design type (1 laser cut, 2 laser sweep) in that kind's path
// dialog. On confirmation: a new path of the kind (source element 0, the dialog's priority and values)
// and name := the dialog's path name; null when the user cancelled.
using PathTemplateDialog = CBasePath* (*)(int designType, CString& name);
// The dialog the add-template commands run; null puts back the default, RunPathTemplateDialog.
TOOLROUTE_API void SetPathTemplateDialog(PathTemplateDialog dialog);
// The default: the kind's path dialog (laser cut or laser sweep), the name shown in its configuration box.
TOOLROUTE_API CBasePath* RunPathTemplateDialog(int designType, CString& name);

class CPathManager;

class TOOLROUTE_API CPageLaserPathSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageLaserPathSet)
public:
    CPageLaserPathSet();
    ~CPageLaserPathSet() override;

    // The manager whose laser modes a template's parameter editing uses.
    void SetRelPathmanager(CPathManager* manager) { m_pPathManager = manager; }

    // TRUE when the file was written whole; on FALSE the old file is as it was.
    [[nodiscard]] BOOL SavePathSetToFile(CString& fileName);
    // TRUE when the file was read; a file that cannot be opened, has another magic or version, or holds a
    // record of a kind or design type this version does not know leaves the tree as it was (FALSE).
    BOOL LoadPathSetFromFile(CString& fileName);
    // Writes the records (and design blocks) of parent's children, at level, and below them their own.
    void SaveSonItem(HTREEITEM parent, CFile& file, int level, int version);
    // Deletes every template path of the tree; the items stay, holding none.
    void RemoveAllPathSet();

    HTREEITEM m_hRoot = nullptr;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnDestroy();
    afx_msg void OnPathManAddNewGroup();
    afx_msg void OnPathManDelete();
    afx_msg void OnPathManChangeName();
    afx_msg void OnPathManApply();
    afx_msg void OnPathPartFill();
    afx_msg void OnPathColorApply();
    afx_msg void OnPathManCreateNew();
    afx_msg void OnPathLoadOld();
    afx_msg void OnPathSaveCurr();
    afx_msg void OnPathManAddCut();
    afx_msg void OnPathManAddSweep();
    afx_msg void OnPathChangeAttr();
    afx_msg LRESULT OnGetRoutemathDesign(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CTreeCtrlEdit m_treePath;
    CImageList m_imageList;
    CMenu m_menu;
    CPathManager* m_pPathManager = nullptr;

private:
    void AddTemplate(int designType);
    // Deletes the template paths of the item and of every item below it, leaving the items.
    void DeletePathsBelow(HTREEITEM item);
    // Deletes every path and item, then inserts a root of that text.
    void ResetTree(LPCTSTR rootText);
    // Records the file as the last one used in the settings.
    static void RememberFile(const CString& fileName);
};
