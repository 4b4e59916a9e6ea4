// Small path kinds and archive helpers shared by the tool-path tests.
#pragma once

#include "basepath.h"
#include "laserbasepath.h"
#include "machinebasepath.h"
#include "pathmanager.h"
#include "winport/dib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace pathtest {

// A bottom-up picture of w x h pixels with `bits` bits a pixel (1: black and white table; 8: greys;
// 24: colours). value(x, r) gives the pixel of row r counted from the bottom: the bit or the level.
inline HDIB Picture(int w, int h, int bits, const std::function<int(int, int)>& value) {
    const int colours = bits == 24 ? 0 : 1 << bits;
    const DWORD row = DibRowBytes(w, (WORD)bits);
    HDIB dib = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + colours * 4 + (size_t)row * h);
    BYTE* p = static_cast<BYTE*>(GlobalLock(dib));
    BITMAPINFOHEADER hdr{sizeof hdr, w, h, 1, (WORD)bits, BI_RGB, row * (DWORD)h, 0, 0, (DWORD)colours, 0};
    std::memcpy(p, &hdr, sizeof hdr);
    RGBQUAD* table = reinterpret_cast<RGBQUAD*>(p + sizeof hdr);
    for (int i = 0; i < colours; ++i) {
        const BYTE v = (BYTE)(i * 255 / (colours - 1));
        table[i] = RGBQUAD{v, v, v, 0};
    }
    BYTE* bitsAt = p + sizeof hdr + colours * 4;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            BYTE* line = bitsAt + (size_t)r * row;
            const int v = value(x, r);
            if (bits == 1)
                line[x / 8] |= (BYTE)((v & 1) << (7 - x % 8));
            else if (bits == 8)
                line[x] = (BYTE)v;
            else
                line[3 * x] = line[3 * x + 1] = line[3 * x + 2] = (BYTE)v;
        }
    GlobalUnlock(dib);
    return dib;
}

// A scratch file in the test's temporary folder, removed afterwards.
class ScratchFile {
public:
    explicit ScratchFile(const char* name)
        : m_path((std::filesystem::temp_directory_path() /
                  (std::string("toolroute_") + std::to_string(::getpid()) + "_" + name))
                     .string()) {}
    ~ScratchFile() { std::remove(m_path.c_str()); }
    const char* Path() const { return m_path.c_str(); }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out;
        if (FILE* f = std::fopen(m_path.c_str(), "rb")) {
            int c;
            while ((c = std::fgetc(f)) != EOF)
                out.push_back((unsigned char)c);
            std::fclose(f);
        }
        return out;
    }
    void SetBytes(const std::vector<unsigned char>& bytes) const {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

private:
    std::string m_path;
};

// Runs store(ar) into a fresh archive file and returns its bytes.
template <typename F> std::vector<unsigned char> Stored(F store) {
    ScratchFile file("store.bin");
    {
        CFile f(file.Path(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&f, CArchive::store);
        store(ar);
        ar.Close();
    }
    return file.Bytes();
}

// Runs load(ar) over the bytes.
template <typename F> void Loaded(const std::vector<unsigned char>& bytes, F load) {
    ScratchFile file("load.bin");
    file.SetBytes(bytes);
    CFile f(file.Path(), CFile::modeRead);
    CArchive ar(&f, CArchive::load);
    load(ar);
}

// Little-endian byte builder for expected records.
struct Bytes {
    std::vector<unsigned char> b;
    template <typename T> Bytes& Put(T v) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(&v);
        b.insert(b.end(), p, p + sizeof(T));
        return *this;
    }
};

// A test kind whose output range, hit answer and kind code are set by the test. Its own record behind
// the base record is one int32 tag.
class TestPath : public CBasePath {
public:
    TestPath(int ele = 0, int priority = 0, int kind = 1) : CBasePath(ele, priority), m_kind(kind) {
        ++s_live;
    }
    ~TestPath() override { --s_live; }
    int GetDesignPathType() override { return m_kind; }
    CDRect GetOutRange(double& zMin, double& zMax) override {
        zMin = zMax = 0;
        return m_range;
    }
    int GetNearPathID(CDPoint&, CRingArray& hit, int& ring, CDPoint& nearPt, double& distance,
                      double) override {
        if (m_hitDist < 0)
            return 0;
        hit.AddPoint(CDPoint(m_tag, 0));
        ring = m_tag;
        nearPt = CDPoint(m_tag, m_tag);
        distance = m_hitDist;
        return 1;
    }
    void MoveEle(double dx, double dy) override {
        CBasePath::MoveEle(dx, dy);
        m_range.OffsetRect(dx, dy);
    }
    void WriteEle(CArchive& ar) override {
        CBasePath::WriteEle(ar);
        ar << m_tag;
    }
    void ReadEle(CPathManager* m, CArchive& ar, int ele, int version) override {
        CBasePath::ReadEle(m, ar, ele, version);
        ar >> m_tag;
    }
    CBasePath* CreateNew() override { return new TestPath(0, m_nPriority, m_kind); }

    // Access to the fields the tests set or read.
    int& Priority() { return m_nPriority; }
    int& Order() { return m_nOrderNum; }
    int& CalcType() { return m_nCalcType; }
    int& SlctColor() { return m_nSlctColor; }
    CDPoint& Seed() { return m_FillSeedPt; }
    int& Dirty() { return m_bDirty; }
    CWordArray& Keys() { return m_KeyIDArray; }

    int m_kind;
    int m_tag = 0;
    double m_hitDist = -1;
    CDRect m_range;
    static inline int s_live = 0;
};

class TestLaserPath : public CLaserBasePath {
public:
    int GetDesignPathType() override { return DESIGN_PATH_LASER_CUT; }
    int& MaxPower() { return m_nMaxPower; }
    tagLASERMODEINFO& Mode() { return m_ModeInfo; }
    tagLASERPOWERCURVE& Curve() { return m_PowerCurve; }
};

class TestMachinePath : public CMachineBasePath {
public:
    int GetDesignPathType() override { return DESIGN_PATH_MACHINE_CUT; }
    float& Total() { return m_fTotalDepth; }
    float& Step() { return m_fLayerDepth; }
    int& Layered() { return m_bLayered; }
    float& Feed() { return m_fFeedSpeed; }
};

} // namespace pathtest
