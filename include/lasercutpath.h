// The laser vector cut: the contours of one element turned into ordered, directed cut rings, optionally
// offset by a beam compensation, rounded at their corners and given lead-in and lead-out figures, with
// the path's cut parameters. The path factory builds it for kind codes 1 and 8.
//
// Cut positions: 0 and 1 the two compensated sides of the contour (0 cuts outside the region the
// contours enclose, 1 inside it), 2 on the contour with the rings in nearest-neighbour order, 3 the
// rotate cut (no compensation).
//
// Cut flag: the flag word of every line figure of the cut rings; 1 marks a line the output passes over
// without cutting. Calc clears it; ChangeLaserCutFlag toggles it. Other figures keep their flag.
#pragma once

#include "entryexit.h"
#include "laserbasepath.h"
#include "movestruct.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned IDS_PATH_LASER_CUT_NAME = 51016;
// Version written into every parameter block; older blocks lack fields (see tagLASERCUTPARA).
inline constexpr int LASER_CUT_PARA_VERSION = 105;
// Document versions from which the archive record holds each group of fields.
inline constexpr int LASER_CUT_DOC_CURVE = 204;     // the power curve (below: a 24-byte block, dropped)
inline constexpr int LASER_CUT_DOC_WORDS = 205;     // minimum power and the second laser word
inline constexpr int LASER_CUT_DOC_RESERVED = 210;  // the reserved word
inline constexpr int LASER_CUT_DOC_CORNER = 211;    // start at corner
inline constexpr int LASER_CUT_DOC_DIRECTION = 213; // direction setting
inline constexpr int LASER_CUT_DOC_MODE = 214;      // mode group index
inline constexpr int LASER_CUT_DOC_DASH = 216;      // length word and dash cutting
inline constexpr int LASER_CUT_DOC_TRAIL = 217;     // trailing offset, corner rounding, header option
// Bytes of the older block that documents before LASER_CUT_DOC_CURVE hold in place of the curve.
inline constexpr int LASER_CUT_OLD_CURVE_BYTES = 24;

// The parameter block in path-set and template files, version 105 (416 bytes). Older blocks lack the
// fields their version does not hold, and the fields after them move up: below 101 the mode group
// index; below 102 the mode record (102 to 104 hold its first 96 bytes); below 103 the length word and
// the dash fields; below 104 the fields from the trailing offset on.
#pragma pack(push, 1)
struct tagLASERCUTPARA {
    int32_t nVersion;         // offset 0: LASER_CUT_PARA_VERSION
    int32_t nPriority;        // offset 4
    int32_t nLayer;           // offset 8
    int32_t nCutPos;          // offset 12: cut position 0 .. 3
    int32_t bCompensate;      // offset 16
    float fCompDist;          // offset 20: mm
    int32_t nExitStyle;       // offset 24: lead-out type
    float fExitAngle;         // offset 28: degrees
    float fExitLength;        // offset 32: mm
    float fCurveTol;          // offset 36: mm
    int32_t nMaxPower;        // offset 40: percent
    float fSpeed;             // offset 44: mm/s
    int32_t nEntryStyle;      // offset 48: lead-in type
    float fEntryAngle;        // offset 52: degrees
    float fEntryLength;       // offset 56: mm
    tagLASERPOWERCURVE curve; // offset 60
    int32_t nModeKind;        // offset 188: first laser word, the mode-kind flag
    float fCloseComp;         // offset 192: mm, overcut (> 0) or gap (< 0) at the closing point
    float fMinPower;          // offset 196: percent, third laser word
    float fLaserPara2;        // offset 200: second laser word
    int32_t nSmoothMode;      // offset 204
    float fSmoothValue;       // offset 208: mm
    int32_t nReserved;        // offset 212
    int32_t bStartAtCorner;   // offset 216
    int32_t nDirection;       // offset 220
    int32_t nModeGroup;       // offset 224: version 101 on
    tagLASERMODEINFO mode;    // offset 228: version 102 on (96 bytes up to 104)
    float fLengthWord;        // offset 372: mm, version 103 on
    int32_t bDashCut;         // offset 376
    float fDashLength;        // offset 380: mm
    float fGapLength;         // offset 384: mm
    int32_t nGapPower;        // offset 388: percent
    int32_t bTrailOffset;     // offset 392: version 104 on
    float fTrailLength;       // offset 396: mm
    float fSwivelAngle;       // offset 400: degrees
    int32_t bCornerRound;     // offset 404
    float fCornerRadius;      // offset 408: mm
    int32_t nHeaderOption;    // offset 412
};
#pragma pack(pop)
static_assert(sizeof(tagLASERCUTPARA) == 416);
static_assert(offsetof(tagLASERCUTPARA, curve) == 60 && offsetof(tagLASERCUTPARA, nModeKind) == 188);
static_assert(offsetof(tagLASERCUTPARA, nDirection) == 220 && offsetof(tagLASERCUTPARA, nModeGroup) == 224);
static_assert(offsetof(tagLASERCUTPARA, mode) == 228 && offsetof(tagLASERCUTPARA, fLengthWord) == 372);
static_assert(offsetof(tagLASERCUTPARA, nGapPower) == 388 && offsetof(tagLASERCUTPARA, bTrailOffset) == 392);
static_assert(offsetof(tagLASERCUTPARA, nHeaderOption) == 412);

class TOOLROUTE_API CLaserCutPath : public CLaserBasePath {
public:
    // Both reset the library's tool direction to (1, 0, 0).
    CLaserCutPath();
    CLaserCutPath(int srcEleId, int priority);
    ~CLaserCutPath() override;

    // Works on a copy of rings: the caller's rings stay as they were.
    void Calc(int srcEleId, CRingArray& rings) override;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputFile(CFile& file, int flag) override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    CString GetInitParaFileName() override;
    // The parameter block, always written as version 105; reading takes the block's own version. A block
    // cut short throws the file's end-of-file exception and leaves the path as it was.
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    CBasePath* CreateNew() override;
    // parameter editing: the path set sheet of the kind (1 when the user confirmed)
    int EditPara(CString& name, CPathManager* manager) override;
    C3DDPoint GetStartPoint(CDRect& job, tagNETDEVICEPARA& device) override;
    C3DDPoint GetStartPoint(CDRect& job, tagDEVICEPARA& device) override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    // Toggles the cut flag of the line nearest to pt when it lies within tolerance (inclusive); 1 then.
    int ChangeLaserCutFlag(CDC* dc, CDrawOutput* output, CDRect view, int ring, CDPoint pt,
                           double tolerance) override;
    // A hit is a distance strictly below tolerance; hitRings receives the cut rings on a hit.
    int GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt, double& distance,
                      double tolerance) override;
    int SetPathStart(int ring, CDPoint pt) override;
    int ReversePathRing(int ring) override;
    // Move a ring, with the rings nested in it, before its previous (after its next) sibling; the
    // ring's new index, -1 when there is no such sibling.
    int MovePathRingPrev(int ring) override;
    int MovePathRingNext(int ring) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;
    int IsSweepPath() override;
    // Nothing to cut: no contour was worked out.
    CString MissingOutput() override;
    // What the network controller `machine` lacks for the path: a rotary cut turns its tool on the rotary
    // axis, which a record of rotary gear or rotary pulses 0 does not have; empty when it has what the
    // path needs.
    CString MachineMissing(const tagNETDEVICEPARA& machine) const;
    // The rotary cut's head record states its gap in hundredths of a mm in 16 bits (0 to 655.35 mm): a
    // stored gap outside that is named here (empty for every other cut and for a gap the word holds).
    CString RotaryGapPastWord() const;
    // Why a dash cut's stored gap power cannot be written in the head record's gap byte (a power below 0
    // would turn the byte beside it); empty when it can. A power past 100 % is written as the byte's most.
    CString GapPowerPastWord() const;

    // ---- Output into a laser controller data file ----
    // The normal output with the USB planner; returns 0. The rotate-cut position is output like the others.
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& periods,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    // NetRotateOutput for cut position 3, NetNormalOutput otherwise.
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                  CDRect& job) override;
    virtual int NetNormalOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                                CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                                CDRect& job);
    virtual int NetRotateOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                                CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                                CDRect& job);
    // The dash split of a cut block, in place: the result holds one code fewer than points.
    void SplitLinetoStampStyle(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& codes);
    // The trailing-tool offset of a cut block, in place; reads and leaves the library's tool direction.
    void ApplyTrailingOffset(CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& codes, double offset,
                             double angle);

    // Appends the rings and lead figures (nothing removed first; used on a path made by CreateNew).
    void CopyDataFromSrc(CRingArray& rings, CFigureArray& entries, CFigureArray& exits);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CLaserCutPath& today);
    // Marks (or, drawn again, unmarks) a line with two small XOR circles at its thirds.
    void DrawFlagLine(CDC* dc, CDrawOutput* output, CDRect& view, tagFIGURE line);

    // The parameter block of this path, and the path's parameters from a (version 105) block.
    void GetParaBlock(tagLASERCUTPARA& block);
    void SetParaBlock(const tagLASERCUTPARA& block);

    // The cut rings, for changes too: the hit box is worked out again afterwards.
    CRingArray& GetCutRings() {
        m_bHitBoxValid = 0;
        return m_CutRings;
    }
    CFigureArray& GetEntryFigs() { return m_EntryFigs; }
    CFigureArray& GetExitFigs() { return m_ExitFigs; }

protected:
    // Rebuilds the lead figures of the cut rings; Calc passes 1 (choose starts), ring editing 0.
    void SetEntryExitFigs(int flag);
    // The length word is a float32 value kept in the base's 32-bit word.
    float GetLengthWord() const;
    void SetLengthWord(float mm);

    CRingArray m_CutRings;     // calculated rings in cut order and direction
    CFigureArray m_EntryFigs;  // lead-in figure of ring i at index i
    CFigureArray m_ExitFigs;   // lead-out figure of ring i at index i
    int m_nCutPos = 0;         // 0 .. 3
    int m_bCompensate = 0;     // offset the contours (positions 0 and 1)
    float m_fCompDist = 0;     // mm
    int m_nExitStyle = 0;      // lead-out type, LEAD_*
    float m_fExitAngle = 0;    // degrees
    float m_fExitLength = 0;   // mm
    float m_fCurveTol = 0;     // mm, chord tolerance of curves on output
    int m_nEntryStyle = 0;     // lead-in type, LEAD_*
    float m_fEntryAngle = 0;   // degrees
    float m_fEntryLength = 0;  // mm
    float m_fCloseComp = 0;    // mm: > 0 overcut past the closing point, < 0 a gap before it
    int m_nSmoothMode = 0;     // 0 none, 1 round corners, other: Beziers to arcs on output
    float m_fSmoothValue = 0;  // mm
    int m_nReserved = 0;       // stored and copied
    int m_bStartAtCorner = 0;  // move each ring's start to a corner
    int m_nDirection = 0;      // running sense handed to SetAdvDrct
    int m_bDashCut = 0;        // cut in dashes
    float m_fDashLength = 0;   // mm, a cut piece
    float m_fGapLength = 0;    // mm, a gap piece
    int m_nGapPower = 0;       // percent
    int m_bTrailOffset = 0;    // trailing-tool offset on output
    float m_fTrailLength = 0;  // mm; the tool offset of the rotate cut
    float m_fSwivelAngle = 0;  // degrees; the split angle of the rotate cut
    int m_bCornerRound = 0;    // round the corners of the cut rings
    float m_fCornerRadius = 0; // mm
    int m_nHeaderOption = 0;   // byte 7 of the path header record: 0 gives 2, otherwise 1

private:
    template <typename Out> int NormalOutput(Out& out);
    // Writes and folds the path header record and its power table; keeps the header in m_Header.
    void WriteHeader(CFile& file, char* check);
    void EndRing(C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& travel, CWordArray& travelCodes,
                 CArray<C3DDPoint, C3DDPoint&>& cut, const CString& status, int ring, int ringCount,
                 int& lastPercent);
    tagNEWMOVELINE m_Header{};

    // Bounding box of the cut rings, kept for the hit test of every mouse move; every change of the
    // rings' extent (Calc, moves, reading, copying in, outside access) clears the valid flag.
    CDRect m_HitBox;
    int m_bHitBoxValid = 0;
};
