// The laser drill paths: holes at a single marked point (kind code 5), along an element's contours at
// their nodes or at a fixed spacing (6), and on a grid inside the element's area (7). Each keeps its hole
// centres and one hole diameter and writes itself in one of two ways: the normal way cuts a circle of the
// hole diameter around every centre; the on-the-fly way runs the head through all centres in one block
// and fires a 0.1 mm stroke across each.
//
// Laser words of the base in these kinds: the first is the mode-kind flag, the second (100.0) and the
// third are stored and copied only, the word after the mode group index is the length word (mm).
#pragma once

#include "laserbasepath.h"
#include "movestruct.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned IDS_PATH_LASER_DRILL_POINT_NAME = 51022;
inline constexpr unsigned IDS_PATH_LASER_DRILL_LINE_NAME = 51023;
inline constexpr unsigned IDS_PATH_LASER_DRILL_REGION_NAME = 51024;
inline constexpr int LASER_DRILL_PARA_VERSION = 105;
// Document versions from which the archive record holds each group of fields.
inline constexpr int LASER_DRILL_DOC_MODE = 214;         // mode group index
inline constexpr int LASER_DRILL_DOC_LENGTH = 216;       // length word
inline constexpr int LASER_DRILL_DOC_FLY = 218;          // on-the-fly mode and burst time
inline constexpr float LASER_DRILL_BURST_DEFAULT = 0.2f; // ms
// The burst times the drill pages take, ms. The stroke runs at 100 / burst mm/s in a word of whole mm/s:
// a burst from 100 ms on would ask a speed below 1 mm/s, which the word cannot state, and every burst
// below about 0.003 ms asks more than the word holds and runs at the machine's top speed, as 0.001 ms does.
inline constexpr float LASER_DRILL_BURST_LEAST = 0.001f;
inline constexpr float LASER_DRILL_BURST_MOST = 100.0f;
// The stroke across a hole in on-the-fly mode, mm.
inline constexpr double LASER_DRILL_STROKE = 0.1;
// Byte 7 of the drill path's header record.
inline constexpr uint8_t LASER_DRILL_HEADER_BYTE7 = 0;

// The parameter block, version 105: 324 bytes for the point kind; the line kind adds 8 and the region
// kind 16 bytes. Older blocks lack the fields their version does not hold and the following fields move
// up: below 101 the mode group index; below 102 the mode record (102 to 104 hold its first 96 bytes);
// below 103 the length word; below 104 the on-the-fly mode and the burst time.
#pragma pack(push, 1)
struct tagLASERDRILLPARA {
    int32_t nVersion;         // offset 0
    int32_t nPriority;        // offset 4
    int32_t nLayer;           // offset 8
    int32_t nMaxPower;        // offset 12: percent
    float fSpeed;             // offset 16: mm/s
    tagLASERPOWERCURVE curve; // offset 20
    int32_t nModeKind;        // offset 148: first laser word
    float fLaserPara3;        // offset 152: third laser word
    float fLaserPara2;        // offset 156: second laser word
    float fHoleDiameter;      // offset 160: mm
    int32_t nModeGroup;       // offset 164: version 101 on
    tagLASERMODEINFO mode;    // offset 168: version 102 on (96 bytes up to 104)
    float fLengthWord;        // offset 312: version 103 on
    int32_t nOnTheFly;        // offset 316: version 104 on
    float fBurstTime;         // offset 320: ms, version 104 on
    // The kinds' own fields: line mode and spacing; region x spacing, y spacing, inset and grid mode.
    uint8_t own[16]; // offset 324
};
#pragma pack(pop)
static_assert(sizeof(tagLASERDRILLPARA) == 340);
static_assert(offsetof(tagLASERDRILLPARA, nModeKind) == 148 &&
              offsetof(tagLASERDRILLPARA, fHoleDiameter) == 160);
static_assert(offsetof(tagLASERDRILLPARA, mode) == 168 && offsetof(tagLASERDRILLPARA, fLengthWord) == 312);
static_assert(offsetof(tagLASERDRILLPARA, fBurstTime) == 320 && offsetof(tagLASERDRILLPARA, own) == 324);
inline constexpr int LASER_DRILL_POINT_BLOCK = 324;
inline constexpr int LASER_DRILL_LINE_BLOCK = 332;
inline constexpr int LASER_DRILL_REGION_BLOCK = 340;

class TOOLROUTE_API CLaserDrillPointPath : public CLaserBasePath {
public:
    CLaserDrillPointPath();
    CLaserDrillPointPath(int srcEleId, int priority);
    ~CLaserDrillPointPath() override;

    // A single marked point becomes the one drill point; other rings leave the drill points as they are.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
              int showOrder) override;
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& periods,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override;
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& periods, CWordArray& counts, char* check, int& maxSpeedIndex,
                  CDRect& job) override;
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
    void WriteEle(CArchive& ar) override;
    void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) override;
    void MoveEle(double dx, double dy) override;
    int IsSweepPath() override;
    // No hole to drill.
    CString MissingOutput() override;
    // The hole diameter or spacing the path lays with that is past a laser path's reach, named
    // (laserreach.h); empty when none is.
    CString LengthsPastReach() const;

    // Appends the points to the drill points.
    void CopyDataFromSrc(CArray<CDPoint, CDPoint>& points);
    // Takes today's result (today: the same path worked out again) where the stored one is it within the
    // float fields' rounding (see CPathManager::TakeTodaysResults); false, nothing changed, where not.
    bool TakeTodaysResult(CLaserDrillPointPath& today);
    // The on-the-fly switch and its burst time, for the parameter pages.
    int& OnTheFly() { return m_nOnTheFly; }
    float& BurstTime() { return m_fBurstTime; }
    float& HoleDiameter() { return m_fHoleDiameter; }
    CArray<CDPoint, CDPoint>& GetDrillPoints() { return m_DrillPoints; }

protected:
    // The kind's own fields in the parameter block (appended / read from own) and in the archive.
    virtual int OwnBlockSize() const { return 0; }
    virtual void PutOwn(uint8_t*) const {}
    virtual void GetOwn(const uint8_t*) {}
    virtual void WriteOwn(CArchive&) {}
    virtual void ReadOwn(CArchive&) {}
    // A new path of the same kind with this one's parameters.
    virtual CLaserDrillPointPath* NewOfKind() const { return new CLaserDrillPointPath(0, m_nPriority); }
    void CopyParametersTo(CLaserDrillPointPath& dst) const;
    float GetLengthWord() const;
    void SetLengthWord(float mm);
    // Half the typed hole diameter, on its decimal (2.43 mm typed is a radius of 1.215).
    double HoleRadius() const;

    CArray<CDPoint, CDPoint> m_DrillPoints;         // hole centres, document mm, in output order
    float m_fHoleDiameter = 0;                      // mm
    int m_nOnTheFly = 0;                            // nonzero: on-the-fly output
    float m_fBurstTime = LASER_DRILL_BURST_DEFAULT; // ms

private:
    template <typename Form> int Output(Form& form);
    void WriteRecords(CFile& file, char* check, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& records);
};

class TOOLROUTE_API CLaserDrillLinePath : public CLaserDrillPointPath {
public:
    CLaserDrillLinePath();
    CLaserDrillLinePath(int srcEleId, int priority);
    // Holes along every ring: at its nodes (mode nonzero) or at the spacing from its start.
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    int GetDesignPathType() override;
    CString GetPathName() override;
    CString GetInitParaFileName() override;
    // parameter editing: the kind's own parameter dialog (1 when the user confirmed)
    int EditPara(CString& name, CPathManager* manager) override;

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
    CLaserDrillPointPath* NewOfKind() const override;

private:
    double m_dHolesWanted = 0; // the holes the last Calc's spacing would lay (not stored)
};

class TOOLROUTE_API CLaserDrillRegionPath : public CLaserDrillPointPath {
public:
    CLaserDrillRegionPath();
    CLaserDrillRegionPath(int srcEleId, int priority);
    // Holes on the grid of the two spacings inside the area (shrunk by the hole size when inset is set).
    void Calc(int srcEleId, CRingArray& rings) override;
    using CBasePath::Calc;
    int GetDesignPathType() override;
    CString GetPathName() override;
    CString GetInitParaFileName() override;
    // parameter editing: the kind's own parameter dialog (1 when the user confirmed)
    int EditPara(CString& name, CPathManager* manager) override;

    float m_fSpacingX = 1.0f; // mm
    float m_fSpacingY = 1.0f; // mm
    int m_bInset = 0;         // lay the grid into the area shrunk by the hole size
    int m_nGridMode = 0;      // the grid mode of the hole grid

    // No hole to drill; a grid past the limit named with its size.
    CString MissingOutput() override;

protected:
    int OwnBlockSize() const override { return 16; }
    void PutOwn(uint8_t* own) const override;
    void GetOwn(const uint8_t* own) override;
    void WriteOwn(CArchive& ar) override;
    void ReadOwn(CArchive& ar) override;
    CLaserDrillPointPath* NewOfKind() const override;

private:
    // The columns and rows of the grid the last Calc laid (not stored: a path opened has its holes).
    double m_dGridCols = 0, m_dGridRows = 0;
};
