// Carving simulation: a depth picture of a rectangle of the work, one byte per cell, into which a router
// tool is swept along 3D path segments; each cell keeps the deepest cut any tool position made there.
//
// Depths are mm below the top of the sheet (larger is deeper). A depth z is stored as the level
// z x 255 / maximum height, rounded and held within 0 to 255: 0 uncut, 255 cut to the maximum height.
// Rounding here means adding 0.5 and cutting the fraction off towards zero.
//
// The tool enters as its template: a square of 2c + 1 cells per side (c the tool's half-width at the
// maximum height in cells), each cell the level that the tool tip at level 255 cuts there. Stamping the
// template at a cell with level w lowers it by 255 - w and raises each picture byte to it; bytes only
// ever grow, so stamping again changes nothing.
//
// Use: settings and template (the full constructor, or SetStandClr, SetUnitLength, CreateTempbyTool,
// SetShowRect in this order: each uses the one before), StartDraw, AddLines, EndDraw, then Draw or
// GetDestDIB. A caller that keeps the picture beyond the object's life calls SetKeepDIB(1) first.
#pragma once

#include "3ddpoint.h"
#include "drect.h"
#include "rasterdib.h"
#include "solidcanvas_api.h"
#include "toolpara.h"

#include <vector>

class SOLIDCANVAS_API CStimulate3D {
public:
    CStimulate3D();
    // SetStandClr, SetUnitLength, CreateTempbyTool(tool, maxHeight), SetShowRect.
    CStimulate3D(double unitLength, CDRect& showRect, tagTOOLPARA& tool, double maxHeight, DWORD standColour);
    // Copies hold pictures and templates of their own. A copy does not keep its picture (it owns a new one)
    // and is not drawing; it draws after its own StartDraw.
    CStimulate3D(const CStimulate3D& other);
    CStimulate3D& operator=(const CStimulate3D& other);
    // Frees the picture unless it is kept.
    ~CStimulate3D();

    // Builds the template of this tool for this maximum height and sets the maximum height; 1. A unit
    // length or maximum height of 0 or less, or a template too large to hold, gives 0 and leaves the
    // object without a template.
    int CreateTempbyTool(tagTOOLPARA& tool, double maxHeight);
    void SetUnitLength(double unitLength) { m_dUnitLength = unitLength; }
    void SetStandClr(DWORD colour) { m_dwStandClr = colour; }
    // Changes the scale of the levels AddLines writes, not the template.
    void SetMaxHeight(double maxHeight) { m_dMaxHeight = maxHeight; }
    // Stores the show rectangle, widens it by the tool's half-width into the clip rectangle and makes a
    // new picture of its size (256 colours, the standard colour at level 0). The picture it replaces is
    // freed unless it is kept. No picture for a unit length of 0 or less or an empty rectangle.
    void SetShowRect(CDRect& showRect);

    // Locks the picture for AddLines until EndDraw.
    void StartDraw();
    // Sweeps the tool from p1 to p2; 1 when the segment touches the clip rectangle, 0 when it lies wholly
    // outside, or outside StartDraw/EndDraw, or without a picture.
    int AddLines(C3DDPoint p1, C3DDPoint p2);
    void EndDraw();

    // Paints the whole picture unscaled with its top left corner at (x, y); nothing without a picture.
    void Draw(CDC* dc, int x, int y);
    void SetKeepDIB(int keep) { m_bKeepDIB = keep; }
    HDIB GetDestDIB() { return m_hDIB; }

protected:
    void SetTempValue(int row, int column, int level);
    int GetTempValue(int row, int column);
    // Stamps the template once with its centre at this picture column and row, at this level.
    void SetDibData(int column, int row, int level);

private:
    void FreePicture();
    void CopyFrom(const CStimulate3D& other);
    int LevelOf(double depth) const;
    int ColumnOf(double x) const;
    int RowOf(double y) const;

    DWORD m_dwStandClr = 0;      // colour of level 0 in the picture's palette
    int m_bKeepDIB = 0;          // the picture's handle was handed on: never free it
    HDIB m_hDIB = nullptr;       // 256-colour bottom-up picture, one byte per cell
    double m_dUnitLength = 0;    // mm per cell, in the picture and the template
    double m_dToolHalfWidth = 0; // mm, the tool's half-width at the maximum height
    int m_nTempSize = 0;         // cells per side of the template, odd
    std::vector<BYTE> m_temp;    // template levels, row by row
    CDRect m_rtShow;             // mm, what the picture covers
    CDRect m_rtClip;             // mm, the show rectangle widened by the tool's half-width
    double m_dMaxHeight = 0;     // mm, the depth of level 255
    int m_nWidth = 0;            // picture pixels
    int m_nHeight = 0;
    int m_nRowBytes = 0;      // bytes per picture row (a multiple of 4)
    LPBYTE m_pBits = nullptr; // the picture's pixels between StartDraw and EndDraw
};

// Clips the segment's projection on the XY plane to rect and moves p1 and p2 to the clipped ends, their z
// interpolated along the segment; 1 when some part lies inside, else 0 with the points unchanged.
SOLIDCANVAS_API int Get3DLineClip(CDRect& rect, C3DDPoint& p1, C3DDPoint& p2);
