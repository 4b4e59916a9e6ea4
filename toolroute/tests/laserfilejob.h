// A laser job file of the tests: the start of a USB job, a path's output into it, the replay of the
// finished job, and the record stream a path must write for given blocks, planned with the planner itself.
#pragma once

#include "../../beamrate/tests/memfile.h"
#include "basepath.h"
#include "beamrate.h"
#include "devicetestkit.h"
#include "entryexit.h"
#include "laserjobfile.h"
#include "pathtables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

typedef CArray<C3DDPoint, C3DDPoint&> Points;
typedef CArray<tagNEWMOVELINE, tagNEWMOVELINE&> Moves;

// One block the test expects: document points (turned into device coordinates here) and their codes.
struct Block {
    std::vector<C3DDPoint> pts;
    std::vector<WORD> codes;
    bool cut;
};

class LaserFileJob : public ::testing::Test {
protected:
    // Called again by the tests that run a table of jobs: each job starts afresh.
    void SetUp() override {
        SetInitToolDrct();
        file.data.clear();
        file.pos = 0;
        pos = C3DDPoint(0, 100, 0);
        std::memset(check, 0, sizeof check);
        maxIndex = 0;
        CString name = "cut";
        ASSERT_GT(LaserWriteStartOutFile(file, dev, speed, speed, periods, counts, p2, c2, 0, job, 0, 0, 0,
                                         nullptr, name),
                  0u);
        start = file.data.size();
    }
    // Runs the path's USB output and replays the finished job.
    void Run(CBasePath& path, bool timed = true) {
        path.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
        written.assign(file.data.begin() + (long)start, file.data.end());
        VectorFile copy;
        copy.data = file.data;
        copy.pos = copy.data.size();
        char endCheck[16];
        std::memcpy(endCheck, check, 16);
        LaserWriteEndOutFile(copy, endCheck, 0, 0, 0, 0, job, 0);
        if (timed && !written.empty()) {
            EXPECT_GT(LaserStimulateOut(copy), 0u);
        }
    }
    // The stream the path must write for these blocks: header and table, the blocks planned with the
    // same planner (cut records corrected), the end record; also the check and the speed-index maximum.
    // Drill blocks plan travel in the planner's direct mode and correct on raw pulse counts.
    std::vector<uint8_t> Expected(tagLASERMODEINFO mode, double cutSpeed, const std::vector<Block>& blocks,
                                  bool drill, char* expCheck, int& expMax) {
        std::vector<uint8_t> out;
        auto put = [&](const tagNEWMOVELINE& r) {
            const auto* b = reinterpret_cast<const uint8_t*>(&r);
            out.insert(out.end(), b, b + 16);
            for (int k = 0; k < 16; ++k)
                expCheck[k] ^= (char)b[k];
        };
        std::memset(expCheck, 0, 16);
        expMax = 0;
        tagNEWMOVELINE header;
        std::memcpy(&header, written.data(), 16);
        put(header);
        BYTE table[POWER_TABLE_SIZE];
        BuildPowerTable(table, mode);
        for (int r = 0; r < 16; ++r) {
            tagNEWMOVELINE rec;
            std::memcpy(&rec, table + 16 * r, 16);
            put(rec);
        }
        tagSPEEDPARA planSpeed = speed;
        planSpeed.dWorkSpeed = cutSpeed;
        tagNEWMOVELINE last = header;
        for (const Block& b : blocks) {
            Points pts;
            CWordArray codes;
            for (size_t k = 0; k < b.pts.size(); ++k) {
                C3DDPoint q(b.pts[k].x, job.Height() - b.pts[k].y, b.pts[k].z);
                pts.Add(q);
                codes.Add(b.codes[k]);
            }
            Moves moves;
            GetLaserRealNewMoveLineArray(moves, pts, codes, periods, counts, drill && !b.cut, dev, planSpeed,
                                         0, 0, 0);
            for (INT_PTR i = 0; i < moves.GetSize(); ++i) {
                tagNEWMOVELINE m = moves[i];
                expMax = std::max<int>(expMax, m.nSpeedIndex);
                if (b.cut) {
                    last = m;
                    const double unit = drill ? 1 : 0.01;
                    const double lx = m.nX * unit, ly = m.nY * unit;
                    const double d = m.nX >= m.nY ? lx : ly;
                    m.nZ = d > 0 ? (uint16_t)(int)((std::hypot(lx, ly) / d - 1) * 256) : 0;
                }
                put(m);
            }
        }
        last.nX = 0x8008;
        put(last);
        return out;
    }
    void ExpectStream(tagLASERMODEINFO mode, double cutSpeed, const std::vector<Block>& blocks, bool drill) {
        char expCheck[16];
        int expMax = 0;
        ASSERT_GE(written.size(), 16u);
        const std::vector<uint8_t> expected = Expected(mode, cutSpeed, blocks, drill, expCheck, expMax);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        EXPECT_EQ(0, std::memcmp(check, expCheck, 16));
        EXPECT_EQ(maxIndex, expMax);
    }
    uint16_t HeaderWord(int k) const {
        uint16_t w;
        std::memcpy(&w, written.data() + 2 * k, 2);
        return w;
    }

    tagDEVICEPARA dev = devicetest::LaserDevice();
    tagSPEEDPARA speed = devicetest::LaserSpeed();
    CDWordArray periods, p2;
    CWordArray counts, c2;
    CDRect job{0, 0, 100, 100};
    VectorFile file;
    size_t start = 0;
    C3DDPoint pos{0, 100, 0};
    char check[16] = {};
    int maxIndex = 0;
    std::vector<uint8_t> written;
};

inline C3DDPoint P(double x, double y) {
    return C3DDPoint(x, y, 0);
}
