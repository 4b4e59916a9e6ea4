// The pages of the host's options sheet. Each mirrors one or two blocks of the system parameter file
// (optionblocks.h): it reads them when it is constructed, shows and edits a copy, and GetLastData moves
// the edited values back into its copy, which the sheet's owner then writes. The pages write only where
// said: the language (block 10) at once when it changes, the palette (16) and element colours (15) after
// the palette is edited, and the jump page its dialog record 1221 on OK.
#pragma once

#include "colorlistbox.h"
#include "colormanage.h"
#include "lengthunit.h"
#include "optionblocks.h"
#include "outsetrecords.h"
#include "sharedui_api.h"
#include "unitedit.h"
#include "winport.h"

#include <vector>

#define IDD_PAGE_BASECFG 149
#define IDD_PAGE_DEFSIZE 150
#define IDD_PAGE_GRIDSET 151
#define IDD_PAGE_DISPLAY 1207
#define IDD_PAGE_COLORSET 1208
#define IDD_PAGE_JUMPLENGTH 1221
#define IDD_PAGE_COMMWATCH 1240

// "baseset.ini" of the language folder: the unit lists and the languages, keys in file order.
inline constexpr const char* BASESET_INI = "baseset.ini";
inline constexpr const char* BASESET_DIST_UNIT = "DIST UNIT";
inline constexpr const char* BASESET_SPEED_UNIT = "SPEED UNIT";
inline constexpr const char* BASESET_LANGUAGE = "LANGUAGE SET";

// One unit list of "baseset.ini": the names and their factors (mm, or mm/s, per unit), in file order.
struct CUnitList {
    CStringArray names;
    std::vector<double> factors;
};
SHAREDUI_API void ReadUnitList(const char* section, CUnitList& list);

class SHAREDUI_API CPageBaseCfg : public CPropertyPage {
    DECLARE_DYNCREATE(CPageBaseCfg)
public:
    CPageBaseCfg();
    BOOL OnInitDialog() override;
    void GetLastData();

    CComboBox m_comboSpeedUnit;  // 1014
    CComboBox m_comboLanguage;   // 1013
    CComboBox m_comboLengthUnit; // 1009
    int m_nAutoSave = 30;        // 1007
    int m_nLengthDecimals = 2;   // 1011
    float m_fLengthStep = 0.1f;  // 1010
    int m_nUndoDepth = 128;      // 1005
    int m_nLengthUnit = 0;       // index in the length unit list
    int m_nLanguage = 0;         // index in the language list
    int m_bCheck1204 = 0;
    int m_nSpeedUnit = 0;      // index in the speed unit list
    int m_nSpeedDecimals = 2;  // 1016
    float m_fSpeedStep = 0.1f; // 1015
    CUnitList m_lengthUnits;
    CUnitList m_speedUnits;
    tagLENGTHUNIT m_lengthUnit{}; // block 8
    tagLENGTHUNIT m_speedUnit{};  // block 33
    tagBASESET m_base{};          // block 10

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillUnitCombos();
    void Step(int edit, int& value, NMHDR* pNMHDR, int least, int most);
    afx_msg void OnDeltaposUndo(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposLengthDecimals(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposAutoSave(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposSpeedDecimals(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSelchangeLanguage();
    DECLARE_MESSAGE_MAP()
};

// A colour combo of the colour page; the background it draws on can be read back.
class SHAREDUI_API COptionColorCombo : public CCMBColorSlct {
    DECLARE_DYNAMIC(COptionColorCombo)
public:
    COLORREF GetBackColor() const { return m_crBack; }
};

inline constexpr int OPTION_ELEMENT_COMBOS = 13;
inline constexpr int IDC_COLOR_BACKGROUND = 1219;
inline constexpr int IDC_COLOR_EDIT_PALETTE = 1226;

class SHAREDUI_API CPageColorSet : public CPropertyPage {
    DECLARE_DYNCREATE(CPageColorSet)
public:
    CPageColorSet();
    BOOL OnInitDialog() override;
    void GetLastData();

    // In the member order: 1217, 1221, 1220, 1218, 1213, 1222, 1225, 1224, 1215, 1223, 1216, 1214, 1212.
    COptionColorCombo m_combo[OPTION_ELEMENT_COMBOS];
    CCMBBrushColor m_comboBackground; // 1219
    int m_nIndex[COLORSET_ENTRIES]{}; // palette index of each element colour
    tagOPTIONPALETTE m_palette{};     // block 16
    tagCOLORSET m_colors{};           // block 15

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void FillBackground();
    void ApplyBackground();
    afx_msg void OnSelchangeBackground();
    afx_msg void OnEditPalette();
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageDefSize : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageDefSize)
public:
    CPageDefSize();
    BOOL OnInitDialog() override;
    void GetLastData();

    CEditMetric m_edit[10]; // block 11 values 0 to 6, then block 12 values 0 to 2
    float m_fValue[10]{};
    tagDEFSIZE2 m_defSize2{}; // block 12
    tagDEFSIZE m_defSize{};   // block 11

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CPageDisplay : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageDisplay)
public:
    CPageDisplay();
    BOOL OnInitDialog() override;
    void GetLastData();

    CEditMetric m_editLength; // 1209
    int m_bSwitch[4]{};       // 1205 to 1208
    float m_fLength = DISPLAY_DEFAULT_KEY_MOVE;
    int m_nSnapDistance = DISPLAY_DEFAULT_SNAP_DISTANCE; // 1210
    int m_nRadio = 1;          // 1334
    tagDISPLAYSET m_display{}; // block 14

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDeltaposSnap(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class SHAREDUI_API CPageGridSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageGridSet)
public:
    CPageGridSet();
    BOOL OnInitDialog() override;
    void GetLastData();

    CEditMetric m_edit[6]; // 1020 down to 1015
    int m_bCheck1022 = 0;
    int m_bCheck1021 = 0;
    float m_fValue[6]{}; // block offsets 0 to 20, edits 1015 to 1020
    tagGRIDSET m_grid{}; // block 13

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CPageJumpLength : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageJumpLength)
public:
    CPageJumpLength();
    BOOL OnInitDialog() override;
    void OnOK() override;

    CEditMetric m_editLength1; // 1288
    CEditMetric m_editLength2; // 1289
    float m_fLength1 = 0;
    float m_fLength2 = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class SHAREDUI_API CPageCommWatchPara : public CPropertyPage {
    DECLARE_DYNCREATE(CPageCommWatchPara)
public:
    CPageCommWatchPara();
    CString m_strText1; // 1359
    CString m_strText2; // 1360
    int m_nChoice = 0;  // 1363

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
