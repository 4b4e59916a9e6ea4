// The drawing state of an operator's preview: exclusive-or, transparent background, a dashed pen one
// pixel wide in the neutral colour; the device context's modes and pen are restored when it goes out of
// scope.
#pragma once

#include "winport.h"

class CPreviewPen {
public:
    CPreviewPen(CDC* dc, COLORREF colour, int style = PS_DASH)
        : m_dc(dc), m_pen(style, 1, colour), m_oldRop(dc->SetROP2(R2_XORPEN)),
          m_oldBk(dc->SetBkMode(TRANSPARENT)), m_oldPen(dc->SelectObject(&m_pen)) {}
    ~CPreviewPen() {
        m_dc->SelectObject(m_oldPen);
        m_dc->SetBkMode(m_oldBk);
        m_dc->SetROP2(m_oldRop);
    }
    CPreviewPen(const CPreviewPen&) = delete;
    CPreviewPen& operator=(const CPreviewPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    int m_oldRop;
    int m_oldBk;
    CPen* m_oldPen;
};

// The same drawing state with the pen's style given first, as the selection, transform and cutting tools
// give it.
class CXorPen : public CPreviewPen {
public:
    CXorPen(CDC* dc, int style, COLORREF colour) : CPreviewPen(dc, colour, style) {}
};
