// The dialog that adds the selected element to a symbol library: the library folder (from the folders the
// user has named in "baseset.ini"), the library file in it, the position and whether the symbol there is
// replaced.
//
// Folder entries read "<name> [<folder>] "; the entry of the default symbol folder ("DEF SYMBOL" of the
// program's INI file) is chosen first. File entries read "<n>.<library title>", numbered from 1 in the
// order the file system lists the folder's "*.smb" files. The remembered path is the record's text: a
// folder without a library keeps it.
#pragma once

#include "flatcanvas_api.h"
#include "shapelibrary.h"
#include "tooldlgids.h"
#include "tooldlgpara.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Record 1450.
struct tagDLGSENDTOSYMBOLPARA {
    char szPath[flatcanvas::DLGPARA_TEXT_SIZE]; // full path of the library file, offset 0
    int32_t nPosition;                          // in the library, from 1, offset 128
    int32_t nMode;                              // 0 insert, 1 replace, offset 132
};
#pragma pack(pop)
static_assert(sizeof(tagDLGSENDTOSYMBOLPARA) == 136);
static_assert(offsetof(tagDLGSENDTOSYMBOLPARA, nPosition) == 128);
static_assert(offsetof(tagDLGSENDTOSYMBOLPARA, nMode) == 132);

inline constexpr int SYMBOL_POSITION_MIN = 1;
inline constexpr int SYMBOL_MODE_INSERT = 0;
inline constexpr int SYMBOL_MODE_REPLACE = 1;

class FLATCANVAS_API CDlgSendToSymbol : public CDialog {
    DECLARE_DYNAMIC(CDlgSendToSymbol)
public:
    explicit CDlgSendToSymbol(CWnd* pParent = nullptr);
    BOOL LoadDlgPara();
    void SaveDlgPara();
    WORD GetDlgParaSize() const { return sizeof(tagDLGSENDTOSYMBOLPARA); }

    CString m_strPath;
    int m_nPosition = 1;
    int m_nMode = SYMBOL_MODE_INSERT;

    // Replace: the symbol at the position when OK was pressed, which the command replaces or, where another
    // program has changed the library since, leaves alone. Insert: none.
    SymbolOnList m_chosen;

    CString m_strFolder;     // the chosen library folder
    CStringArray m_arrFiles; // full paths of the libraries listed in 1554

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnFolderChanged();
    afx_msg void OnFileChanged();
    afx_msg void OnRefresh();
    afx_msg void OnDeltaposSpinposition(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // Lists the folders and chooses `keep` (a folder path) when it is listed, none when it is not; with
    // `keep` empty, the default symbol folder.
    void FillFolders(const CString& keep = CString());
    void FillFiles();

    CComboBox m_cmbFolders;
    CComboBox m_cmbFiles;
};
