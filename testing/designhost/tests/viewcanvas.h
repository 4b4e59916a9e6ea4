// A memory DC over a bitmap of a view's client size, filled with one colour, for the drawing tests.
#pragma once

#include "winport.h"

#include <vector>

struct Canvas {
    Canvas(CWnd* view, COLORREF fill) {
        view->GetClientRect(&client);
        CClientDC ref(view);
        dc.CreateCompatibleDC(&ref);
        bitmap.CreateCompatibleBitmap(&ref, client.Width(), client.Height());
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(&client, fill);
    }
    ~Canvas() { dc.SelectObject(old); }
    std::vector<COLORREF> Pixels() {
        std::vector<COLORREF> out;
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x)
                out.push_back(dc.GetPixel(x, y));
        return out;
    }
    CRect client;
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
};
