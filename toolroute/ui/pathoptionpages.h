// The option pages of the path kinds: where the laser cuts relative to the contour, lead-in and lead-out,
// closing overlap and curve precision, drill spacings, sweep spacing and its compensation, image
// conversion and border, rotary cutting, and the two pages that the router dialogs fill themselves.
//
// Common rules. A spin handler reads the page from its controls, subtracts the spin's delta (times its
// step) from the value, applies the value's limits and shows the page again; the default handling goes
// on. An enabling handler reads the page and enables the controls that depend on the clicked one; the
// dialog initialisation applies the same rule once. Values a page floors are replaced by their least
// value on both ways between page and path.
//
// The run-time class records of these pages name CPropertyPage as their base, so a sheet tells them
// apart by their own classes only.
#pragma once

#include "lasermodeinfo.h"
#include "pagepathbase.h"

class CLaserBasePath;

class TOOLROUTE_API CPageCutPos : public CPagePathBase {
    DECLARE_DYNCREATE(CPageCutPos)
public:
    CPageCutPos();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_nCutSide = 2;       // 0 and 1 the compensated sides, 2 on the contour
    int m_bOffset = 0;        // offset on; cleared while the cut side is 2
    float m_fOffsetDist = 0;  // mm
    int m_bLeadOption = 0;    // handed to the lead-in and lead-out builder
    int m_bDirection = 0;     // cutting direction given to the contours
    int m_bStamp = 0;         // stamp style on
    float m_fStampFirst = 0;  // mm
    float m_fStampSecond = 0; // mm
    int m_nStampPercent = 0;  // percent
    int m_bRounding = 0;      // contour rounding on
    float m_fRoundRadius = 0; // mm
    int m_bCornerLoop = 0;    // corner loop on
    float m_fLoopLength = 0;  // mm
    float m_fLoopAngle = 0;   // degrees
    int m_bOutputChoice = 0;
    // The page edits a rotary cut (side 3, which it offers no button for), set by the owner before
    // SetPathPara: the cut keeps side 3 whatever the page shows, no side is checked and the side and
    // offset controls are disabled. Otherwise a side the page does not offer, given by SetPathPara or
    // set directly before the page opens, is shown and written as the default side (SettleCutSide).
    bool m_bRotaryPath = false;

    CEditMetric m_editOffset; // 20024
    CEditMetric m_editRadius; // 20026
    CEditMetric m_editLoop;   // 20025

protected:
    // Cut side 2 clears the offset; the offset controls follow the side and the offset check.
    void ApplyEnabling();
    afx_msg void OnCutSide();
    afx_msg void OnOffset();
    afx_msg void OnDeltaposStampPercent(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// What the lead-in and lead-out pages share: a style radio (0 none, 1 and 2 the lead figures), an angle
// used by style 2 with its spin (steps of 1, no limits) and a length used by styles 1 and 2.
class TOOLROUTE_API CPageLeadStyle : public CPagePathBase {
public:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_nStyle = 0;
    float m_fAngle = 0;  // degrees
    float m_fLength = 0; // mm
    CEditMetric m_editLength;

protected:
    CPageLeadStyle(UINT nIDTemplate, int styleId, int angleId, int lengthId);
    void ApplyEnabling();
    // The page's values into the mode record's fields, read from the controls first; nothing without a
    // window.
    void GetLead(int16_t& style, double& length, double& angle);
    // The mode record's fields into the page, shown when the page has a window.
    void SetLead(int16_t style, double length, double angle);
    afx_msg void OnStyle();
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);

    int m_idStyle;
    int m_idAngle;
    int m_idLength;
};

class TOOLROUTE_API CPageEntryStyle : public CPageLeadStyle {
    DECLARE_DYNCREATE(CPageEntryStyle)
public:
    CPageEntryStyle();
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    // Lead-in of a laser mode record: bytes 96-97 style, 104-111 length, 112-119 angle.
    void GetModeEntry(tagLASERMODEINFO& mode);
    void SetModeEntry(tagLASERMODEINFO& mode);

    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageExitStyle : public CPageLeadStyle {
    DECLARE_DYNCREATE(CPageExitStyle)
public:
    CPageExitStyle();
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;
    // Lead-out of a laser mode record: bytes 120-121 style, 128-135 length, 136-143 angle.
    void GetModeExit(tagLASERMODEINFO& mode);
    void SetModeExit(tagLASERMODEINFO& mode);

    DECLARE_MESSAGE_MAP()
};

// Closing overlap, curve precision and the corner treatment of the laser cut.
class TOOLROUTE_API CPageCutInsertDist : public CPagePathBase {
    DECLARE_DYNCREATE(CPageCutInsertDist)
public:
    CPageCutInsertDist();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_bInsert = 0;       // closing overlap on
    float m_fInsertDist = 0; // mm, signed: > 0 cuts past the closing point, < 0 leaves a gap
    int m_nPrecision = 2;    // slider 0 to 5: a precision of 0.1 mm divided by 10 that many times
    int m_nCornerMode = 0;   // 0 none, 1 round corners, 2 curves to arcs
    float m_fCornerValue = 0.1f;
    CEditMetric m_editInsert;

    // The sheet editing a path calls this after SetPathPara(path): GetPathPara into that path then keeps its
    // stored curve tolerance (one the slider cannot show included) unless the slider was moved, and a stored
    // closing overlap shown unchecked (0, -0, or one too small to show checked) while the check stays off.
    // SetPathPara forgets it, so templates and new paths take the page's values.
    void KeepLoadedPrecision(CBasePath* path);

protected:
    const CBasePath* m_pKeptPath = nullptr;
    float m_fKeptCurveTol = 0;
    int m_nKeptPrecision = 0;
    float m_fKeptCloseComp = 0;
    int m_bKeptInsert = 0;

    void ApplyEnabling();
    afx_msg void OnInsertCheck();
    afx_msg void OnCornerMode();
    DECLARE_MESSAGE_MAP()
};

// The slider position that shows a curve precision: how often the precision can be multiplied by 10
// while it is neither negative nor above 0.09999, at most PRECISION_SLIDER_MAX times (so 0 gives the
// maximum and a negative value or one that is no number gives 0).
inline constexpr int PRECISION_SLIDER_MAX = 5;
TOOLROUTE_API int PrecisionToSlider(double precision);
// 0.1 divided by 10 as often as the position says.
TOOLROUTE_API float SliderToPrecision(int position);

class TOOLROUTE_API CPageImageAddBorder : public CPagePathBase {
    DECLARE_DYNCREATE(CPageImageAddBorder)
public:
    CPageImageAddBorder();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_bBorder = 0;
    float m_fBorderWidth = 0; // the image path keeps it as a whole number (rounded)
    int m_nBorderChoice = 0;
    CEditMetric m_editWidth;

protected:
    void ApplyEnabling();
    afx_msg void OnBorder();
    DECLARE_MESSAGE_MAP()
};

class TOOLROUTE_API CPageLinrDrillStyle : public CPagePathBase {
    DECLARE_DYNCREATE(CPageLinrDrillStyle)
public:
    CPageLinrDrillStyle();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_nLineFlag = 0;      // holes at the nodes
    float m_fSpacing = 2.0f;  // mm, floored to 0.1
    int m_bSecond = 0;        // on-the-fly drilling
    float m_fSecondValue = 0; // its burst time, ms
    CEditMetric m_editSpacing;
};

class TOOLROUTE_API CPageRegionDrillStyle : public CPagePathBase {
    DECLARE_DYNCREATE(CPageRegionDrillStyle)
public:
    CPageRegionDrillStyle();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    float m_fColSpacing = 1.0f; // mm, floored to 0.1
    float m_fRowSpacing = 1.0f; // mm, floored to 0.1
    int m_bRegion1 = 0;         // lay the grid into the area shrunk by the hole size
    int m_bRegion2 = 0;         // the grid mode
    int m_bSecond = 0;
    float m_fSecondValue = 0;
    CEditMetric m_editCol;
    CEditMetric m_editRow;
};

class TOOLROUTE_API CPageSweepSet : public CPagePathBase {
    DECLARE_DYNCREATE(CPageSweepSet)
public:
    CPageSweepSet();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_bSweepFlag = 0;
    float m_fLineSpace = SWEEP_LINE_SPACE_LEAST; // mm, floored to it
    int m_nDirection = 0;
    CEditMetric m_editSpace;
};

class TOOLROUTE_API CPageSweepCommpensive : public CPagePathBase {
    DECLARE_DYNCREATE(CPageSweepCommpensive)
public:
    CPageSweepCommpensive();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    float m_fLength = 0; // mm
    float m_fTime1 = 0;  // ms, not below 0 by the spin
    float m_fTime2 = 0;  // ms, not below 0 by the spin
    CEditMetric m_editLength;

protected:
    afx_msg void OnDeltaposTime1(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnDeltaposTime2(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// Image conversion. The radio picks unchanged (0), grey levels (1) or black and white (2); black and
// white comes in two kinds, chosen in the combo: by threshold (image mode 2) or by ordered dither (3).
class TOOLROUTE_API CPageLaserIamge2BW : public CPagePathBase {
    DECLARE_DYNCREATE(CPageLaserIamge2BW)
public:
    CPageLaserIamge2BW();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    int m_nMode = 0;   // radio 0 to 2
    int m_nDither = 0; // combo index
    int m_bSmooth = 0;
    int m_nLevel = 0;

protected:
    void ApplyEnabling();
    afx_msg void OnMode();
    afx_msg void OnDeltaposLevel(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The rotary (trailing knife) cut. Its values are also kept as dialog-parameter record 20082; a saved
// record replaces, when the page opens, whatever the page was given. The page always writes cut side 3.
#pragma pack(push, 1)
struct tagROTATECUTRECORD {
    float fSpeed;       // mm/s, offset 0
    float fRoundRadius; // mm, offset 4
    float fLoopAngle;   // degrees, offset 8
    float fLoopLength;  // mm, offset 12
    float fStampSecond; // mm, offset 16
};
#pragma pack(pop)
static_assert(sizeof(tagROTATECUTRECORD) == 20);
static_assert(offsetof(tagROTATECUTRECORD, fLoopLength) == 12 &&
              offsetof(tagROTATECUTRECORD, fStampSecond) == 16);
inline constexpr WORD ROTATE_CUT_RECORD_ID = 20082;
inline constexpr int ROTATE_CUT_SIDE = 3;

class TOOLROUTE_API CPageRoateCut : public CPagePathBase {
    DECLARE_DYNCREATE(CPageRoateCut)
public:
    CPageRoateCut();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnApply() override;
    void GetPathPara(CBasePath* path) override;
    void SetPathPara(CBasePath* path) override;

    float m_fSpeed = 100.0f;     // mm/s
    float m_fRoundRadius = 4.1f; // mm
    float m_fLoopAngle = 135.0f; // degrees
    float m_fLoopLength = 4.1f;  // mm
    float m_fStampSecond = 0;    // mm
    CEditSpeed m_editSpeed;
    CEditMetric m_editRadius;
    CEditMetric m_editLoop;
    // The path the rotary cut is made on (the rotary sheet's template), not owned. The page has no power
    // field: the cut runs at this path's laser mode (the laser cut settings'). Where it is set, the apply
    // is refused (told what to set) when that mode has no power, and otherwise tells the power and goes
    // on only when the user agrees.
    CLaserBasePath* m_pRunPath = nullptr;

private:
    bool AgreeRunPower();
};

// The router cut position; the router dialogs set and read the members.
class TOOLROUTE_API CPage25CutPos : public CPageUnitSet {
    DECLARE_DYNCREATE(CPage25CutPos)
public:
    CPage25CutPos();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_nCutPos = 1;
    int m_nPrecision = 0; // slider 0 to 5
};

// The router sweep; the router dialogs set and read the members.
class TOOLROUTE_API CPageMachineSweepSet : public CPageUnitSet {
    DECLARE_DYNCREATE(CPageMachineSweepSet)
public:
    CPageMachineSweepSet();
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_bSweepFlag = 0;
    float m_fAngle = 0;     // degrees, 0 to 360 by the spin
    float m_fLineSpace = 0; // mm
    int m_nDirection = 0;
    CEditMetric m_editSpace;

protected:
    afx_msg void OnDeltaposAngle(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};
