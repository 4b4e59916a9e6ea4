// Two strips of seven 16 x 16 marks, drawn with SRCINVERT (black leaves the screen, white inverts it).
// Rotate and skew strip (1009): corner marks at 0 (left-top), 16 (right-top), 32 (left-bottom),
// 48 (right-bottom), horizontal skew at 64, vertical skew at 80, centre at 96. Stretch strip (1441): the
// same corners, then x stretch at 64, y stretch at 80, centre at 96.
#include "transres.h"
#include "packeddib.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kTransMarks = 1009;
constexpr UINT kStretchMarks = 1441;
const char* const kCursorNames[] = {"CURROTATE", "CURVERTKREW", "CURHORZKREW"};

class Strip {
public:
    Strip() : m_pixels((size_t)kW * kH, RGB(0, 0, 0)) {}
    void Set(int x, int y) {
        if (x >= 0 && x < kW && y >= 0 && y < kH)
            m_pixels[(size_t)y * kW + x] = RGB(255, 255, 255);
    }
    void HLine(int x0, int x1, int y) {
        for (int x = x0; x <= x1; ++x)
            Set(x, y);
    }
    void VLine(int x, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            Set(x, y);
    }
    // A corner mark pointing to the corner (dx, dy of +1 or -1) in cell at x0.
    void Corner(int x0, int dx, int dy) {
        const int cx = dx < 0 ? x0 + 3 : x0 + 12, cy = dy < 0 ? 3 : 12;
        HLine(std::min(cx, cx - 6 * dx), std::max(cx, cx - 6 * dx), cy);
        VLine(cx, std::min(cy, cy - 6 * dy), std::max(cy, cy - 6 * dy));
    }
    void Centre(int x0) {
        HLine(x0 + 3, x0 + 12, 7);
        VLine(x0 + 7, 3, 12);
        HLine(x0 + 5, x0 + 9, 5), HLine(x0 + 5, x0 + 9, 9);
        VLine(x0 + 5, 5, 9), VLine(x0 + 9, 5, 9);
    }
    std::vector<BYTE> Dib() const { return flatcanvasres::PackedDib24(kW, kH, m_pixels); }

    static constexpr int kW = 112, kH = 16;

private:
    std::vector<COLORREF> m_pixels;
};

std::vector<BYTE> Marks(bool stretch) {
    Strip s;
    s.Corner(0, -1, -1);
    s.Corner(16, 1, -1);
    s.Corner(32, -1, 1);
    s.Corner(48, 1, 1);
    // A double arrow along x, and one along y (stretch); a slanted pair (skew).
    for (int k = 0; k < 3; ++k) {
        if (stretch) {
            s.HLine(64 + 2, 64 + 13, 7);
            s.VLine(64 + 2 + k, 7 - k, 7 + k), s.VLine(64 + 13 - k, 7 - k, 7 + k);
            s.VLine(80 + 7, 2, 13);
            s.HLine(80 + 7 - k, 80 + 7 + k, 2 + k), s.HLine(80 + 7 - k, 80 + 7 + k, 13 - k);
        } else {
            s.HLine(64 + 4, 64 + 13, 4), s.HLine(64 + 2, 64 + 11, 11);
            s.VLine(80 + 4, 2, 11), s.VLine(80 + 11, 4, 13);
        }
    }
    s.Centre(96);
    return s.Dib();
}

} // namespace

namespace flatcanvasres {

void RegisterTransResources() {
    for (const char* name : kCursorNames)
        winport::RegisterCursor(name);
    const std::vector<BYTE> trans = Marks(false), stretch = Marks(true);
    ::RegisterBitmapResource(MAKEINTRESOURCE(kTransMarks), trans.data(), trans.size());
    ::RegisterBitmapResource(MAKEINTRESOURCE(kStretchMarks), stretch.data(), stretch.size());
}

void UnregisterTransResources() {
    for (const char* name : kCursorNames)
        winport::UnregisterCursor(name);
    ::UnregisterBitmapResource(MAKEINTRESOURCE(kTransMarks));
    ::UnregisterBitmapResource(MAKEINTRESOURCE(kStretchMarks));
}

} // namespace flatcanvasres
