// The router sweep (kind 33): clears the area of an element. Every region (an outer contour with its
// holes) is shrunk by the tool's cutting half width plus the allowance (the depth parameter), and the
// shrunk area is filled with parallel hatch lines joined into continuous zig-zag runs that the tool
// follows at the full depth. Each run keeps one key id, its region number; the shrunk areas are kept as
// well, for the band the tool sweeps.
#pragma once

#include "machinebasepath.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned IDS_PATH_MACHINE_SWEEP_NAME = 51018;
// Grow sizes of the run points and counts.
inline constexpr int MACHINE_SWEEP_POINT_GROW = 10240;
inline constexpr int MACHINE_SWEEP_COUNT_GROW = 1024;
// Longest link along the contour between two hatch blocks of one run, mm.
inline constexpr double MACHINE_SWEEP_LINK_LENGTH = 10.0;

// Parameter block of the sweep in path-set and template files, 164 bytes, little-endian.
#pragma pack(push, 1)
struct tagMACHINESWEEPPARA {
    int32_t nVersion;            // offset 0: the file version, discarded on reading
    int32_t nPriority;           // offset 4
    int32_t nLayer;              // offset 8
    float fSweepAngle;           // offset 12: degrees
    float fLineSpace;            // offset 16: mm
    int32_t nSetting1;           // offset 20: kept for the sweep dialog
    float fSpeed;                // offset 24: mm/s
    int32_t nSetting2;           // offset 28: kept for the sweep dialog
    tagMACHINETOOLBLOCK machine; // offset 32
};
#pragma pack(pop)
static_assert(sizeof(tagMACHINESWEEPPARA) == 164);
static_assert(offsetof(tagMACHINESWEEPPARA, fSpeed) == 24 && offsetof(tagMACHINESWEEPPARA, machine) == 32);

class TOOLROUTE_API CMachineSweepPath : public CMachineBasePath {
public:
    CMachineSweepPath();
    CMachineSweepPath(int srcEleId, int priority);
    ~CMachineSweepPath() override;

    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    // The runs (DrawLine), then the order number.
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    // The runs of the active key id as text output; returns 0.
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    CString MissingOutput() override;
    // Beside the tool and depths: the depth parameter, which shrinks the area with the tool.
    CString StoredRangesMissing() const override;
    // The runs' points, named by the line spacing.
    tagJOBEXTENT JobExtent() const override;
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
    // Moves the runs; the swept areas stay where they are.
    void MoveEle(double dx, double dy) override;

    // One region: its shrunk area and hatch runs; the outer flag is not used.
    virtual void CalcBlock(CRingArray& group, int region, int outerFlag);
    virtual void DrawLine(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour);
    // parameter editing: the kind's own parameter dialog (1 when the user confirmed); the path
    // interface's form answers 0
    virtual int EditPara(CString& name);
    using CBasePath::EditPara;

    // Replaces the points, counts and swept areas with copies.
    void CopyDataFromSrc(C3DPointArray& points, CWordArray& counts, CRingArray& areas);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CMachineSweepPath& today);

    C3DPointArray& GetPoints() { return m_Points; }
    CWordArray& GetCounts() { return m_Counts; }
    CRingArray& GetSweptAreas() { return m_SweptAreas; }
    void GetParaBlock(tagMACHINESWEEPPARA& block) const;
    void SetParaBlock(const tagMACHINESWEEPPARA& block);

    float m_fSweepAngle = 0; // hatch angle, degrees
    float m_fLineSpace = 0;  // mm
    int32_t m_nSetting1 = 0; // kept for the sweep dialog
    int32_t m_nSetting2 = 0; // kept for the sweep dialog

private:
    C3DPointArray m_Points;  // all run points, z the total depth
    CWordArray m_Counts;     // points of each run
    CRingArray m_SweptAreas; // the shrunk area of every region, in region order
};
