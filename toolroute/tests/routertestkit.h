// Helpers of the router path tests: tools, text settings, shapes, one path's text output for a key id, and
// the comparison with golden files (the written bytes are left in the temporary folder on a mismatch).
#pragma once

#include "machinebasepath.h"
#include "pathtestkit.h"

#include <fstream>
#include <iterator>
#include <string>

namespace pathtest {

// A router path kind with its key ids and tool fields in reach.
template <class Path> struct Keyed : Path {
    using Path::Path;
    CWordArray& Keys() { return this->m_KeyIDArray; }
    float& Depth() { return this->m_fTotalDepth; }
    float& DepthPara() { return this->m_fMachinePara1; }
    float& Speed() { return this->m_fFeedSpeed; }
    int& Layered() { return this->m_bLayered; }
    float& LayerDepth() { return this->m_fLayerDepth; }
    int32_t& Direction() { return this->m_nMachinePara2; }
};

inline tagTOOLPARA FlatTool(double width) {
    tagTOOLPARA tool{};
    tool.nToolType = TOOL_SHAPE_FLAT;
    tool.dTopWidth = width;
    return tool;
}

inline tagTOOLPARA ConeTool(double angle, double bottom, double top) {
    tagTOOLPARA tool{};
    tool.nToolType = TOOL_SHAPE_VCONE;
    tool.dAngle = angle;
    tool.dBottomWidth = bottom;
    tool.dTopWidth = top;
    return tool;
}

inline tagTEXTFILECFGTYPE TextSettings(int type = TEXTFILE_GCODE, int decimals = 3) {
    tagTEXTFILECFGTYPE cfg{};
    cfg.nType = type;
    cfg.nDecimals = decimals;
    cfg.nHPGLUnits = 1016;
    return cfg;
}

inline void AddSquare(CRingArray& rings, double x, double y, double side) {
    rings.AddRectangle(CDPoint(x, y), CDPoint(x + side, y + side), 0);
}

// The path's output for key id key in a text job of the settings (mode 1), from the head at (0, 0, -safe).
inline std::string TextOutput(CBasePath& path, int key, CDRect job, tagTEXTFILECFGTYPE cfg = TextSettings(),
                              double safe = 2, int mode = 1) {
    ScratchFile file("router.out");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        path.SetStandardTextPara(cfg, mode);
        path.SetActiveKeyID(key);
        path.SetSafeHeight(safe);
        C3DDPoint pos(0, 0, -safe);
        CDWordArray pulses;
        CWordArray counts;
        char check[16] = {};
        int maxIndex = 0;
        path.OutputUSB(f, pos, tagDEVICEPARA{}, tagSPEEDPARA{}, pulses, counts, check, maxIndex, job);
    }
    const auto bytes = file.Bytes();
    return std::string(bytes.begin(), bytes.end());
}

inline std::string GoldenText(const char* name) {
    std::ifstream in(std::string(QD_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Compares with the golden file; on a mismatch the written text is kept beside the temporary files.
inline void ExpectGolden(const std::string& written, const char* name) {
    const std::string golden = GoldenText(name);
    EXPECT_FALSE(golden.empty()) << name;
    if (written != golden) {
        const std::string kept =
            (std::filesystem::temp_directory_path() / (std::string(name) + ".written")).string();
        std::ofstream(kept, std::ios::binary) << written;
        ADD_FAILURE() << name << " differs; written text kept in " << kept;
    }
}

inline int CountLines(const std::string& text, const char* prefix) {
    int n = 0;
    for (size_t at = 0; (at = text.find(prefix, at)) != std::string::npos; at++)
        n += at == 0 || text[at - 1] == '\n';
    return n;
}

} // namespace pathtest
