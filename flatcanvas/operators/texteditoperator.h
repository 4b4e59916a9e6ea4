// The text tool: the view's events go to the document's text set, which owns the caret, the current
// block and the typing. Its cursor follows the current text settings: vertical text shows the vertical
// text cursor.
#pragma once

#include "operator.h"

#include <cstddef>
#include <cstdint>

class CEleSet;

// Asks the host's main window for the current text settings (lParam the record, wParam 0).
inline constexpr UINT WM_GETTEXTSETTINGS = WM_USER + 34; // 0x422
inline constexpr int TEXT_SETTINGS_SIZE = 232;
inline constexpr int TEXT_SETTINGS_VERTICAL_BYTE = 20; // bit 0: vertical text

// The record pre-set as the host expects it before it fills in its answer.
FLATCANVAS_API void PresetTextSettings(unsigned char (&record)[TEXT_SETTINGS_SIZE]);

class FLATCANVAS_API CTextEditOperator : public COperator {
public:
    CTextEditOperator();
    CTextEditOperator(CZoom2DView* pView, UINT nOperator);
    ~CTextEditOperator() override;
    CTextEditOperator(const CTextEditOperator&) = delete;
    CTextEditOperator& operator=(const CTextEditOperator&) = delete;

    void OnLButtonDown(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnMouseMove(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    void OnLButtonUp(CZoom2DView* pView, UINT nFlags, CDPoint point) override;
    int OnRButtonDown(CZoom2DView*, UINT, CDPoint) override { return 1; }
    int OnRButtonUp(CZoom2DView*, UINT, CDPoint) override { return 1; }
    // The key reaches the text set once, whatever repeat count the key message carried.
    void OnKeyDown(CZoom2DView* pView, UINT nChar, UINT nFlags) override;
    void OnDraw(CDC*) override {}
    // Leaves text mode, takes the caret away and removes the selection highlight.
    void EndOperator(int how) override;
    HCURSOR GetCursorHandle(CDPoint& point) override;

protected:
    HCURSOR m_vertCursor = nullptr; // owned
};

// The element set of the view's design document; nullptr without one.
FLATCANVAS_API CEleSet* GetViewEleSet(CZoom2DView* pView);
