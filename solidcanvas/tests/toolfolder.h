// A fresh temporary program folder per test, and helpers to read and write the tool library file there
// byte for byte.
#pragma once

#include "qdtesttmp.h"
#include "solidcanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A tool with its name and values; the id is -1 (not yet added).
inline tagTOOLPARA MakeTool(const char* name, int shape, double top, double bottom = 0, double radius = 0,
                            double angle = 0) {
    tagTOOLPARA t;
    std::memset(&t, 0, sizeof t);
    t.nID = -1;
    std::strncpy(t.szName, name, sizeof t.szName - 1);
    t.nToolType = shape;
    t.dTopWidth = top;
    t.dBottomWidth = bottom;
    t.dRadius = radius;
    t.dAngle = angle;
    return t;
}

class ToolFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("solidcanvas-test-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_native = tmpl;
        winport::SetProgramFolder(m_native.c_str());
    }
    void TearDown() override {
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_native);
    }

    std::string Native(const std::string& name) const { return m_native + "/" + name; }
    Bytes Read(const std::string& name = "ToolPara.dat") const {
        std::ifstream in(Native(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const Bytes& bytes, const std::string& name = "ToolPara.dat") const {
        std::ofstream out(Native(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    // A library of these tools (ids as they are) behind a zero active record, with this stored count.
    void WriteLibrary(const std::vector<tagTOOLPARA>& tools, int32_t count) const {
        Bytes b(sizeof(tagTOOLPARA), 0);
        const auto* c = reinterpret_cast<const uint8_t*>(&count);
        b.insert(b.end(), c, c + 4);
        for (const tagTOOLPARA& t : tools) {
            const auto* p = reinterpret_cast<const uint8_t*>(&t);
            b.insert(b.end(), p, p + sizeof t);
        }
        Write(b);
    }
    // Adds tools named "T0", "T1", ... (flat, top width 1, 2, ...) through the library.
    void AddTools(int n) const {
        for (int i = 0; i < n; ++i) {
            std::string name = "T" + std::to_string(i);
            tagTOOLPARA t = MakeTool(name.c_str(), TOOL_SHAPE_FLAT, i + 1.0);
            ASSERT_EQ(AddToolPara(t), i);
        }
    }
    int32_t StoredCount() const {
        Bytes b = Read();
        int32_t c = 0;
        if (b.size() >= 116)
            std::memcpy(&c, b.data() + 112, 4);
        return c;
    }
    tagTOOLPARA StoredRecord(int i) const {
        Bytes b = Read();
        tagTOOLPARA t;
        std::memset(&t, 0xEE, sizeof t);
        if (b.size() >= 116 + 112 * (size_t)(i + 1))
            std::memcpy(&t, b.data() + 116 + 112 * i, sizeof t);
        return t;
    }

    std::string m_native;
};
