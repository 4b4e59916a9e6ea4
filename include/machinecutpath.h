// The router cut and the 2.5D carve of one element's contours.
//
// Both group the contours into regions (an outer contour with its holes, numbered from 1), calculate each
// region on its own and keep one key id per result contour: its region number. The machine job writes
// one region at a time by the active key id, each contour as one polyline of the text output with y
// mirrored in the job rectangle.
//
// The cut (kind 31) offsets each region by the tool's cutting width W at the total depth, to the outside
// (side 0: a frame 4 W around the contours makes the outline a hole of the frame's region, whose offset
// leaves the frame out), to the inside (side 1) or not at all (other sides), orders the contours inside
// before outside and gives them the running sense of the direction choice, then attaches lead-in and
// lead-out figures when the contours are not run past their start (overlap 0).
//
// The 2.5D carve (kind 32) flattens every contour and lets routemath's GetReal3DPath lay the cone tool's
// path inside it, its depth following the cone; with frame 0 a frame around the element makes the
// background the carved area, and the frame's own path is left out.
#pragma once

#include "entryexit.h"
#include "machinebasepath.h"
#include "pathfloors.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned IDS_PATH_MACHINE_CUT_NAME = 51016;
// The least flattening step of the cut output, mm; a smaller stored step (or none a calculation can use) is
// laid at it, and the path keeps its stored value.
inline constexpr float MACHINE_CUT_LEAST_STEP = ROUTER_STEP_FLOOR.least;

// Sides of the cut.
inline constexpr int MACHINE_SIDE_OUTSIDE = 0;
inline constexpr int MACHINE_SIDE_INSIDE = 1;

// Parameter block of the cut in path-set and template files, 192 bytes, little-endian.
#pragma pack(push, 1)
struct tagMACHINECUTPARA {
    int32_t nVersion;       // offset 0: the file version, discarded on reading
    int32_t nPriority;      // offset 4
    int32_t nLayer;         // offset 8
    int32_t nSide;          // offset 12
    int32_t bCompensate;    // offset 16
    int32_t nPosMode;       // offset 20
    tagENTRYEXITPARA exit;  // offset 24
    float fStep;            // offset 36: mm
    float fSpeed;           // offset 40: mm/s
    tagENTRYEXITPARA entry; // offset 44
    float fOverlap;         // offset 56: mm
    tagMACHINETOOLBLOCK
        machine; // offset 60: tool, total depth, depth parameter, layered, per pass, direction
};
#pragma pack(pop)
static_assert(sizeof(tagMACHINECUTPARA) == 192);
static_assert(offsetof(tagMACHINECUTPARA, exit) == 24 && offsetof(tagMACHINECUTPARA, fStep) == 36);
static_assert(offsetof(tagMACHINECUTPARA, entry) == 44 && offsetof(tagMACHINECUTPARA, fOverlap) == 56);
static_assert(offsetof(tagMACHINECUTPARA, machine) == 60);

// Parameter block of the 2.5D carve, 156 bytes, little-endian.
#pragma pack(push, 1)
struct tagMACHINE25CUTPARA {
    int32_t nVersion;            // offset 0: the file version, discarded on reading
    int32_t nPriority;           // offset 4
    int32_t nLayer;              // offset 8
    int32_t nFrame;              // offset 12
    float fStep;                 // offset 16: mm
    float fSpeed;                // offset 20: mm/s
    tagMACHINETOOLBLOCK machine; // offset 24
};
#pragma pack(pop)
static_assert(sizeof(tagMACHINE25CUTPARA) == 156);
static_assert(offsetof(tagMACHINE25CUTPARA, fStep) == 16 && offsetof(tagMACHINE25CUTPARA, machine) == 24);

class TOOLROUTE_API CMachineCutPath : public CMachineBasePath {
public:
    CMachineCutPath();
    CMachineCutPath(int srcEleId, int priority);
    ~CMachineCutPath() override;

    // Recalculates the result contours and leads from a copy of the rings.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    // Text output of the contours of the active key id; returns 0.
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    CString MissingOutput() override;
    // Beside the tool and depths: the lead lengths where the cut lays leads, and the overlap.
    CString StoredRangesMissing() const override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    int SaveDesignToFile(CFile& file, int version) override;
    // Throws the file's end-of-file exception for a short block and leaves the path as it was.
    int ReadDesignToFile(CFile& file, int version) override;
    CBasePath* CreateNew() override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    // The band the tool sweeps, appended to rings.
    void GetResultRegion(CRingArray& rings) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;
    // parameter editing: the kind's own parameter dialog (1 when the user confirmed); the path
    // interface's form answers 0
    virtual int EditPara(CString& name);
    using CBasePath::EditPara;

    // One region: the group's contours offset, ordered and directed, appended with key id region.
    void CalcBlock(CRingArray& group, int region, int outerFlag);
    // Appends the contours and lead figures.
    void CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CMachineCutPath& today);

    CRingArray& GetResultRings() { return m_ResultRings; }
    CFigureArray& GetEntryFigs() { return m_EntryFigs; }
    CFigureArray& GetExitFigs() { return m_ExitFigs; }
    void GetParaBlock(tagMACHINECUTPARA& block) const;
    void SetParaBlock(const tagMACHINECUTPARA& block);

    int m_nSide = MACHINE_SIDE_OUTSIDE; // 0 outside, 1 inside, other values on the contour
    int m_bCompensate = 0;              // offset the contours; set by Calc for sides 0 and 1
    int m_nPosMode = 0;                 // value of the cut-position page, stored only
    tagENTRYEXITPARA m_ExitPara{};      // lead-out
    float m_fStep = 0;                  // flattening step of the output, mm
    tagENTRYEXITPARA m_EntryPara{};     // lead-in
    float m_fOverlap = 0;               // mm a closed contour is run past its start
    int m_bRoundCorner = 0;             // round the corners at output (not archived)
    float m_fCornerRadius = 0;          // mm (not archived)

private:
    // The output polyline of contour r (z = total depth, y as stored).
    void BuildContourRun(int r, C3DPointArray& run);

    CRingArray m_ResultRings;
    CFigureArray m_EntryFigs; // figure i belongs to contour i
    CFigureArray m_ExitFigs;
    FieldDecimal m_StepDecimal, m_RadiusDecimal, m_OverlapDecimal; // of the output's float fields
};

class TOOLROUTE_API CMachine25CutPath : public CMachineBasePath {
public:
    CMachine25CutPath();
    CMachine25CutPath(int srcEleId, int priority);
    ~CMachine25CutPath() override;

    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    CString MissingOutput() override;
    // Beside the tool and depths: the cone's angle and tip width, and the depth parameter.
    CString StoredRangesMissing() const override;
    // The carve's points, named by its step.
    tagJOBEXTENT JobExtent() const override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    CBasePath* CreateNew() override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;
    // parameter editing: the kind's own parameter dialog (1 when the user confirmed); the path
    // interface's form answers 0
    virtual int EditPara(CString& name);
    using CBasePath::EditPara;

    // One region of the carve; outerFlag: one of the group's contours is outermost (with frame 0, the
    // frame, whose own path is left out).
    void CalcBlock(CRingArray& group, int region, int outerFlag);
    // Replaces the points and counts with copies.
    void CopyDataFromSrc(C3DPointArray& points, CWordArray& counts);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CMachine25CutPath& today);

    C3DPointArray& GetPoints() { return m_Points; }
    CWordArray& GetCounts() { return m_Counts; }
    void GetParaBlock(tagMACHINE25CUTPARA& block) const;
    void SetParaBlock(const tagMACHINE25CUTPARA& block);

    int m_nFrame = 0;  // 0: carve the background inside a frame around the element
    float m_fStep = 0; // flattening step before the carve, mm

private:
    C3DPointArray m_Points; // all result points, contour after contour
    CWordArray m_Counts;    // points of each result contour
};
