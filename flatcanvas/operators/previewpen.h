// The drawing state of a tool's feedback: exclusive-or, transparent background, a pen of width 1 in the
// given style and colour; restored when it goes out of scope.
#pragma once

#include "winport.h"

class CXorPen {
public:
    CXorPen(CDC* dc, int style, COLORREF colour)
        : m_dc(dc), m_pen(style, 1, colour), m_oldRop(dc->SetROP2(R2_XORPEN)),
          m_oldBk(dc->SetBkMode(TRANSPARENT)), m_oldPen(dc->SelectObject(&m_pen)) {}
    ~CXorPen() {
        m_dc->SelectObject(m_oldPen);
        m_dc->SetBkMode(m_oldBk);
        m_dc->SetROP2(m_oldRop);
    }
    CXorPen(const CXorPen&) = delete;
    CXorPen& operator=(const CXorPen&) = delete;

private:
    CDC* m_dc;
    CPen m_pen;
    int m_oldRop;
    int m_oldBk;
    CPen* m_oldPen;
};
