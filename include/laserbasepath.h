// The base of the laser path kinds: the laser mode record the path uses, the sweep acceleration tables
// handed in before output, the power curve and the laser parameter fields.
#pragma once

#include "basepath.h"
#include "lasermodeinfo.h"

inline constexpr int LASER_CURVE_POINTS = 16;
// Mode group of a path whose mode record was not found in the document's mode table when the drawing was
// opened (a drawing stored before the table was stored with it, or a damaged one): the path has no mode
// until the user chooses one, and the laser job refuses it rather than burn with a blank record.
inline constexpr int LASER_MODE_GROUP_LOST = -2;

// The 16-point power curve of a laser path (128 bytes): levels, then percentages.
struct tagLASERPOWERCURVE {
    int32_t nLevel[LASER_CURVE_POINTS]; // offset 0
    float fPercent[LASER_CURVE_POINTS]; // offset 64
};
static_assert(sizeof(tagLASERPOWERCURVE) == 128);
static_assert(offsetof(tagLASERPOWERCURVE, fPercent) == 64);

// The default curve: level 16 i + 15 at (i + 1) 100 / 16 percent.
TOOLROUTE_API void SetDefaultPowerCurve(tagLASERPOWERCURVE& curve);

class TOOLROUTE_API CLaserBasePath : public CBasePath {
public:
    CLaserBasePath();
    CLaserBasePath(int srcEleId, int priority);
    ~CLaserBasePath() override;

    int GetMaxPowerOut() override;
    double GetMaxSpeed(int& unit) override;
    // Keeps the mode group index on an entry of the table equal to the path's mode record byte for
    // byte: the current entry when it still matches, else the first equal one, else a new entry
    // appended for the record. A lost mode (LASER_MODE_GROUP_LOST) stays lost: no blank entry is added.
    void UpdateModeInfoGroup(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) override;
    // The first operation added behind the base table: 1 for the kinds that sweep.
    virtual int IsSweepPath();
    // Why the path cannot go into a job: the data its output sends was not made (an engraving without
    // its converted picture); empty when it can. A job with such a path is refused before anything is
    // written, so that no job counts a path as written that sent nothing.
    virtual CString MissingOutput();
    // Why no job can cut the path: a stored speed of no finite number (written by another program); empty
    // when it can. Asked of every laser kind beside MissingOutput.
    CString FieldsMissing() const;

    // Replaces both tables with copies.
    void SetSweepAcctable(CDWordArray& pulses, CWordArray& counts);
    // Copies the 144-byte mode record into the path.
    void SetModeInfoDetail(tagLASERMODEINFO& mode);
    int GetModeGroup() const { return m_nModeGroup; }
    bool IsModeLost() const { return m_nModeGroup == LASER_MODE_GROUP_LOST; }
    // The values the laser parameter pages exchange with the path.
    float GetLaserSpeed() const { return m_fSpeed; }
    void SetLaserSpeed(float speed) { m_fSpeed = speed; }
    int GetPriority() const { return m_nPriority; }
    void SetPriority(int priority) { m_nPriority = priority; }
    int GetMaxPower() const { return m_nMaxPower; }
    void SetMaxPower(int power) { m_nMaxPower = power; }
    void SetModeGroupIndex(int group) { m_nModeGroup = group; }
    const tagLASERMODEINFO& GetModeInfoDetail() const { return m_ModeInfo; }
    const tagLASERPOWERCURVE& GetPowerCurve() const { return m_PowerCurve; }
    void SetPowerCurve(const tagLASERPOWERCURVE& curve) { m_PowerCurve = curve; }
    // laser values by role: the kinds keep them in their kind words (the cut and drill kinds: the
    // mode-kind flag edited as constant power, the minimum power and the length word; the sweep kinds:
    // the two slope powers and the output factor), so they are stored and copied with those words.
    int GetConstantPower() const { return m_nLaserPara1; }
    void SetConstantPower(int on) { m_nLaserPara1 = on; }
    float GetFirstPower() const { return m_fLaserPara2; }
    void SetFirstPower(float percent) { m_fLaserPara2 = percent; }
    float GetMinPower() const;
    void SetMinPower(float percent);
    float GetLaserExtraLength() const;
    void SetLaserExtraLength(float mm);

protected:
    CDWordArray m_SweepPulses; // sweep acceleration periods
    CWordArray m_SweepCounts;  // sweep acceleration repeat counts
    int m_nMaxPower = 0;       // percent
    int32_t m_nLaserPara1 = 0; // kind field
    float m_fLaserPara2 = 0;   // kind field (100.0 for the cut and drill kinds)
    int32_t m_nLaserPara3 = 0; // kind field
    float m_fSpeed = 0;        // working speed
    int m_nModeGroup = -1;     // index of the mode in the document's mode table, -1 none yet
    int32_t m_nLaserPara4 = 0; // kind field
    tagLASERPOWERCURVE m_PowerCurve{};
    int32_t m_nLaserPara5 = 0;     // kind field
    tagLASERMODEINFO m_ModeInfo{}; // copy of the document mode the path uses
};

// The path as a laser kind, or null for every other kind.
inline CLaserBasePath* AsLaserPath(CBasePath* path) {
    return path && path->IsLaserPath() ? dynamic_cast<CLaserBasePath*>(path) : nullptr;
}
