// A client device context of a view for exclusive-or drawing on a transparent background, restored when
// it goes; none (get() null) while the view has no window.
#pragma once

#include "winport.h"

#include <memory>

class XorClientDC {
public:
    explicit XorClientDC(CWnd* view) {
        if (!view->m_hWnd)
            return;
        m_dc = std::make_unique<CClientDC>(view);
        m_rop = m_dc->SetROP2(R2_XORPEN);
        m_bk = m_dc->SetBkMode(TRANSPARENT);
    }
    ~XorClientDC() {
        if (!m_dc)
            return;
        m_dc->SetBkMode(m_bk);
        m_dc->SetROP2(m_rop);
    }
    XorClientDC(const XorClientDC&) = delete;
    XorClientDC& operator=(const XorClientDC&) = delete;
    CDC* get() const { return m_dc.get(); }

private:
    std::unique_ptr<CClientDC> m_dc;
    int m_rop = 0, m_bk = 0;
};

