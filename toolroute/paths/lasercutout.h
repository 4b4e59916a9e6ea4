// The helpers of the laser cut output: the vector correction of cut move records and the rotate cut.
#pragma once

#include "3ddpoint.h"
#include "beamrate.h"
#include "decimalword.h"
#include "drect.h"
#include "dpoint.h"
#include "movestruct.h"
#include "netdevicepara.h"
#include "realequal.h"
#include "sweepwriter.h"
#include "toolroute_api.h"
#include "winport.h"
#include "wholenumber.h"

#include <cmath>

inline double Dist3(const C3DDPoint& a, const C3DDPoint& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
// The length of a polyline in three dimensions.
inline double PolylineLength(CArray<C3DDPoint, C3DDPoint&>& pts) {
    double length = 0;
    for (INT_PTR k = 1; k < pts.GetSize(); ++k)
        length += Dist3(pts[k - 1], pts[k]);
    return length;
}

// Writes the special records and folds them into the check with a maximum of their own, so that they
// never raise the caller's speed-index maximum.
TOOLROUTE_API void WriteFoldedRecords(CFile& file, char* check,
                                      CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& records);

// The planner, the speed field and the pulse lengths of USB and network controllers, for the laser paths
// that write the same blocks to both.
struct UsbLaserForm {
    tagDEVICEPARA& device;
    tagSPEEDPARA& speed;
    void SetCutSpeed(double s) { speed.dWorkSpeed = s; }
    void Plan(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, CArray<C3DDPoint, C3DDPoint&>& pts,
              CWordArray& codes, CDWordArray& periods, CWordArray& counts, int direct = 0) {
        GetLaserRealNewMoveLineArray(moves, pts, codes, periods, counts, direct, device, speed, 0, 0, 0);
    }
    float PulseX() const { return AxisPulse(0); }
    float PulseY() const { return AxisPulse(1); }
    // On the travel the controller counts (with the parameter block's remainder where it carries one).
    float AxisPulse(int axis) const {
        const tagDEVICEAXISPARA& a = device.axis[axis];
        const double d = (double)a.nSteps * a.nSubdivide;
        return !IsExactZero(d) ? (float)(LaserAxisTravel(axis, device) / d) : 0.0f;
    }
};

struct NetLaserForm {
    tagNETDEVICEPARA& device;
    tagNETSPEEDPARA& speed;
    // The speed word drops the fraction of the speed's decimal: 100 mm over a burst of 0.2 ms is 500, a hair
    // less in binary. A speed past the word (a drill burst of 0.003 ms asks 33 333 mm/s) is laid at its
    // largest, 32 767 mm/s: the planner runs every speed past the table's top at the top, so the path runs
    // as fast as the machine can, as it does at any speed the word holds past the top.
    void SetCutSpeed(double s) {
        speed.nWorkSpeed = WholeWithin<int16_t>(DecimalWord(s, 0, DECIMAL_TRUNCATE), WHOLE_TRUNCATE, 0);
    }
    void Plan(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, CArray<C3DDPoint, C3DDPoint&>& pts,
              CWordArray& codes, CDWordArray& periods, CWordArray& counts, int direct = 0) {
        GetNetLaserRealNewMoveLineArray(moves, pts, codes, periods, counts, direct, device, speed, 0, 0, 0);
    }
    float PulseX() const { return AxisPulse(device.axis[0]); }
    float PulseY() const { return AxisPulse(device.axis[1]); }
    static float AxisPulse(const tagNETAXISPARA& a) {
        return a.wPulses != 0 ? (float)((double)a.nLead / ((double)a.wPulses * 10000.0)) : 0.0f;
    }
};

// Word 2 of every move record := trunc((L / D - 1) x 256), L the move's length, D its longer axis (the
// pulse counts weighed by the axes' pulse lengths); 0 for a record without pulses.
TOOLROUTE_API void CorrectCutVectors(CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, float pulseX,
                                     float pulseY);

// r x the counter-clockwise angle from +x to v; 0 when v has no length.
TOOLROUTE_API double GetDirectionArcLength(CDPoint& v, double r);
// out := device with its Z axis describing the rotary axis as a linear axis on a circle of radius r.
TOOLROUTE_API double MakeRotateDevicePara(tagNETDEVICEPARA& out, tagNETDEVICEPARA& device, double r);
// Plans one run of the rotate cut (moves emptied first); returns the run's last point, (0, 0, 0) for a
// run of fewer than two points.
TOOLROUTE_API C3DDPoint OutputRotateRun(C3DDPoint& pos, C3DDPoint& direction, CArray<CDPoint, CDPoint>& run,
                                        CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves, float offset,
                                        CDWordArray& periods, CWordArray& counts, tagNETDEVICEPARA& device,
                                        tagNETSPEEDPARA& speed, double spare);
// Cuts a ring's polyline into runs at vertices turning by at least 180 - splitAngle degrees and appends
// their planned moves; a polyline of fewer than two points adds nothing.
TOOLROUTE_API void SplitRotateRuns(C3DDPoint& pos, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& moves,
                                   CArray<C3DDPoint, C3DDPoint&>& points, CWordArray& codes,
                                   CDWordArray& periods, CWordArray& counts, tagNETDEVICEPARA& device,
                                   tagNETSPEEDPARA& speed, C3DDPoint& direction, float offset,
                                   float splitAngle, float spare);

// The arguments of one path's output, with the controller's form.
template <typename Form> struct LaserOutArgs {
    CFile& file;
    C3DDPoint& pos;
    Form form;
    CDWordArray& periods;
    CWordArray& counts;
    char* check;
    int& maxSpeedIndex;
    CDRect& job;
};
