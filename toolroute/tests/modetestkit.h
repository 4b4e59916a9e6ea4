// What the tests of the laser pages' modes share: a user's mode, the whole job a path writes, and a page
// folder whose colour sheets have a palette and whose mode file a test writes and reads back.
#pragma once

#include "colormanage.h"
#include "laserfilejob.h"
#include "lasermodefile.h"
#include "pagelaserbase.h"
#include "pagetestkit.h"
#include "sheetpartcolorfill.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace modetest {

using ModeList = CArray<tagLASERMODEINFO, tagLASERMODEINFO&>;

// A user's mode with a power table of its own (none of them what the pages build) and pulse frequency 1000.
inline tagLASERMODEINFO UserMode(const char* name, uint8_t power, uint8_t kind = 0) {
    tagLASERMODEINFO m{};
    memcpy(m.szName, name, strlen(name));
    m.byKind = kind;
    m.byPower = power;
    m.byMinPower = 10;
    m.nStartPower = (int16_t)(kind < 2 ? 20 : power);
    m.nStartTime = 5;
    m.nPulseFreq = 1000;
    m.nScale = 100;
    m.nSpeed = 200;
    m.nPowerPoints = 3;
    m.nPowerX[1] = 100, m.nPowerY[1] = 50;
    m.nPowerX[2] = 200, m.nPowerY[2] = 100;
    return m;
}

// The whole job a laser path writes, from the start of its output to its end record.
struct PathJob : LaserFileJob {
    void TestBody() override {}
    std::vector<uint8_t> Of(CBasePath& path) {
        SetUp();
        Run(path, false);
        return written;
    }
};

// A page folder whose colour sheets have a palette of 16 distinct colours.
class ModeFolderTest : public PageFolderTest {
protected:
    void SetUp() override {
        PageFolderTest::SetUp();
        tagDesignPalette palette{};
        palette.nColorNum = 16;
        for (int i = 0; i < 16; ++i)
            palette.crColor[i] = RGB(i, 100, 200);
        CString paletteFile;
        GetSystemParaFileName(paletteFile);
        ASSERT_TRUE(WriteSystemPara(paletteFile, DESIGN_PALETTE_BLOCK, &palette));
    }
    // The user's mode file holding these modes.
    static void SaveUsers(std::initializer_list<tagLASERMODEINFO> modes) {
        ModeList list;
        for (tagLASERMODEINFO m : modes)
            list.Add(m);
        ASSERT_TRUE(SaveModeInfoToFile(LaserModeFileName(), list));
    }
    static std::vector<char> FileBytes() {
        std::ifstream in(winport::NativePath(LaserModeFileName()), std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    static CPageLaserBase& LaserPage(CPropertySheet& s) { return *static_cast<CPageLaserBase*>(s.GetPage(0)); }
};

} // namespace modetest
