// The letter cut-position path: where the strip that forms a channel letter's side is cut, notched or
// bent. It keeps its own copy of the letter's outline and an ordered list of positions on it (by ring,
// and within a ring along the outline), found at sharp corners, at the ends or middles of small arcs, or
// placed by hand, and turns them into slot lengths, a bending program and an unfolded strip drawing. It
// writes nothing to a controller.
//
// Archive record behind the base record: threshold double, three reserved int32, bevel width double,
// last bevel point (two doubles), the result rings in their archive form, int32 position count, then one
// 48-byte tagCUTWORDPT per position.
#pragma once

#include "basepath.h"

#include <cstddef>

// Two positions closer than this along a ring are one.
inline constexpr double CUTWORD_EPS = 0.00001;
// The half turn of the kind's angle arithmetic.
inline constexpr double CUTWORD_PI = 3.14159265;
// Start angle of a bending program whose point chain is open.
inline constexpr double CUTWORD_OPEN_START_ANGLE = 1.570796325;
// Tolerance of the arc conversion before the corner calculation, mm.
inline constexpr double CUTWORD_ARC_TOLERANCE = 0.04;
// Grow size of the position list in the bevel-based calculation.
inline constexpr int CUTWORD_BEVEL_GROW = 1024;

// One cut position, 48 bytes in the archive.
struct tagCUTWORDPT {
    double x = 0;          // offset 0: mm
    double y = 0;          // offset 8: mm
    INT32 nRing = 0;       // offset 16: ring index in the result rings
    INT16 nFigure = 0;     // offset 20: figure within the ring (at a junction: the figure that ends there)
    INT16 nInner = 0;      // offset 22: inner-side flag; 0 is drawn with a cross
    double dReserved = 0;  // offset 24: not used by the kind
    double dRunLength = 0; // offset 32: mm along the outline (bevel-based calculation only)
    INT16 nCorner = 0;     // offset 40: 1 for a corner between straight or large-radius pieces
    INT16 nReversed = 0;   // offset 42: 1 when the ring is taken against its travel direction
    INT32 nReserved = 0;   // offset 44: ignored by readers
};
static_assert(sizeof(tagCUTWORDPT) == 48 && offsetof(tagCUTWORDPT, nRing) == 16 &&
              offsetof(tagCUTWORDPT, nFigure) == 20 && offsetof(tagCUTWORDPT, nInner) == 22 &&
              offsetof(tagCUTWORDPT, dRunLength) == 32 && offsetof(tagCUTWORDPT, nCorner) == 40 &&
              offsetof(tagCUTWORDPT, nReversed) == 42);

typedef CArray<tagCUTWORDPT, tagCUTWORDPT&> CCutWordPtArray;

class TOOLROUTE_API CSetWordCutPosPath : public CBasePath {
public:
    CSetWordCutPosPath();
    CSetWordCutPosPath(int srcEleId, int priority);
    ~CSetWordCutPosPath() override;

    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int OutputFile(CFile& file, int flag) override;
    // The result rings' bounding rectangle; zMin = zMax = 0.
    CDRect GetOutRange(double& zMin, double& zMax) override;
    // An empty rectangle.
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    int EditPara(CString& name, CPathManager* manager) override;
    CBasePath* CreateNew() override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    // 1 when pt lies nearer than tolerance to the result rings (hitRings then holds a copy of them);
    // nearPt is pt unchanged; ring and distance are filled either way.
    int GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt, double& distance,
                      double tolerance) override;
    // out is emptied and receives the points of the positions inside rect, in list order; 1.
    int GetRectSlctPoints(CDRect& rect, CDPointArray& out) override;
    // Rotates the ring's positions so that the one nearest pt comes first: 1, or 0 without positions.
    int SetPathStart(int ring, CDPoint pt) override;
    // Reverses the ring's positions and flips their reversed flags: 1, or 0 without positions.
    int ReversePathRing(int ring) override;
    // For each point the first position at it (CDPoint equality) is removed; 1 when any was.
    int RemoveNewCutWordPt(CDPointArray& points) override;
    // Index of the ring's position nearest pt (removed only when nearer than tolerance); -1 without any.
    int RemoveNewCutWordPt(int ring, CDPoint pt, double tolerance) override;
    // Flips the inner flag of the ring's position nearest pt; its index, or -1 without any.
    int ReverseNewCutWordInner(int ring, CDPoint pt, double tolerance) override;
    // Inserts a position at pt on the ring nearest to it, in order along the ring; 1, or 0 when pt is
    // farther than tolerance from the rings or duplicates a position.
    int AddNewCutWordPt(int ring, CDPoint pt, double tolerance) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    // Moves the result rings and the positions; the base fields stay.
    void MoveEle(double dx, double dy) override;

    // ---- The kind's own virtual operations ----

    // Bevel-based positions of one group (an outer ring and the rings directly inside it): the outline
    // corners where the bevel of the given width breaks or stays shallower than minDepth. With useLimit
    // set only edges starting inside limit count.
    virtual void Calc(int srcEleId, CRingArray& group, float minDepth, CDRect limit, int useLimit);
    // Bevel-based positions of the whole outline, inside and outside.
    virtual void Calc(int srcEleId, CRingArray& rings, float minDepth);
    // The corner calculation with the cut-position dialog's values (corner angle in degrees).
    virtual void Calc(int srcEleId, CRingArray& rings, float smallRadius, float largeRadius, float cornerAngle,
                      float mergeDistance);

    // ---- Non-virtual ----

    // Sets every position's inner flag from its ring's nesting and direction and the turn at the point.
    void JudgeCutPosInner();
    // Slot lengths between successive positions of each ring (appended), the inner flag of each, and the
    // number of lengths per ring.
    void GetLastResult(CArray<double, double>& lengths, CWordArray& innerFlags, CWordArray& counts);
    // The bending program of each ring opened at its first position (appended).
    void GetLastFoldResult(CArray<double, double>& lengths, CArray<double, double>& zeros,
                           CArray<double, double>& angles, CWordArray& flags, CWordArray& counts, double step);
    // The unfolded strips, one ring per outline ring (appended).
    void GetLastRing(CRingArray& out);
    // Why the fold and slot jobs would have nothing of the path: it holds no outline; empty when it does.
    CString MissingOutput() const;
    void CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits);

    const CCutWordPtArray& GetCutWordPts() const { return m_CutWordPts; }
    CRingArray& GetResultRings() { return m_ResultRings; }
    double GetBevelWidth() const { return m_dBevelWidth; }
    CDPoint GetLastBevelPoint() const { return m_LastBevelPt; }

private:
    // Distance of a position from its ring's start along the ring; 0 for a position whose ring or
    // figure the result rings do not hold.
    double DistOf(const tagCUTWORDPT& p, const CArray<double, double>& lengths) const;
    double RingLength(int ring, const CArray<double, double>& lengths) const;
    bool Holds(int ring, int figure) const;
    // First and last list index of the ring's positions; false when it has none.
    bool RingRun(int ring, int& first, int& last) const;
    // Nearest position of the ring to pt (first of equals), or -1.
    int NearestOfRing(int ring, const CDPoint& pt, double& distance) const;

    CCutWordPtArray m_CutWordPts;  // ordered by ring, and within a ring along the outline
    double m_dThreshold = 0;       // minimum depth of the bevel-based calculation, archived
    INT32 m_nReserved[3] = {0, 0, 0};
    double m_dBevelWidth = 10.0;   // mm
    CDPoint m_LastBevelPt;         // last bevel point examined, archived
    CRingArray m_ResultRings;      // the outline the positions refer to
};
