// Both pictures are drawn with SRCINVERT, so their background is black (it leaves the screen as it is)
// and their marks are white (they invert it).
#include "zoomres.h"
#include "packeddib.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UINT kContextMenu = 1413;
constexpr UINT kZoomOperMenu = 1401;

const char* const kCursorNames[] = {
    "ZoomRect",      "CURZOOMMOVE",    "CURMOVELEFT",       "CURMOVERIGHT",    "CURMOVETOP",
    "CURMOVEBOTTOM", "CURMOVELEFTTOP", "CURMOVELEFTBOTTOM", "CURMOVERIGHTTOP", "CURMOVERIGHTBOTTOM"};

// A black picture on which marks are set white.
class Mask {
public:
    Mask(int width, int height) : m_w(width), m_h(height), m_pixels((size_t)width * height, RGB(0, 0, 0)) {}
    void Fill(int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y <= std::min(y1, m_h - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, m_w - 1); ++x)
                m_pixels[(size_t)y * m_w + x] = RGB(255, 255, 255);
    }
    void Frame(int x0, int y0, int x1, int y1) {
        Fill(x0, y0, x1, y0);
        Fill(x0, y1, x1, y1);
        Fill(x0, y0, x0, y1);
        Fill(x1, y0, x1, y1);
    }
    std::vector<BYTE> Dib() const { return flatcanvasres::PackedDib24(m_w, m_h, m_pixels); }

private:
    int m_w, m_h;
    std::vector<COLORREF> m_pixels;
};

// Three 8 x 8 handle cells side by side: plain (a frame), marked (a full square), selected (a small one).
std::vector<BYTE> HandleCells() {
    Mask cells(24, 8);
    cells.Frame(0, 0, 7, 7);
    cells.Fill(8, 0, 15, 7);
    cells.Fill(18, 2, 21, 5);
    return cells.Dib();
}

// The pan anchor: a ring round the centre with an arrow head towards each side.
std::vector<BYTE> PanAnchor() {
    Mask anchor(32, 32);
    anchor.Frame(13, 13, 18, 18);
    for (int k = 0; k < 5; ++k) {
        anchor.Fill(15 - k, 2 + k, 16 + k, 2 + k);   // up
        anchor.Fill(15 - k, 29 - k, 16 + k, 29 - k); // down
        anchor.Fill(2 + k, 15 - k, 2 + k, 16 + k);   // left
        anchor.Fill(29 - k, 15 - k, 29 - k, 16 + k); // right
    }
    return anchor.Dib();
}

std::vector<winport::MenuItemTemplate> ContextMenu() {
    using Item = winport::MenuItemTemplate;
    Item zoom{0,
              "Zoom",
              {{41001, "Whole page", {}},
               {41002, "Active element", {}},
               {41003, "Selection", {}},
               {41006, "All elements", {}},
               {0, "", {}},
               {41004, "Previous view", {}},
               {41000, "Zoom rectangle", {}},
               {41008, "Pan", {}}}};
    Item lineArc{0, "Line and arc", {}};
    const char* styles[] = {"Style 1",         "Style 2",          "Style 3", "Style 4", "Style 5",
                            "Second style on", "Second style off", "Close",   "Finish"};
    for (UINT i = 0; i < 9; ++i)
        lineArc.items.push_back({41010 + i, styles[i], {}});
    // The cut-position editing tool's commands.
    Item cutPositions{0,
                      "Cut positions",
                      {{41060, "Add", {}},
                       {41061, "Delete", {}},
                       {41063, "Set start", {}},
                       {41064, "Reverse", {}},
                       {41065, "Inside and outside", {}},
                       {0, "", {}},
                       {41062, "Finish", {}}}};
    return {zoom, lineArc, cutPositions};
}

// The zoom tools that a host appends to its own menus.
std::vector<winport::MenuItemTemplate> ZoomOperMenu() {
    winport::MenuItemTemplate zoom{0,
                                   "Zoom",
                                   {{41000, "Zoom rectangle", {}},
                                    {41008, "Pan", {}},
                                    {41001, "Whole page", {}},
                                    {41004, "Previous view", {}}}};
    return {zoom};
}

} // namespace

namespace flatcanvasres {

void RegisterZoomResources() {
    for (const char* name : kCursorNames)
        winport::RegisterCursor(name);
    const std::vector<BYTE> cells = HandleCells();
    ::RegisterBitmapResource("BMPSLCTLOCK", cells.data(), cells.size());
    const std::vector<BYTE> anchor = PanAnchor();
    ::RegisterBitmapResource("ZOOMMOVE", anchor.data(), anchor.size());
    winport::RegisterMenu(kContextMenu, ContextMenu());
    winport::RegisterMenu(kZoomOperMenu, ZoomOperMenu());
}

void UnregisterZoomResources() {
    for (const char* name : kCursorNames)
        winport::UnregisterCursor(name);
    ::UnregisterBitmapResource("BMPSLCTLOCK");
    ::UnregisterBitmapResource("ZOOMMOVE");
    winport::UnregisterMenu(kContextMenu);
    winport::UnregisterMenu(kZoomOperMenu);
}

} // namespace flatcanvasres
