// The laser sweep: the area inside the closed rings of one element filled with parallel scan lines that
// the laser engraves one after another. Plain sweeps engrave every line at the path's maximum power;
// slope sweeps carry a relief height per point (0 on the outline up to the slope width) that the output
// turns into beam levels, so the engraving gets a 45-degree flank. The path factory builds it for kind
// code 2.
//
// Output: the scan data is sent as blocks of planned moves between sweep parameter records (16 bytes,
// eight 16-bit words, written and folded like move records): 0x8001 / 0x8002 start and end a plain
// sweep, 0x8005 / 0x8006 a slope sweep (the start followed by the 16 records of the mode's power table).
#pragma once

#include "laserbasepath.h"
#include "netdevicepara.h"

#include <cstddef>
#include <cstdint>

class CLaserScopeArray;

inline constexpr unsigned IDS_PATH_LASER_SWEEP_NAME = 51018;
inline constexpr int LASER_SWEEP_PARA_VERSION = 105;
// Document versions from which the archive record holds each group of fields.
inline constexpr int LASER_SWEEP_DOC_CURVE = 204;     // the power curve (below: a 24-byte block, dropped)
inline constexpr int LASER_SWEEP_DOC_SLOPE_PWR = 205; // both slope powers
inline constexpr int LASER_SWEEP_DOC_BACKLASH = 206;  // the backlash
inline constexpr int LASER_SWEEP_DOC_MODE = 214;      // mode group index
inline constexpr int LASER_SWEEP_DOC_FACTOR = 216;    // output factor
inline constexpr int LASER_SWEEP_OLD_CURVE_BYTES = 24;
inline constexpr float LASER_SWEEP_INIT_ACC = 20.0f;

// Sweep parameter record codes.
inline constexpr uint16_t SWEEP_REC_START = 0x8001;
inline constexpr uint16_t SWEEP_REC_END = 0x8002;
inline constexpr uint16_t SWEEP_REC_SLOPE_START = 0x8005;
inline constexpr uint16_t SWEEP_REC_SLOPE_END = 0x8006;
inline constexpr int SWEEP_POWER_TABLE_RECORDS = 16;

// One sweep parameter record: code, beam level, table records that follow, 0, output factor x 10, mode
// group index, 1000000 / Y pulses of the Y-axis speed, X pulses of the backlash.
struct tagSWEEPPARARECORD {
    uint16_t wCode;      // offset 0
    uint16_t wPower;     // offset 2
    uint16_t wTables;    // offset 4
    uint16_t wReserved;  // offset 6
    uint16_t wFactor;    // offset 8
    uint16_t wModeGroup; // offset 10
    uint16_t wYSpeed;    // offset 12
    uint16_t wBacklash;  // offset 14
};
static_assert(sizeof(tagSWEEPPARARECORD) == 16);
static_assert(offsetof(tagSWEEPPARARECORD, wYSpeed) == 12 && offsetof(tagSWEEPPARARECORD, wBacklash) == 14);

// The parameter block in path-set and template files, version 105 (348 bytes). Older blocks lack fields
// and the fields after them move up: up to 100 the mode group index; below 102 the mode record (102 to
// 104 hold its first 96 bytes); below 103 the output factor.
#pragma pack(push, 1)
struct tagLASERSWEEPPARA {
    int32_t nVersion;         // offset 0
    int32_t nPriority;        // offset 4
    int32_t nLayer;           // offset 8
    float fSweepAngle;        // offset 12: degrees
    float fLineSpace;         // offset 16: mm
    int32_t nSweepOption;     // offset 20
    int32_t nMaxPower;        // offset 24: percent
    float fLeadTime;          // offset 28: ms
    float fSpeed;             // offset 32: mm/s
    int32_t nLineMode;        // offset 36
    float fAccLength;         // offset 40: mm
    float fLagTime;           // offset 44: ms
    int32_t bSlope;           // offset 48
    float fSlopeWidth;        // offset 52: mm
    tagLASERPOWERCURVE curve; // offset 56
    float fSlopePower1;       // offset 184: percent
    float fSlopePower2;       // offset 188: percent
    float fBacklash;          // offset 192: mm
    int32_t nModeGroup;       // offset 196
    tagLASERMODEINFO mode;    // offset 200
    float fOutFactor;         // offset 344
};
#pragma pack(pop)
static_assert(sizeof(tagLASERSWEEPPARA) == 348);
static_assert(offsetof(tagLASERSWEEPPARA, curve) == 56 && offsetof(tagLASERSWEEPPARA, fSlopePower1) == 184);
static_assert(offsetof(tagLASERSWEEPPARA, nModeGroup) == 196 && offsetof(tagLASERSWEEPPARA, mode) == 200);
static_assert(offsetof(tagLASERSWEEPPARA, fOutFactor) == 344);

typedef CArray<C3DDPoint, C3DDPoint&> CSweepPointArray;

// The output's seam for tests: called with every block just before it is planned (kind 0 with the job's
// tables, 1 with the path's sweep table; mode as handed to the planner) and with every list of sweep
// parameter records written (kind 2; points and flags empty). Null by default.
enum { SWEEP_PROBE_JOB_BLOCK = 0, SWEEP_PROBE_SWEEP_BLOCK = 1, SWEEP_PROBE_RECORDS = 2 };
using SweepOutputProbe = void (*)(int kind, int mode, const CSweepPointArray& points, const CWordArray& flags,
                                  const tagSWEEPPARARECORD* records, int count);
TOOLROUTE_API void SetSweepOutputProbe(SweepOutputProbe probe);

class TOOLROUTE_API CLaserSweepPath : public CLaserBasePath {
public:
    CLaserSweepPath();
    CLaserSweepPath(int srcEleId, int priority);
    ~CLaserSweepPath() override;

    using CBasePath::Calc;
    // Works on a copy of rings mirrored about their middle: the caller's rings stay as they were.
    void Calc(int srcEleId, CRingArray& rings) override;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                  CDRect& job) override;
    void SetSweepAccPara(tagNETSWEEPACCPARA& para) override;
    int OutputFile(CFile& file, int flag) override;
    CDRect GetOutRange(double& zMin, double& zMax) override;
    CDRect GetMoveRange(float extra) override;
    int GetDesignPathType() override;
    CString GetPathName() override;
    CString GetInitParaFileName() override;
    // The parameter block, written as version 105; reading takes the block's own version. A block cut
    // short throws the file's end-of-file exception and leaves the path as it was.
    int SaveDesignToFile(CFile& file, int version) override;
    int ReadDesignToFile(CFile& file, int version) override;
    CBasePath* CreateNew() override;
    // parameter editing: the path set sheet of the kind (1 when the user confirmed)
    int EditPara(CString& name, CPathManager* manager) override;
    C3DDPoint GetStartPoint(CDRect& job, tagNETDEVICEPARA& device) override;
    C3DDPoint GetStartPoint(CDRect& job, tagDEVICEPARA& device) override;
    BOOL CopyDataToDst(CBasePath* dst) override;
    double GetCurrAccLength() override;
    int GetMaxPowerOut() override;
    // Why the start record cannot hold the path's own fields, whatever the machine (MissingOutput): an output
    // factor past its word (0 to 6553.5); empty when it can. The words of the machine's per-speed values are
    // asked by the job (its level named).
    CString StartFieldsPast() const;
    // Why the path's own backlash cannot be written: no finite number, below 0 or past the laser reach; empty
    // when it can. Asked by the job only where that value is written, a USB job without an entry of the
    // sweep preparation table: the network machine's sweep table and a table entry give the backlash
    // written, and the path's own value is kept as stored.
    CString OwnBacklashPast() const;
    double GetMaxSpeed(int& unit) override;
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;
    int IsSweepPath() override;
    // Nothing to sweep: no line was laid in the area.
    CString MissingOutput() override;
    // Behind the base table: the scan lines as polylines (plain), the relief as grey levels (slope).
    virtual void DrawLine(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour);
    virtual void DrawDIB(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour);

    // The slope relief's 3D lines of rings into fill.
    void CalcScope(CRingArray& rings, CLaserScopeArray& fill);
    // The per-speed values of the first level of lasersweepprepara.cfg whose threshold reaches the speed (or
    // of the last one read); the index of that entry, -1 where none was read (no file: the fields stay).
    int LoadDefaultSet();
    // Replaces the points and counts by copies.
    void CopyDataFromSrc(CSweepPointArray& points, CWordArray& counts);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CLaserSweepPath& today);

    int OutputUSBNoSlop(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                        CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job);
    int OutputUSBSlop(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                      CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job);
    int OutputNETNoSlop(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                        CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                        CDRect& job);
    int OutputNETSlop(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                      CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job);

    // The parameter block of this path, and the path's parameters from a (version 105) block.
    void GetParaBlock(tagLASERSWEEPPARA& block);
    void SetParaBlock(const tagLASERSWEEPPARA& block);

    CSweepPointArray& GetScanPoints() { return m_Points; }
    CWordArray& GetGroupCounts() { return m_Counts; }

    // The parameters, for the parameter pages and the tests.
    float m_fSweepAngle = 0; // degrees
    float m_fLineSpace = 0;  // mm
    float m_fYSpeed = 0;     // mm/s, per speed
    int m_nSweepOption = 0;
    float m_fLeadTime = 0;                  // ms, per speed
    int m_nLineMode = 0;                    // 0 one direction, 1 alternating, 2 on chained
    // mm, the stored acceleration length (parameter block, copies, archive). The outputs work theirs out
    // from the machine's table (CalcAccLength) into a value of their own, so that writing a job leaves the
    // drawing's bytes as they were.
    float m_fAccLength = LASER_SWEEP_INIT_ACC;
    float m_fLagTime = 0;                   // ms, per speed
    int m_bSlope = 0;
    float m_fSlopeWidth = 0; // mm
    float m_fBacklash = 0;   // mm, per speed

    int& MaxPower() { return m_nMaxPower; }
    float& Speed() { return m_fSpeed; }
    float& SlopePower1() { return m_fLaserPara2; }
    float GetSlopePower2() const;
    void SetSlopePower2(float percent);
    float GetOutFactor() const;
    void SetOutFactor(float factor);
    tagLASERPOWERCURVE& PowerCurve() { return m_PowerCurve; }
    tagLASERMODEINFO& ModeInfo() { return m_ModeInfo; }
    void SetModeGroup(int group) { m_nModeGroup = group; }

    // Acceleration lengths of the path's sweep table at its speed (0 without pulses, lead, subdivision
    // or speed); the network form in whole millimetres.
    double CalcAccLength(tagDEVICEPARA& device);
    double CalcAccLength(tagNETDEVICEPARA& device, bool wholeMillimetres = true);
    // The length the last CalcAccLength worked out; before any, the stored one (m_fAccLength).
    double LastAccLength() const;

protected:
    // The archive's last two fields, by document version: the mode group index (its mode record then
    // fetched from the manager) and the output factor.
    void ReadModeGroupAndFactor(CPathManager* manager, CArchive& ar, int docVersion);

    CSweepPointArray m_Points; // mm; z the beam level (plain) or the relief height (slope)
    CWordArray m_Counts;       // points of each group

private:
    // Sets the length CalcAccLength worked out (mm), kept apart from the stored m_fAccLength.
    double KeepAccLength(float length);

    float m_fCalcAccLength = 0;  // mm, the last worked out; not stored, copied or archived
    bool m_bAccCalculated = false; // whether one was worked out
};
