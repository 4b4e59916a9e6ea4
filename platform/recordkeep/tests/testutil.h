// Helpers of the element-set tests: a set with the default palette, elements made the way the views
// make them, and archives over temporary files.
#pragma once

#include "recordkeep.h"
#include "shapemerge.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace rktest {

inline CColorManage DefaultPalette() {
    tagCOLORSET colours;
    tagDesignPalette palette;
    CColorManage::GetDefaultColorSet(colours);
    CColorManage::GetDefaultPalette(palette);
    return CColorManage(colours, palette);
}

// A set linked with its own journal.
struct Doc {
    CEleSet set{DefaultPalette()};
    CUndoRedo undo;
    Doc() { set.SetUndoRedo(&undo); }
    void Start() {
        CDPoint origin(0, 0);
        undo.StartANewUndo(origin, 1.0);
    }
    void End() { undo.EndANewUndo(); }
};

inline int AddRings(CEleSet& set, CRingArray& rings, int colour = 0, int page = 0, int kind = 14) {
    tagELEATTRIBUTE attr;
    attr.color = colour;
    CDRect rect = rings.GetOutRect();
    const int index = set.GetGraphSet()->AddRingArray(page, rings, rect, &attr, 1, kind);
    return set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
}

inline int AddSquare(CEleSet& set, double l, double t, double r, double b, int colour = 0, int page = 0) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(l, t), CDPoint(r, b), 0);
    return AddRings(set, rings, colour, page);
}

// A 10 x 10 square with a 4 x 4 hole in its middle, at (x, y).
inline int AddHoled(CEleSet& set, double x, double y) {
    CRingArray rings;
    rings.AddRectangle(CDPoint(x, y), CDPoint(x + 10, y + 10), 0);
    rings.AddRectangle(CDPoint(x + 3, y + 3), CDPoint(x + 7, y + 7), 0);
    return AddRings(set, rings);
}

inline int AddTable(CEleSet& set, double x, double y, double w, double h, int rows, int cols, int page = 0) {
    const int index = set.GetTableSet()->AddAnTable(CDPoint(x, y), CDSize(w, h), rows, cols, 0.2, page);
    return set.AddAnEle(MorGetTableSetIndex(&set), index, page, 0);
}

// A 2 x 2 picture of 24-bit pixels in a global block.
inline HDIB SmallDib() {
    const DWORD rowBytes = 8; // 2 pixels x 3 bytes, padded to 4
    const DWORD bytes = sizeof(BITMAPINFOHEADER) + rowBytes * 2;
    HDIB dib = GlobalAlloc(GMEM_MOVEABLE, bytes);
    BYTE* p = (BYTE*)GlobalLock(dib);
    std::memset(p, 0, bytes);
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)p;
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = 2;
    h->biHeight = 2;
    h->biPlanes = 1;
    h->biBitCount = 24;
    h->biCompression = BI_RGB;
    h->biSizeImage = rowBytes * 2;
    BYTE* bits = p + sizeof(BITMAPINFOHEADER);
    bits[0] = 0x00, bits[1] = 0x00, bits[2] = 0xFF; // red, blue, green, yellow
    bits[3] = 0xFF, bits[4] = 0x00, bits[5] = 0x00;
    bits[8] = 0x00, bits[9] = 0xFF, bits[10] = 0x00;
    bits[11] = 0x00, bits[12] = 0xFF, bits[13] = 0xFF;
    GlobalUnlock(dib);
    return dib;
}

inline int AddPicture(CEleSet& set, const CDRect& rect, int page = 0) {
    HDIB dib = SmallDib();
    const int index = set.GetImageSet()->AddAnImage(dib, rect, page);
    GlobalFree(dib);
    return set.AddAnEle(MorGetImageSetIndex(&set), index, page, 0);
}

// Rectangles equal within 0.001 mm (outline rectangles carry a little slack).
inline bool SameRect(const CDRect& a, const CDRect& b) {
    return std::fabs(a.left - b.left) < 1e-3 && std::fabs(a.right - b.right) < 1e-3 &&
           std::fabs(a.top - b.top) < 1e-3 && std::fabs(a.bottom - b.bottom) < 1e-3;
}

inline double Area(CEleSet& set, int id) {
    CRingArray rings;
    set.GetRealGraphRing(rings, id);
    return GetRegionArea(rings);
}

// The cause of the archive exception that f throws, or -1 when it throws none; the exception is ended.
template <typename F> int ArchiveCause(F f) {
    try {
        f();
    } catch (CArchiveException* e) {
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

// A temporary file that goes away with the object.
struct TempFile {
    std::string path;
    // In a folder of this process's own, so that opening a name never scans a crowded folder; in memory
    // where the system has a memory file system, since closing an archive syncs its file.
    explicit TempFile(const char* name) {
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
        const auto folder = base / ("recordkeep_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / name).string();
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        std::filesystem::remove(std::filesystem::path(path).parent_path(), ec); // once it is empty
    }
    std::vector<BYTE> Bytes() const {
        CFile f(path.c_str(), CFile::modeRead);
        std::vector<BYTE> b((size_t)f.GetLength());
        if (!b.empty())
            f.Read(b.data(), (UINT)b.size());
        return b;
    }
    void Write(const std::vector<BYTE>& b) const {
        CFile f(path.c_str(), CFile::modeCreate | CFile::modeWrite);
        if (!b.empty())
            f.Write(b.data(), (UINT)b.size());
    }
};

const COLORREF kWhite = RGB(255, 255, 255);

// A white 32-bit surface, and a drawing context mapping one millimetre to one pixel whose handle cells are
// white, so that a handle inverts an 8 x 8 block.
struct Canvas {
    CDC dc;
    CBitmap bm;
    CBitmap* old = nullptr;
    CDrawOutput out;
    int w = 160, h = 120;
    Canvas() {
        dc.CreateCompatibleDC(nullptr);
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bm);
        dc.FillSolidRect(0, 0, w, h, kWhite);
        out.SetDeviceRes(100, 100);
        out.SetShowScale(1.0);
        out.SetYAxisDrct(1);
        out.SetClientOrg(CDPoint(0, 0));
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        out.GetFlagBmp()->CreateBitmap(24, 8, 1, 32, nullptr);
        CBitmap* o = mem.SelectObject(out.GetFlagBmp());
        mem.FillSolidRect(0, 0, 24, 8, kWhite);
        mem.SelectObject(o);
    }
    ~Canvas() { dc.SelectObject(old); }
    std::vector<COLORREF> Pixels() const {
        std::vector<COLORREF> v;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v.push_back(dc.GetPixel(x, y));
        return v;
    }
};

// A 2 x 3 table (30 x 20 at the origin) under edit.
struct TableDoc : Doc {
    CTableSet* tables = set.GetTableSet();
    int id = AddTable(set, 0, 0, 30, 20, 2, 3); // rows at y 10, columns at x 10 and 20
    int index = set.GetEleTypeID(id);
    TableDoc() {
        tables->SetActiveTypeID(index);
        tables->SetActive(1);
    }
    int Press(CDPoint p, int page = 0) { return tables->OnLButtonDown(nullptr, nullptr, MK_LBUTTON, &p, page); }
    int Move(CDPoint p) { return tables->OnMouseMove(nullptr, nullptr, MK_LBUTTON, &p, 0); }
    int Release(CDPoint p) { return tables->OnLButtonUp(nullptr, nullptr, 0, &p, 0); }
    void Drag(CDPoint a, CDPoint b) {
        Press(a);
        Move((a + b) * 0.5);
        Release(b);
    }
    std::vector<int> Sel() {
        int r0, c0, r1, c1;
        if (!tables->GetSelCells(r0, c0, r1, c1))
            return {};
        return {r0, c0, r1, c1};
    }
    CTableItem* T() { return tables->GetItem(index); }
};

// The cause of the exception that loading the file into the set throws; -1 for none.
inline int LoadCause(const TempFile& tmp, Doc& target) {
    return ArchiveCause([&] {
        CFile f(tmp.path.c_str(), CFile::modeRead);
        CArchive ar(&f, CArchive::load);
        target.set.Serialize(ar);
    });
}

// good with value written over it at offset, loaded: refused as a bad index, leaving the set empty.
template <typename T>
void ExpectPatchRefused(const TempFile& tmp, const std::vector<BYTE>& good, size_t offset, T value, const char* what) {
    std::vector<BYTE> b = good;
    std::memcpy(b.data() + offset, &value, sizeof value);
    tmp.Write(b);
    Doc target;
    EXPECT_EQ(LoadCause(tmp, target), CArchiveException::badIndex) << what;
    EXPECT_EQ(target.set.GetEleNumber(), 0) << what;
}

} // namespace rktest
