// The router path dialogs: 2.5D cut, router cut, router sweep and the three router drills. Built like the
// laser path dialogs: one parameter record per kind, stored byte for byte as the kind's defaults in the
// dialog-parameter file and as the payload of each named configuration; the speed on the dialog, the
// further values on the pages of the sheet that More opens. Every record holds the tool record of the
// tool library and the tool page's depth values; after the sheet's OK the tool record becomes the
// library's active tool. LoadInitPara copies a path into the dialog, SetLastPara the dialog into it.
//
// All integers are int32, all reals float32, little-endian.
#pragma once

#include "dlgbaseroutemath.h"
#include "dlglaserpath.h"
#include "routerdlgids.h"
#include "toolpara.h"

#include <cstddef>
#include <cstdint>

class CMachine25CutPath;
class CMachineCutPath;
class CMachineSweepPath;
class CMachineDrillPointPath;
class CMachineDrillLinePath;
class CMachineDrillRegionPath;

#pragma pack(push, 1)
// The tool page's values, in the order every router record keeps them (the last fields of each record).
struct tagDLGTOOLDEPTH {
    float fCutDepth;     // offset 0: mm
    float fSecondLength; // offset 4: mm
    int32_t bLayered;    // offset 8: cut in passes
    float fPassDepth;    // offset 12: mm
    int32_t nOrder;      // offset 16: order choice
};

struct tagDLGMACHINE25CUTPARA {
    float fPrecision;      // offset 0: mm, from the digits
    float fSpeed;          // offset 4: advance speed, mm/s
    int32_t nCutPos;       // offset 8
    int32_t nDigits;       // offset 12: precision digits
    int32_t nPriority;     // offset 16
    tagTOOLPARA tool;      // offset 20
    tagDLGTOOLDEPTH depth; // offset 132
};

struct tagDLGMACHINECUTPARA {
    int32_t bOffset;       // offset 0
    float fExitAngle;      // offset 4: degrees
    float fExitLength;     // offset 8: mm
    float fOffsetDist;     // offset 12: mm
    float fPrecision;      // offset 16: mm, from the digits
    float fSpeed;          // offset 20: advance speed, mm/s
    float fEntryAngle;     // offset 24: degrees
    float fEntryLength;    // offset 28: mm
    int32_t nExitStyle;    // offset 32
    int32_t nCutSide;      // offset 36
    int32_t nEntryStyle;   // offset 40
    int32_t nDigits;       // offset 44: precision digits
    int32_t nPriority;     // offset 48
    tagTOOLPARA tool;      // offset 52
    float fCloseOverlap;   // offset 164: mm, signed
    int32_t nCornerMode;   // offset 168
    float fCornerValue;    // offset 172
    tagDLGTOOLDEPTH depth; // offset 176
};

struct tagDLGMACHINESWEEPPARA {
    int32_t bSweepFlag;    // offset 0
    float fAngle;          // offset 4: degrees
    float fLineSpace;      // offset 8: mm
    float fSpeed;          // offset 12: mm/s
    int32_t nDirection;    // offset 16: sweep direction choice
    int32_t nPriority;     // offset 20
    tagTOOLPARA tool;      // offset 24
    tagDLGTOOLDEPTH depth; // offset 136
};

// The point drill's record; the line and region drill records add the laser drills' own parts
// (tagDLGLINEDRILLOWN, tagDLGREGIONDRILLOWN) behind it.
struct tagDLGMACHINEDRILLPARA {
    float fSpeed;          // offset 0: mm/s
    float fHoleDiameter;   // offset 4: mm
    int32_t nPriority;     // offset 8
    tagTOOLPARA tool;      // offset 12
    tagDLGTOOLDEPTH depth; // offset 124
};
#pragma pack(pop)
static_assert(sizeof(tagDLGTOOLDEPTH) == 20 && offsetof(tagDLGTOOLDEPTH, nOrder) == 16);
static_assert(sizeof(tagDLGMACHINE25CUTPARA) == 152);
static_assert(offsetof(tagDLGMACHINE25CUTPARA, tool) == 20 && offsetof(tagDLGMACHINE25CUTPARA, depth) == 132);
static_assert(sizeof(tagDLGMACHINECUTPARA) == 196);
static_assert(offsetof(tagDLGMACHINECUTPARA, tool) == 52 &&
              offsetof(tagDLGMACHINECUTPARA, fCloseOverlap) == 164);
static_assert(offsetof(tagDLGMACHINECUTPARA, depth) == 176);
static_assert(sizeof(tagDLGMACHINESWEEPPARA) == 156);
static_assert(offsetof(tagDLGMACHINESWEEPPARA, tool) == 24 && offsetof(tagDLGMACHINESWEEPPARA, depth) == 136);
static_assert(sizeof(tagDLGMACHINEDRILLPARA) == 144);
static_assert(offsetof(tagDLGMACHINEDRILLPARA, tool) == 12 && offsetof(tagDLGMACHINEDRILLPARA, depth) == 124);

// Slot sizes in the dialog-parameter file (and record lengths of the record files).
inline constexpr WORD DLG_MACHINE25CUT_SIZE = 156;
inline constexpr WORD DLG_MACHINECUT_SIZE = 196;
inline constexpr WORD DLG_MACHINESWEEP_SIZE = 156;
inline constexpr WORD DLG_MACHINEPOINTDRILL_SIZE = 144;
inline constexpr WORD DLG_MACHINELINEDRILL_SIZE = 152;
inline constexpr WORD DLG_MACHINEREGIONDRILL_SIZE = 160;

class TOOLROUTE_API CDlgMachine25CutPath : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgMachine25CutPath)
public:
    explicit CDlgMachine25CutPath(CWnd* pParent = nullptr);
    tagDLGMACHINE25CUTPARA m_Para{};

    void LoadInitPara(CMachine25CutPath* path);
    void SetLastPara(CMachine25CutPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;

protected:
    // m_Para.fPrecision is the step LoadInitPara took from a path: More's slider starts from it
    // (ShownPrecision) and keeps it unless the user moves the slider (a step it cannot show stays as stored).
    bool m_bPrecisionLoaded = false;

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CDlgMachineCut : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgMachineCut)
public:
    explicit CDlgMachineCut(CWnd* pParent = nullptr);
    tagDLGMACHINECUTPARA m_Para{};

    void LoadInitPara(CMachineCutPath* path);
    void SetLastPara(CMachineCutPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;

protected:
    // m_Para.fPrecision is the step LoadInitPara took from a path: More's slider starts from it
    // (ShownPrecision) and keeps it unless the user moves the slider (a step it cannot show stays as stored).
    bool m_bPrecisionLoaded = false;

    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CDlgMachineSweep : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgMachineSweep)
public:
    explicit CDlgMachineSweep(CWnd* pParent = nullptr);
    tagDLGMACHINESWEEPPARA m_Para{};

    // Also clears the path's sweep angle, as the dialog's.
    void LoadInitPara(CMachineSweepPath* path);
    void SetLastPara(CMachineSweepPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class CPageToolSlct;

class TOOLROUTE_API CDlgMachinePointDrill : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgMachinePointDrill)
public:
    explicit CDlgMachinePointDrill(CWnd* pParent = nullptr);
    tagDLGMACHINEDRILLPARA m_Para{};
    CEditMetric m_editHole;

    void LoadInitPara(CMachineDrillPointPath* path);
    void SetLastPara(CMachineDrillPointPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    virtual CString GetCfgFileName();
    BOOL OnInitDialog() override;

protected:
    // For the derived kinds: their defaults and record-file name, then the stored point drill record, so
    // that a kind whose own record was never stored starts from the point drill's.
    CDlgMachinePointDrill(UINT nIDTemplate, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    // At OK: a hole diameter typed anew that the dialog's tool would cut with more points than one hole's
    // pattern is held in (the count a drawing keeps, the machine's memory) is refused, naming the count; a
    // hole left as loaded is the path's to name (CMachineDrillPointPath::HolePatternMissing), as at output.
    void DDV_HolePattern(CDataExchange* pDX);
    // More: the kind's sheet (its own page, if any, then the tool page); the fields go back after OK.
    virtual void RunMore();
    // The sheet with the kind's page in front of the tool page; TRUE after OK (the tool taken).
    BOOL RunToolSheet(CPropertyPage* own);
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CDlgMachineLineDrill : public CDlgMachinePointDrill {
    DECLARE_DYNAMIC(CDlgMachineLineDrill)
public:
    explicit CDlgMachineLineDrill(CWnd* pParent = nullptr);
    tagDLGLINEDRILLOWN m_Line{};

    void LoadInitPara(CMachineDrillLinePath* path);
    void SetLastPara(CMachineDrillLinePath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    CString GetCfgFileName() override;

protected:
    void RunMore() override;
};

class TOOLROUTE_API CDlgMachineRegionDrill : public CDlgMachinePointDrill {
    DECLARE_DYNAMIC(CDlgMachineRegionDrill)
public:
    explicit CDlgMachineRegionDrill(CWnd* pParent = nullptr);
    tagDLGREGIONDRILLOWN m_Region{};

    void LoadInitPara(CMachineDrillRegionPath* path);
    void SetLastPara(CMachineDrillRegionPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    CString GetCfgFileName() override;

protected:
    void RunMore() override;
};
