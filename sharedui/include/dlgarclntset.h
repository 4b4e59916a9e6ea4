// The arc speed limit dialog and the automatic tool change dialog.
//
// CDlgArcLntSet edits up to five arc speed levels of a USB speed record: level i allows speed i on arcs
// up to radius i. A level is in use when its check is set; a level can be in use only when the level
// before it is, and its edits and spins are enabled exactly when it is in use. Stepping a value keeps
// level 1's values at least 1 and every later level's values at least those of the level before.
// GetData writes the levels in use and 0 for the others, and copies each level's radius and speed, cut
// to 16 bits, into its acceleration level of the record.
//
// CDlgAutoToolChange holds the automatic tool change of router output: a switch and three lengths in
// millimetres, shown in the user's unit; the lengths are enabled by the switch.
#pragma once

#include "devicepara.h"
#include "sharedui_api.h"
#include "unitedit.h"

#define IDD_ARC_LNT_SET 1239
#define IDD_ARC_LNT_SET_ALT 29026
#define IDD_AUTO_TOOL_CHANGE 1243

#define IDC_TOOL_CHANGE_LENGTH1 1376
#define IDC_TOOL_CHANGE_LENGTH2 1377
#define IDC_TOOL_CHANGE_LENGTH3 1378
#define IDC_TOOL_CHANGE_USE 1379

struct ArcLevelIds {
    int check, radiusEdit, radiusSpin, speedEdit, speedSpin;
};
inline constexpr ArcLevelIds ARC_LEVEL_IDS[SPEED_ACC_LEVELS] = {{1352, 1353, 1356, 1354, 1357},
                                                                {1355, 1358, 1359, 1360, 1361},
                                                                {1362, 1363, 1364, 1365, 1366},
                                                                {1367, 1368, 1369, 1370, 1371},
                                                                {1372, 1373, 1374, 1375, 1376}};

class SHAREDUI_API CDlgArcLntSet : public CDialog {
    DECLARE_DYNAMIC(CDlgArcLntSet)
public:
    explicit CDlgArcLntSet(CWnd* pParent = nullptr);
    CDlgArcLntSet(UINT nIDTemplate, CWnd* pParent);
    BOOL OnInitDialog() override;
    void SetData(tagSPEEDPARA& speed);
    void GetData(tagSPEEDPARA& speed);

    int m_bLevel[SPEED_ACC_LEVELS] = {1, 0, 0, 0, 0};
    int m_nRadius[SPEED_ACC_LEVELS] = {};
    int m_nSpeed[SPEED_ACC_LEVELS] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Clears every level whose previous level is clear and enables the levels' edits and spins.
    void ApplyLevelRule();
    afx_msg void OnLevelCheck();
    afx_msg void OnDeltaposLevelSpin(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The same dialog on the template of the speed type 1 page.
class SHAREDUI_API CDlgArcLntSetAlt : public CDlgArcLntSet {
    DECLARE_DYNAMIC(CDlgArcLntSetAlt)
public:
    explicit CDlgArcLntSetAlt(CWnd* pParent = nullptr);
};

class SHAREDUI_API CDlgAutoToolChange : public CDlgUnit {
    DECLARE_DYNAMIC(CDlgAutoToolChange)
public:
    explicit CDlgAutoToolChange(CWnd* pParent = nullptr);
    BOOL OnInitDialog() override;

    float m_fLength1 = 0; // mm, edit IDC_TOOL_CHANGE_LENGTH1
    float m_fLength2 = 0; // mm, edit IDC_TOOL_CHANGE_LENGTH2
    float m_fLength3 = 0; // mm, edit IDC_TOOL_CHANGE_LENGTH3
    int m_bUse = 0;       // check IDC_TOOL_CHANGE_USE
    CEditMetric m_editLength[3];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void EnableLengths();
    afx_msg void OnUseClicked();
    DECLARE_MESSAGE_MAP()
};
