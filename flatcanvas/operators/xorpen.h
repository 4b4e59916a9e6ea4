// The exclusive-or pen of the tools' feedback drawing, with a transparent background; the previous pen,
// mode and background come back at the end.
#pragma once

#include "winport.h"

class CXorPen {
public:
    CXorPen(CDC* dc, int style, COLORREF color) : m_dc(dc), m_pen(style, 1, color) {
        m_old = m_dc->SelectObject(&m_pen);
        m_rop = m_dc->SetROP2(R2_XORPEN);
        m_bk = m_dc->SetBkMode(TRANSPARENT);
    }
    ~CXorPen() {
        m_dc->SetBkMode(m_bk);
        m_dc->SetROP2(m_rop);
        m_dc->SelectObject(m_old);
    }

private:
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old = nullptr;
    int m_rop = 0;
    int m_bk = 0;
};

