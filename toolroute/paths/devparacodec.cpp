// The codec of the USB controller's 120-word parameter block (layout in activedevice.h).
//
// Encoding kinds: "low" keeps the low 16 bits of an integer field; "trunc" cuts a floating field toward
// zero first (a value that is not finite counts as 0, one beyond the 32-bit range is held at its end);
// "as is" stores a 16-bit field unchanged. Fields kept in finer units than whole numbers (hundredths,
// thousandths) are rounded to that unit. Every word is decoded as an unsigned 16-bit value.
//
// A block read from a controller and written back unchanged gives the same words: every decoded value
// encodes to the word it came from (the name up to its first zero byte, the second record's arc speed as
// derived on decoding).
#include "activedevice.h"
#include "decimalword.h"
#include "wholenumber.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace {

constexpr double kArcLimitEps = 0.00001;
constexpr BYTE kDecodedMark = 13; // device record byte 114 after decoding
constexpr int kDecodedMarkOffset = 114;
// A travel this close to whole hundredths counts as whole (in hundredths of a millimetre).
constexpr double kWholeHundredthEps = 1e-6;

long ToLong(double v) {
    return std::isfinite(v) ? WholeWithin<long>(v, WHOLE_TRUNCATE, INT_MIN, INT_MAX, 0) : 0;
}
WORD Trunc(double v) {
    return (WORD)ToLong(v);
}
// value x 10^decimals, a half rounded up, on the decimal the value stands for (decimalword.h).
WORD RoundHalfUp(tagHELD value, int decimals) {
    return (WORD)ToLong(DecimalWord(value, decimals, DECIMAL_ROUND_UP));
}

// X, Y, Z: steps, remainder, travel, subdivision. A travel finer than hundredths carries its own
// remainder; a travel in whole hundredths (as decoded) keeps the remainder the record holds, so an
// unchanged block is written back word for word.
void PutAxis(WORD* w, const tagDEVICEAXISPARA& axis) {
    const double t = axis.dTravel * 100.0;
    long travel = ToLong(std::floor(t + 0.5));
    long rest = 0;
    if (std::fabs(t - (double)travel) < kWholeHundredthEps) {
        rest = RoundHalfUp(axis.fTravelRest, 3);
    } else {
        // The travel in the block's units of 0.00001 mm, a half up, on the travel's own digits (2.123455
        // is 212345.5 units, 212346, where its binary value is a hair under the half).
        const long units = ToLong(DecimalWord(axis.dTravel, 5, DECIMAL_ROUND_UP));
        rest = units - travel * 1000;
        if (rest < 0) { // the rest word is unsigned: take one hundredth off the travel instead
            travel -= 1;
            rest += 1000;
        }
    }
    w[0] = (WORD)axis.nSteps;
    w[1] = (WORD)rest;
    w[2] = (WORD)travel;
    w[3] = (WORD)axis.nSubdivide;
}
void GetAxis(const WORD* w, tagDEVICEAXISPARA& axis) {
    axis.nSteps = w[0];
    axis.fTravelRest = (float)(w[1] / 1000.0);
    axis.dTravel = w[2] / 100.0;
    axis.nSubdivide = w[3];
}

// Words 36-62 (first record) or 66-92 (second record).
void PutSpeed(WORD* w, const tagSPEEDPARA& s) {
    w[0] = Trunc(s.dSpeed);
    w[1] = Trunc(s.dJumpSpeed);
    w[2] = Trunc(s.dWorkSpeed);
    w[3] = Trunc(DecimalValue(s.fSlowDownSpeed));
    w[4] = (WORD)s.nStartRate;
    w[5] = Trunc(s.dSpeedCopy);
    w[6] = Trunc(s.dLiftSpeed);
    // Stored in hundredths: rounded, since a decoded 28.07f is 2806.99... hundredths.
    w[7] = RoundHalfUp(s.fCompensation1, 2);
    w[8] = RoundHalfUp(s.fCompensation2, 2);
    w[9] = (WORD)s.nCompensation3;
    w[10] = s.nCornerSpeed;
    w[11] = (WORD)s.nSweepRampPulses;
    for (int k = 0; k < SPEED_ACC_LEVELS; ++k) {
        w[12 + 3 * k] = (WORD)s.level[k].nUsed;
        w[13 + 3 * k] = Trunc(s.level[k].dSpeed);
        w[14 + 3 * k] = Trunc(s.level[k].dAcc);
    }
}
void GetSpeed(const WORD* w, tagSPEEDPARA& s) {
    s.dSpeed = w[0];
    s.dJumpSpeed = w[1];
    s.dWorkSpeed = w[2];
    s.fSlowDownSpeed = w[3];
    s.nStartRate = (int16_t)w[4];
    s.dSpeedCopy = w[5];
    s.dLiftSpeed = w[6];
    s.fCompensation1 = (float)(w[7] / 100.0);
    s.fCompensation2 = (float)(w[8] / 100.0);
    s.nCompensation3 = w[9];
    s.nCornerSpeed = w[10];
    s.nSweepRampPulses = (int16_t)w[11];
    for (int k = 0; k < SPEED_ACC_LEVELS; ++k) {
        s.level[k].nUsed = w[12 + 3 * k];
        s.level[k].dSpeed = w[13 + 3 * k];
        s.level[k].dAcc = w[14 + 3 * k];
    }
}

// The arc speed of the highest-numbered radius limit in use; the record keeps its own without one.
void DeriveArcSpeed(tagSPEEDPARA& s) {
    for (int k = SPEED_ACC_LEVELS - 1; k >= 0; --k)
        if (s.nArcRadius[k] > kArcLimitEps) {
            s.nArcSpeed = (int16_t)s.nArcSpeedTable[k];
            return;
        }
}

} // namespace

long FillDevPara(WORD* w, tagDEVICEPARA& d, tagSPEEDPARA& s1, tagSPEEDPARA& s2) {
    std::memset(w, 0, DEV_PARA_WORDS * sizeof(WORD));
    std::memcpy(w, d.szDeviceName, strnlen(d.szDeviceName, 12));
    w[6] = (WORD)d.nWord6;
    w[7] = (WORD)d.nRangeX;
    w[8] = (WORD)d.nRangeY;
    w[9] = (WORD)d.nRangeZ;
    w[10] = (WORD)d.nLimitValue1;
    w[11] = (WORD)d.nZSpeedLimit;
    PutAxis(w + 12, d.axis[0]);
    w[16] = (WORD)d.nOutputMode;
    w[17] = (WORD)d.nPulseFreqChoice;
    PutAxis(w + 18, d.axis[1]);
    w[22] = (WORD)d.nPulseWidth;
    w[23] = (WORD)d.nMachineDelay;
    PutAxis(w + 24, d.axis[2]);
    w[28] = d.wInputLevels;
    w[29] = d.wInputsInUse;
    w[30] = (WORD)d.axis[3].nSteps;
    w[31] = RoundHalfUp(d.axis[3].fTravelRest, 3);
    w[32] = RoundHalfUp(d.axis[3].dTravel, 2);
    w[33] = (WORD)d.axis[3].nSubdivide;
    w[34] = (WORD)d.nLength1;
    w[35] = (WORD)d.nLength2;
    PutSpeed(w + 36, s1);
    w[63] = (WORD)d.nBaseCount;
    w[64] = d.wPortLevel1;
    w[65] = d.wPortLevel2;
    PutSpeed(w + 66, s2);
    w[93] = (WORD)s2.nArcSpeed;
    w[94] = (WORD)d.nLimitChoice;
    w[95] = Trunc(DecimalValue(s1.fAccLength));
    w[101] = Trunc(DecimalValue(s2.fAccLength));
    w[107] = (WORD)d.nPulseFreqChoice2;
    w[113] = Trunc(DecimalValue(s1.fFinalAcc));
    w[119] = Trunc(DecimalValue(s2.fFinalAcc));
    for (int k = 0; k < SPEED_ACC_LEVELS; ++k) {
        w[96 + k] = (WORD)s1.nArcRadius[k];
        w[102 + k] = (WORD)s1.nArcSpeedTable[k];
        w[108 + k] = (WORD)s2.nArcRadius[k];
        w[114 + k] = (WORD)s2.nArcSpeedTable[k];
    }
    return DEV_PARA_WORDS;
}

long GetDevPara(WORD* w, tagDEVICEPARA& d, tagSPEEDPARA& s1, tagSPEEDPARA& s2) {
    std::memcpy(d.szDeviceName, w, 12);
    d.szDeviceName[12] = 0;
    d.nWord6 = w[6];
    d.nRangeX = w[7];
    d.nRangeY = w[8];
    d.nRangeZ = w[9];
    d.nLimitValue1 = w[10];
    d.nZSpeedLimit = w[11];
    GetAxis(w + 12, d.axis[0]);
    d.nOutputMode = w[16];
    d.nPulseFreqChoice = w[17];
    GetAxis(w + 18, d.axis[1]);
    d.nPulseWidth = w[22];
    d.nMachineDelay = w[23];
    GetAxis(w + 24, d.axis[2]);
    d.wInputLevels = w[28];
    d.wInputsInUse = w[29];
    GetAxis(w + 30, d.axis[3]);
    d.nLength1 = (int16_t)w[34];
    d.nLength2 = (int16_t)w[35];
    GetSpeed(w + 36, s1);
    d.nBaseCount = (int16_t)w[63];
    d.wPortLevel1 = w[64];
    d.wPortLevel2 = w[65];
    GetSpeed(w + 66, s2);
    s2.nArcSpeed = (int16_t)w[93];
    d.nLimitChoice = (int16_t)w[94];
    s1.fAccLength = w[95];
    s2.fAccLength = w[101];
    d.nPulseFreqChoice2 = (int16_t)w[107];
    s1.fFinalAcc = w[113];
    s2.fFinalAcc = w[119];
    for (int k = 0; k < SPEED_ACC_LEVELS; ++k) {
        s1.nArcRadius[k] = w[96 + k];
        s1.nArcSpeedTable[k] = w[102 + k];
        s2.nArcRadius[k] = w[108 + k];
        s2.nArcSpeedTable[k] = w[114 + k];
    }
    reinterpret_cast<BYTE*>(&d)[kDecodedMarkOffset] = kDecodedMark;
    DeriveArcSpeed(s2);
    DeriveArcSpeed(s1);
    return DEV_PARA_WORDS;
}
