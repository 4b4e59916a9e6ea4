// The laser path dialogs: laser cut, image sweep, sweep and the three drill kinds. Each keeps one
// parameter record, stored byte for byte as the kind's defaults in the dialog-parameter file and as the
// payload of each named configuration; the speed is on the dialog, the further values on the pages of
// the sheet that More opens. LoadInitPara copies a path into the dialog, SetLastPara the dialog into it.
//
// All integers are int32, all reals float32, little-endian. A record's slot (GetDlgParaSize) may be longer
// than its payload; the rest of the slot is left as it is.
#pragma once

#include "dlgbaseroutemath.h"
#include "laserbasepath.h"

#include <cstddef>
#include <cstdint>

class CLaserCutPath;
class CLaserImagePath;
class CLaserSweepPath;
class CLaserDrillPointPath;
class CLaserDrillLinePath;
class CLaserDrillRegionPath;

#pragma pack(push, 1)
struct tagDLGLASERCUTPARA {
    int32_t bOffset;          // offset 0
    float fExitAngle;         // offset 4: degrees
    float fExitLength;        // offset 8: mm
    float fOffsetDist;        // offset 12: mm
    float fPrecision;         // offset 16: mm, from the digits
    int32_t nPower;           // offset 20: percent
    float fSpeed;             // offset 24: mm/s
    float fEntryAngle;        // offset 28: degrees
    float fEntryLength;       // offset 32: mm
    int32_t nExitStyle;       // offset 36
    int32_t nCutSide;         // offset 40
    int32_t nEntryStyle;      // offset 44
    int32_t nDigits;          // offset 48: precision digits
    int32_t nPriority;        // offset 52
    tagLASERPOWERCURVE curve; // offset 56
    int32_t bConstant;        // offset 184: constant power
    float fCloseOverlap;      // offset 188: mm, signed
    float fMinPower;          // offset 192: percent
    int32_t nCornerMode;      // offset 196
    float fCornerValue;       // offset 200
};

struct tagDLGLASERIMAGEPARA {
    float fLineSpace;         // offset 0: mm
    float fMaxPower;          // offset 4: percent (the path keeps a whole number)
    float fTime2;             // offset 8: compensation time 2
    float fSpeed;             // offset 12: mm/s
    float fAccLength;         // offset 16: not shown
    float fTime1;             // offset 20: compensation time 1
    int32_t nPriority;        // offset 24
    int32_t nImageMode;       // offset 28
    int32_t nOptionC;         // offset 32: not shown
    int32_t nLevel;           // offset 36: image level
    int32_t bSmooth;          // offset 40: image smoothing
    int32_t nOptionD;         // offset 44: not shown
    int32_t nOptionE;         // offset 48: not shown
    tagLASERPOWERCURVE curve; // offset 52
    int32_t bDepthOn;         // offset 180
    float fDepth;             // offset 184: mm
    float fFirstPower;        // offset 188: percent
    float fMinPower;          // offset 192: percent
    int32_t bBorder;          // offset 196
    float fBorderWidth;       // offset 200
    int32_t nBorderChoice;    // offset 204
    float fCompLength;        // offset 208: mm
};

struct tagDLGLASERSWEEPPARA {
    int32_t bSweepFlag;       // offset 0
    int32_t nZero;            // offset 4: always 0
    float fLineSpace;         // offset 8: mm
    int32_t nMaxPower;        // offset 12: percent
    float fTime2;             // offset 16: compensation time 2
    float fSpeed;             // offset 20: mm/s
    int32_t nDirection;       // offset 24: sweep direction choice
    float fAccLength;         // offset 28: not shown
    float fTime1;             // offset 32: compensation time 1
    int32_t nPriority;        // offset 36
    int32_t bDepthOn;         // offset 40
    float fDepth;             // offset 44: mm
    tagLASERPOWERCURVE curve; // offset 48
    float fFirstPower;        // offset 176: percent, 0 to 100 when read
    float fMinPower;          // offset 180: percent, 0 to 100 when read
    float fCompLength;        // offset 184: mm
};

struct tagDLGPOINTDRILLPARA {
    int32_t nPower;           // offset 0: percent
    float fSpeed;             // offset 4: mm/s
    float fHoleDiameter;      // offset 8: mm
    int32_t nPriority;        // offset 12
    tagLASERPOWERCURVE curve; // offset 16
    int32_t bConstant;        // offset 144
    int32_t nMinPower;        // offset 148: percent (the path keeps a real)
};

// What the line and region drill records add behind the point drill's part.
struct tagDLGLINEDRILLOWN {
    int32_t bLineFlag; // offset 0
    float fSpacing;    // offset 4: mm
};

struct tagDLGREGIONDRILLOWN {
    float fColSpacing; // offset 0: mm
    float fRowSpacing; // offset 4: mm
    int32_t bRegion1;  // offset 8
    int32_t bRegion2;  // offset 12
};
#pragma pack(pop)
static_assert(sizeof(tagDLGLASERCUTPARA) == 204);
static_assert(offsetof(tagDLGLASERCUTPARA, nPriority) == 52 && offsetof(tagDLGLASERCUTPARA, curve) == 56);
static_assert(offsetof(tagDLGLASERCUTPARA, bConstant) == 184 && offsetof(tagDLGLASERCUTPARA, fCornerValue) == 200);
static_assert(sizeof(tagDLGLASERIMAGEPARA) == 212);
static_assert(offsetof(tagDLGLASERIMAGEPARA, curve) == 52 && offsetof(tagDLGLASERIMAGEPARA, bDepthOn) == 180);
static_assert(offsetof(tagDLGLASERIMAGEPARA, fCompLength) == 208);
static_assert(sizeof(tagDLGLASERSWEEPPARA) == 188);
static_assert(offsetof(tagDLGLASERSWEEPPARA, curve) == 48 && offsetof(tagDLGLASERSWEEPPARA, fFirstPower) == 176);
static_assert(offsetof(tagDLGLASERSWEEPPARA, fCompLength) == 184);
static_assert(sizeof(tagDLGPOINTDRILLPARA) == 152);
static_assert(offsetof(tagDLGPOINTDRILLPARA, curve) == 16 && offsetof(tagDLGPOINTDRILLPARA, bConstant) == 144);
static_assert(sizeof(tagDLGLINEDRILLOWN) == 8 && sizeof(tagDLGREGIONDRILLOWN) == 16);
static_assert(offsetof(tagDLGREGIONDRILLOWN, bRegion2) == 12);

// Slot sizes in the dialog-parameter file (and record lengths of the record files).
inline constexpr WORD DLG_LASERCUT_SIZE = 204;
inline constexpr WORD DLG_LASERIMAGE_SIZE = 216;
inline constexpr WORD DLG_LASERSWEEP_SIZE = 188;
inline constexpr WORD DLG_POINTDRILL_SIZE = 156;
inline constexpr WORD DLG_LINEDRILL_SIZE = 164;
inline constexpr WORD DLG_REGIONDRILL_SIZE = 172;

// Speed spins: the value minus the delta, held at the least value below (least for the cut and the
// drills when below 0.00001, 1 for the sweeps when below 1) and at 1200 above.
inline constexpr float LASER_DLG_SPEED_MAX = 1200.0f;
inline constexpr float LASER_DLG_CUT_SPEED_LEAST = 0.01f;
inline constexpr float LASER_DLG_SWEEP_SPEED_LEAST = 1.0f;
TOOLROUTE_API float SpinLaserSpeed(float speed, int delta, bool sweep);

class TOOLROUTE_API CDlgLaserCut : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgLaserCut)
public:
    explicit CDlgLaserCut(CWnd* pParent = nullptr);
    tagDLGLASERCUTPARA m_Para{};

    void LoadInitPara(CLaserCutPath* path);
    void SetLastPara(CLaserCutPath* path);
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

class TOOLROUTE_API CDlgLaserImageSweep : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgLaserImageSweep)
public:
    explicit CDlgLaserImageSweep(CWnd* pParent = nullptr);
    tagDLGLASERIMAGEPARA m_Para{};
    CEditMetric m_editLineSpace;

    void LoadInitPara(CLaserImagePath* path);
    void SetLastPara(CLaserImagePath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The sweep's power is on More's power page only; its face shows the speed. A sweep confirmed (OK or
// Replace) with a power of 0 that the user was not shown (More not confirmed) takes the power the sweep
// path sheet shows on this installation (its saved settings); where that shows none either, the
// confirmation is refused and the user told to set the power under More. A speed that sweeps nothing (0,
// below 0, no number) is refused and told too.
class TOOLROUTE_API CDlgLaserSweep : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgLaserSweep)
public:
    explicit CDlgLaserSweep(CWnd* pParent = nullptr);
    tagDLGLASERSWEEPPARA m_Para{};

    void LoadInitPara(CLaserSweepPath* path);
    void SetLastPara(CLaserSweepPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    void OnOK() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // The power rule above, on the values confirmed; false (the user told) when the dialog stays open.
    bool SettleSweep();
    // The power OK would run the sweep at: the dialog's own, or else the path sheet's sweep power.
    int PowerInUse() const;
    afx_msg void OnBttnmore();
    afx_msg void OnBttnReplaceSweep();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    bool m_bPowerShown = false; // a power was typed on More's sheet: it is the user's own, 0 too
};

class CPageLaserPower;

class TOOLROUTE_API CDlgPointDrill : public CDlgBaseRoutemath {
    DECLARE_DYNAMIC(CDlgPointDrill)
public:
    explicit CDlgPointDrill(CWnd* pParent = nullptr);
    tagDLGPOINTDRILLPARA m_Para{};
    CEditMetric m_editHole;

    void LoadInitPara(CLaserDrillPointPath* path);
    void SetLastPara(CLaserDrillPointPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    virtual CString GetCfgFileName();
    BOOL OnInitDialog() override;

protected:
    // For the derived kinds: defaults and record-file name, no record loaded.
    CDlgPointDrill(UINT nIDTemplate, CWnd* pParent);
    void DoDataExchange(CDataExchange* pDX) override;
    // More: the kind's sheet (here the power page alone); the fields go back only after OK.
    virtual void RunMore();
    void PutPower(CPageLaserPower& page) const;
    void TakePower(const CPageLaserPower& page);
    afx_msg void OnBttnmore();
    afx_msg void OnDeltaposSpeed(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CDlgLineDrill : public CDlgPointDrill {
    DECLARE_DYNAMIC(CDlgLineDrill)
public:
    explicit CDlgLineDrill(CWnd* pParent = nullptr);
    tagDLGLINEDRILLOWN m_Line{};

    void LoadInitPara(CLaserDrillLinePath* path);
    void SetLastPara(CLaserDrillLinePath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    CString GetCfgFileName() override;

protected:
    void RunMore() override;
};

class TOOLROUTE_API CDlgRegionDrill : public CDlgPointDrill {
    DECLARE_DYNAMIC(CDlgRegionDrill)
public:
    explicit CDlgRegionDrill(CWnd* pParent = nullptr);
    tagDLGREGIONDRILLOWN m_Region{};

    void LoadInitPara(CLaserDrillRegionPath* path);
    void SetLastPara(CLaserDrillRegionPath* path);
    WORD GetDlgParaSize() override;
    void WritePara(CFile& file) override;
    int ReadPara(CFile& file) override;
    CString GetCfgFileName() override;

protected:
    void RunMore() override;
};
