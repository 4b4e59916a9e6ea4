// The drawing context: document millimetres mapped to the pixels of a device context, and everything the
// views, paths and tools draw through it.
//
// Mapping. S is the show scale, (Ox, Oy) the client origin (the document point at client (0, 0)), M the
// device width in millimetres, P the device width in pixels, H the window height. A document x maps to
// round((x - Ox) P S / M); a document y the same way, and with Y direction 0 (document y up) H minus it.
// round adds 0.5 and truncates toward zero, so -1.7 becomes -1 and -1.2 becomes 0; results beyond
// +-DRAW_COORD_LIMIT are held at that limit.
//
// Two ways of drawing:
// - direct: lines, rectangles, curves, handles, grids and images go to the DC at once, each straight piece
//   clipped to a document rectangle first;
// - buffered: rings and polylines are flattened at one device unit, mapped and collected as paths of client
//   points (consecutive equal points stored once); DrawOut or DrawArrowOut later draw all of them with one
//   Polyline, PolyPolyline, Polygon or PolyPolygon call and empty the buffer. The caller selects pen and
//   brush, and sets the fill mode, before the flush.
//
// Every mapping goes through the virtual CPtoPP (int) and PPtoCP (const CDPoint&), so a derived context
// can map to other units (cutter dots) and keep the buffering and flattening. A derived class that
// overrides them should bring the other overloads back with `using CDrawOutput::PPtoCP;` and
// `using CDrawOutput::CPtoPP;`.
//
// A show scale that is not above 0 draws nothing: the drawing operations return at once and buffer
// nothing. The destructor is not virtual: destroy a derived context through its own type.
#pragma once

#include "drawprim.h"
#include "drect.h"
#include "figure.h"
#include "geomshape_api.h"
#include "intersect.h"
#include "rasterdib.h"

class CRingArray;

// Client coordinates are held within this distance of 0, so that the device's own arithmetic on them
// (widths, differences) cannot overflow.
inline constexpr int DRAW_COORD_LIMIT = 0x3FFFFFFF;
// Initial sizes of the point buffer and the path-length buffer, and the steps by which they grow.
inline constexpr DWORD DRAW_POINT_BUFF_STEP = 8192;
inline constexpr DWORD DRAW_LINE_BUFF_STEP = 1024;
// Longest path the buffered clipped polyline stores before it starts a new one.
inline constexpr DWORD DRAW_MAX_PATH_POINTS = 4000;

class GEOMSHAPE_API CDrawOutput {
public:
    CDrawOutput();
    ~CDrawOutput();
    CDrawOutput(const CDrawOutput&) = delete;
    CDrawOutput& operator=(const CDrawOutput&) = delete;

    // ---- Virtual operations, in the order of the table of virtual operations ----

    // A length of pixels (device units) in document units: (pixels M) / (P S).
    virtual double CPtoPP(int pixels);
    // A document point as a client point.
    virtual CPoint PPtoCP(const CDPoint& point);
    virtual int GetDrawColorIndex();

    // ---- Settings (none of them draws) ----

    int GetDrawStatus() const { return m_nDrawStatus; }
    // 0 screen, 1 printing, 2 cutter output. Returns the previous status.
    int SetDrawStatus(int status);
    double GetShowScale() const { return m_dShowScale; }
    // Returns the new scale.
    double SetShowScale(double scale);
    int GetYAxisDrct() const { return m_nYAxisDrct; }
    // 1: client y grows with document y; 0: document y up, measured from the window height. Returns the
    // new value.
    int SetYAxisDrct(int direction);
    void SetWndHeight(int height) { m_nWndHeight = height; }
    int IsFillOut() const { return m_bFillOut; }
    // Buffered paths are also filled as polygons. Returns the previous flag.
    int SetFillOut(int fill);
    int IsDrawBaseLine() const { return m_bDrawBaseLine; }
    int SetDrawBaseLine(int draw);
    int GetLineWidth() const { return m_nLineWidth; }
    // Returns the new width.
    int SetLineWidth(int width);
    void SetDrawColorIndex(int index) { m_nDrawColorIndex = index; }
    CDPoint GetClientOrg() const { return m_ClientOrg; }
    // Returns the previous origin.
    CDPoint SetClientOrg(CDPoint origin);
    // Device width in millimetres and in pixels, used by every conversion (for printing, the printer's).
    void GetDeviceRes(int& size, int& pixels) const;
    void SetDeviceRes(int size, int pixels);
    // The bitmap whose 8 x 8 cells handles are drawn from; its owner attaches the picture.
    CBitmap* GetFlagBmp() { return &m_FlagBmp; }
    // 1 when no point is buffered.
    int IsBuffEmpty() const { return m_nPointNum == 0 ? 1 : 0; }
    // Eight device units in document units.
    double GetHandleSize() { return CPtoPP(8); }

    // ---- Conversions ----

    int PPtoCP(double length);
    CRect PPtoCP(const CDRect& rect); // normalised
    CSize PPtoCP(const CDSize& size);
    // Document point of a client point; (0, 0) when the scale is not above 0.00001.
    CDPoint CPtoPP(const CPoint& point);
    CDRect CPtoPP(const CRect& rect); // normalised
    CDSize CPtoPP(const CSize& size);
    // Device pixels and millimetres, without the show scale.
    double DPtoLP(int pixels) const;
    int LPtoDP(double mm) const;

    // ---- Buffered drawing: collects client paths; DrawOut or DrawArrowOut draws them ----

    // Clips each segment of the n points and buffers the visible pieces; no path exceeds
    // DRAW_MAX_PATH_POINTS points, a longer one goes on in a new path from its last point.
    void DrawPolyline(CDC* dc, const CDPoint* points, int n, const CDRect& clip);
    // Flattens every ring (unclipped) into the buffer, one path per ring. With draw status 0 a ring of one
    // zero-length figure becomes a small diagonal cross; a ring that maps to one pixel leaves nothing.
    void DrawQuickRing(CDC* dc, CRingArray& rings);
    // The rings cut to the clip rectangle (GetCutRing, filled rings cut as closed ones when the fill flag
    // is set), then DrawQuickRing. A mark point is drawn at once as a plus sign (draw status 0 only).
    void DrawRing(CDC* dc, const CDRect& clip, CRingArray& rings);
    // Draws the buffered paths (filled first when the fill flag is set) and empties the buffer. A failing
    // PolyPolygon or PolyPolyline is replaced by one Polyline per path of two or more points. Returns 0.
    int DrawOut(CDC* dc);
    // Draws a direction arrow at the middle of every segment longer than about six pixels, then the
    // paths (no fall-back), and empties the buffer. Returns 1.
    int DrawArrowOut(CDC* dc);
    // Marks the first point of every buffered path with a cross and the number; keeps the buffer.
    // Returns 1.
    int DrawStartPt(CDC* dc, int number);

    // ---- Basic drawing ----

    // A plus sign of 5 pixels each way at the point; the clip rectangle is not used.
    void DrawPoint(CDC* dc, const CDRect& clip, CDPoint point);
    // The part of the segment inside the clip rectangle; nothing when none is.
    void DrawLine(CDC* dc, const CDRect& clip, CDPoint a, CDPoint b);

    // ---- Direct primitives: drawn at once, each straight piece clipped ----

    // Two diagonals of half-size h (document units) through p.
    void DrawCrossLine(CDC* dc, const CDRect& clip, const CDPoint& p, double h);
    // An arrow of 30 device units ending at tip, along direction, with wings of 10 units at 30 degrees.
    void DrawArrow(CDC* dc, const CDRect& clip, const CDPoint& tip, CDPoint direction);
    // Sides (left, top) - (left, bottom) - (right, bottom) - (right, top) - (left, top).
    void DrawRectangle(CDC* dc, const CDRect& clip, const CDRect& rect);
    // DrawRectangle with a solid black pen of width 1.
    void DrawFrame(CDC* dc, const CDRect& clip, const CDRect& rect);
    // GDI Rectangle of rect with the DC's pen and brush; the first rectangle is not used.
    void FillRectangle(CDC* dc, CDRect unused, CDRect rect);
    // The rectangle turned by slant about its centre.
    void DrawSlantRectangle(CDC* dc, const CDRect& clip, const CDRect& rect, double slant);
    // The turned rectangle with corners of the radius: type 0 round, 1 inverse arcs, 2 cut straight,
    // other types sides only.
    void DrawRoundRectangle(CDC* dc, const CDRect& clip, const CDRect& rect, double slant, double radius,
                            int type);
    void DrawEllipse(CDC* dc, const CDRect& clip, CDPoint centre, double a, double b, double angle);
    // Counter-clockwise from start to end; nothing for a radius below 0.00001 or an end at the centre.
    void DrawEllipseArc(CDC* dc, const CDRect& clip, CDPoint centre, double a, double b, double angle,
                        CDPoint start, CDPoint end);
    // Clipped lines between consecutive points; nothing for fewer than 2.
    void DrawPolyline(CDC* dc, const CDRect& clip, const CDPointArray& points);
    // The same, closed from the last point back to the first.
    void DrawPolylon(CDC* dc, const CDRect& clip, const CDPointArray& points);
    // One unclipped GDI Polyline of all points; nothing for fewer than 2 points.
    void DrawPolyline(CDC* dc, const CDPointArray& points);
    // Regular n-gon about centre with one corner at vertex.
    void DrawRegPolygon(CDC* dc, const CDRect& clip, CDPoint centre, CDPoint vertex, int n);
    // Star of n points about centre, one at vertex, the inner corners at distance inner from centre.
    void DrawStar(CDC* dc, const CDRect& clip, CDPoint centre, CDPoint vertex, int n, double inner);
    // Cubic Beziers of 3m + 1 control points, only their visible parts flattened.
    void DrawBezier(CDC* dc, const CDRect& clip, const CDPointArray& controls);
    void DrawFigure(CDC* dc, const CDRect& clip, const tagFIGURE& figure);
    // The 8 x 8 cell of the flag bitmap at x = cell, centred on the point with SRCINVERT, so a second
    // call removes it; nothing when the clip rectangle does not contain the point.
    void DrawHandle(CDC* dc, const CDRect& clip, CDPoint point, int cell);
    // Handles at the corners and edge midpoints of rect grown by half a handle: cell 0 when plain,
    // otherwise cell 8 with a centre cross in the colour when marked, else cell 16.
    void DrawSlctRect(CDC* dc, const CDRect& clip, const CDRect& rect, COLORREF colour, int marked,
                      int plain);
    // The handles of moving (grown by half a handle) that are not handles of fixed grown the same way.
    void DrawMoveSlctRect(CDC* dc, const CDRect& clip, const CDRect& moving, CDRect fixed, COLORREF colour,
                          int marked);
    // Grid lines over area, in each direction only when their spacing exceeds two device pixels; white is
    // drawn black.
    void DrawBackGrid(CDC* dc, const CDRect& clip, const CDRect& area, const tagBACKGRID& grid,
                      COLORREF colour);
    // The picture stretched into the rectangle; nothing for a null picture. The caller keeps the picture.
    void DrawImage(CDC* dc, CDRect rect, HDIB dib);

protected:
    // Maps and appends one point; with newPath a path is opened first. Returns the path count.
    int AddOnlyPoint(CDPoint point, int newPath);
    // Maps and appends the points; with newPath a path is opened first. Returns the path count.
    int AddPoints(const CDPointArray& points, int newPath);
    void ExpandPointBuff();
    void ExpandLineBuff();

    // Internal helpers of the buffer.
    void StoreClientPoint(POINT p); // appends to the last path, growing the buffer first when full
    void OpenPath();                // a new, empty path
    void RemoveLastPath();          // the last path and its points
    void EmptyBuff();               // every used path length to 0, both counts to 0
    bool CanDraw() const;           // the show scale is above 0
    // One Polyline (a path) or PolyPolyline (several) of the buffer; with fallBack a failing PolyPolyline
    // is replaced by one Polyline per path of two or more points.
    void DrawBuffLines(CDC* dc, bool fallBack);

    // Members in declaration order.
    int m_nDrawStatus;      // 0 screen, 1 printing, 2 cutter output
    int m_bFillOut;         // buffered paths are also filled
    int m_nLineWidth;       // kept for callers
    int m_bDrawBaseLine;    // kept for callers
    int m_nYAxisDrct;       // 1 client y grows with document y, 0 document y up
    int m_nWndHeight;       // pixels, used with Y direction 0
    double m_dShowScale;    // show scale
    CDPoint m_ClientOrg;    // document point at client (0, 0)
    CBitmap m_FlagBmp;      // handle cells, attached by the owner
    int m_nDeviceSize;      // device width, mm
    int m_nDevicePixels;    // device width, pixels
    POINT* m_pPointBuff;    // client points of all paths, path after path
    DWORD* m_pLineBuff;     // points per path; entries beyond m_nLineNum are 0
    DWORD m_nPointNum;      // points used
    DWORD m_nPointBuffSize; // point capacity
    DWORD m_nLineNum;       // paths used
    DWORD m_nLineBuffSize;  // path capacity
    int m_nDrawColorIndex;  // kept for callers
    CFile m_File;           // constructed and destroyed with the context, never opened here
};

// Puts into out what of rings lies inside clip: 0 when nothing does. Rings wholly inside are appended whole;
// closed rings with fill set are cut as closed rings, other rings as open pieces.
GEOMSHAPE_API int GetCutRing(CRingArray& out, const CDRect& clip, CRingArray& rings, int fill);

// Device pixels to millimetres and back with the screen's width in millimetres and pixels, read from a
// fresh screen-compatible memory DC on every call.
GEOMSHAPE_API double DPtoLP(int pixels);
GEOMSHAPE_API int LPtoDP(double mm);
