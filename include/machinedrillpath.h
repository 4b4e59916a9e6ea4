// The router drill paths: holes at a single marked point (kind 36), along an element's contours at their
// nodes or at a fixed spacing (37), and on a grid inside the element's area (38). All three share one
// hole pattern, the tool motion that makes one hole relative to its centre: a plunge when the tool is as
// wide as the hole, otherwise the centre followed by circles of growing radius out to the hole's edge.
// The output repeats the pattern at every hole centre as one polyline of the text output.
#pragma once

#include "machinebasepath.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned IDS_PATH_MACHINE_DRILL_POINT_NAME = 51022;
inline constexpr unsigned IDS_PATH_MACHINE_DRILL_LINE_NAME = 51023;
inline constexpr unsigned IDS_PATH_MACHINE_DRILL_REGION_NAME = 51024;
// Chord tolerance of the pattern's circles, mm.
inline constexpr double MACHINE_DRILL_CIRCLE_STEP = 0.01;
// Every drill point's key id.
inline constexpr int MACHINE_DRILL_KEY = 1;
// A stored hole pattern whose every point lies within this (mm) of the pattern its fields give today was
// worked out from the same fields, taken in binary by an earlier version.
inline constexpr double MACHINE_DRILL_PATTERN_SLACK = 1e-6;

// Parameter block of the drill kinds, little-endian: 152 bytes for the point kind, the line kind adds its
// mode and spacing (160), the region kind its x and y spacing, inset and grid mode (168).
#pragma pack(push, 1)
struct tagMACHINEDRILLPARA {
    int32_t nVersion;    // offset 0: the file version, discarded on reading
    int32_t nPriority;   // offset 4
    int32_t nLayer;      // offset 8
    float fSpeed;        // offset 12: mm/s
    tagTOOLPARA tool;    // offset 16
    float fHoleDiameter; // offset 128: mm
    float fTotalDepth;   // offset 132: mm
    float fDepthPara;    // offset 136: first radius and overlap of the circles, mm
    int32_t bLayered;    // offset 140
    float fLayerDepth;   // offset 144: mm
    int32_t nDirection;  // offset 148: 0 = circles in reverse point order
    uint8_t own[16];     // offset 152: the kind's own fields
};
#pragma pack(pop)
static_assert(sizeof(tagMACHINEDRILLPARA) == 168);
static_assert(offsetof(tagMACHINEDRILLPARA, tool) == 16 &&
              offsetof(tagMACHINEDRILLPARA, fHoleDiameter) == 128);
static_assert(offsetof(tagMACHINEDRILLPARA, nDirection) == 148 && offsetof(tagMACHINEDRILLPARA, own) == 152);
inline constexpr int MACHINE_DRILL_POINT_BLOCK = 152;
inline constexpr int MACHINE_DRILL_LINE_BLOCK = 160;
inline constexpr int MACHINE_DRILL_REGION_BLOCK = 168;

class TOOLROUTE_API CMachineDrillPointPath : public CMachineBasePath {
public:
    CMachineDrillPointPath();
    CMachineDrillPointPath(int srcEleId, int priority);
    ~CMachineDrillPointPath() override;

    // A single marked point becomes the one drill point; other rings keep the drill points.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    // The pattern at every hole of the active key id as text output; returns 0.
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    // No hole to drill.
    CString MissingOutput() override;
    // Beside the tool and depths: the depth parameter, the hole diameter and the points its pattern takes.
    CString StoredRangesMissing() const override;
    // The holes times the points of a hole, named by the hole diameter.
    tagJOBEXTENT JobExtent() const override;
    // Why one hole's pattern cannot be held (a hole far wider than the tool): its count past the word a
    // drawing keeps it in (MACHINE_DRILL_PATTERN_COUNT_MOST), or its points past the machine's memory;
    // naming the hole diameter, the tool, the count and the bytes. Worked out from the counts before the
    // pattern is; empty when held.
    CString HolePatternMissing() const;
    // The holes' bounds grown by the hole radius; the z values are left as they are.
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    int SaveDesignToFile(CFile& file, int version) override;
    // Throws the file's end-of-file exception for a short block and leaves the path as it was.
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

    // Replaces the drill points and the hole pattern with copies.
    void CopyDataFromSrc(CArray<CDPoint, CDPoint>& points, C3DPointArray& pattern);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CMachineDrillPointPath& today);

    CArray<CDPoint, CDPoint>& GetDrillPoints() { return m_DrillPoints; }
    C3DPointArray& GetPattern() { return m_Pattern; }
    float m_fHoleDiameter = 0; // mm

protected:
    // Rebuilds the hole pattern from the tool, the depths, the hole diameter and the direction choice.
    void GetDrillPoint();
    // The pattern counted before it is laid: the half width c, hole radius R and depth parameter q it is
    // laid with, the circles (0: the plunge at the centre alone), the step between them, and at most how
    // many points it holds.
    struct PatternPlan {
        double c = 0, R = 0, q = 0, step = 0, circles = 0, points = 1;
    };
    PatternPlan PlanPattern() const;
    // Whether the pattern counted can be held: its count within the word a drawing keeps it in, its points
    // within the machine's memory.
    static bool PatternHeld(const PatternPlan& plan);
    // One key id per drill point.
    void ResetDrillKeys();
    // The kind's own fields in the parameter block and the archive.
    virtual int OwnBlockSize() const { return 0; }
    virtual void PutOwn(uint8_t*) const {}
    virtual void GetOwn(const uint8_t*) {}
    virtual void WriteOwn(CArchive&) {}
    virtual void ReadOwn(CArchive&) {}
    virtual CMachineDrillPointPath* NewOfKind() const { return new CMachineDrillPointPath(0, m_nPriority); }
    void GetParaBlock(tagMACHINEDRILLPARA& block) const;
    void SetParaBlock(const tagMACHINEDRILLPARA& block);

    CArray<CDPoint, CDPoint> m_DrillPoints; // hole centres, mm
    C3DPointArray m_Pattern;                // tool motion of one hole about (0, 0); z the total depth

private:
    // After reading: the pattern the fields give today is cut where the stored one is the same pattern
    // worked out on the fields' binary values (see ReadEle); the stored points are kept to be written back.
    void TakeFieldsPattern();

    CArray<CDPoint, CDPoint> m_StoredPattern; // the pattern's points as read, written back while held
    bool m_bStoredPattern = false;            // the pattern was read and not worked out again since

    // the router drill dialogs copy the parameters through the block
    friend class CDlgMachinePointDrill;
};

class TOOLROUTE_API CMachineDrillLinePath : public CMachineDrillPointPath {
public:
    CMachineDrillLinePath();
    CMachineDrillLinePath(int srcEleId, int priority);
    // Holes at every node of every ring (mode nonzero) or at the spacing along it.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    int GetDesignPathType() override;
    CString GetPathName() override;
    // parameter editing: the kind's own parameter dialog
    int EditPara(CString& name) override;
    using CBasePath::EditPara;

    int m_nMode = 1;         // nonzero: a hole at every node; 0: at the spacing
    float m_fSpacing = 1.0f; // mm

    // No hole to drill; a spacing that would lay past the limit named with its count.
    CString MissingOutput() override;

protected:
    int OwnBlockSize() const override { return 8; }
    void PutOwn(uint8_t* own) const override;
    void GetOwn(const uint8_t* own) override;
    void WriteOwn(CArchive& ar) override;
    void ReadOwn(CArchive& ar) override;
    CMachineDrillPointPath* NewOfKind() const override;

private:
    double m_dHolesWanted = 0; // the holes the last Calc's spacing would lay (not stored)
};

class TOOLROUTE_API CMachineDrillRegionPath : public CMachineDrillPointPath {
public:
    CMachineDrillRegionPath();
    CMachineDrillRegionPath(int srcEleId, int priority);
    // Holes on the grid of the two spacings inside the area (shrunk by the hole size with inset).
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    int GetDesignPathType() override;
    CString GetPathName() override;
    // parameter editing: the kind's own parameter dialog
    int EditPara(CString& name) override;
    using CBasePath::EditPara;

    float m_fSpacingX = 1.0f; // mm
    float m_fSpacingY = 1.0f; // mm
    int m_bInset = 0;         // lay the grid into the area shrunk by the hole size
    int m_nGridMode = 0;      // passed on to the grid

    // No hole to drill; a grid past the limit named with its size.
    CString MissingOutput() override;

protected:
    int OwnBlockSize() const override { return 16; }
    void PutOwn(uint8_t* own) const override;
    void GetOwn(const uint8_t* own) override;
    void WriteOwn(CArchive& ar) override;
    void ReadOwn(CArchive& ar) override;
    CMachineDrillPointPath* NewOfKind() const override;

private:
    // The columns and rows of the grid the last Calc laid (not stored: a path opened has its holes).
    double m_dGridCols = 0, m_dGridRows = 0;
};
