// The resizable layout mixed into every station window that can change size.
//
// Each child control is registered once with two anchors, one for its top-left corner and one for its
// bottom-right corner, as percentages of the layout window's client width and height. At registration the
// distance of each corner from its anchor point is kept in pixels as that corner's margin; on every resize
// a corner is put back at anchor point + margin, so a control anchored top-left/bottom-right keeps its
// distances to all four edges, one anchored bottom-right twice keeps its size and its distance to the
// bottom-right corner. Anchor points use signed 32-bit arithmetic with division truncating toward zero
// (W * 50 / 100 on a 301-pixel client is 150), both at registration and at placement, so a window that
// returns to its registration size puts every control back where it was.
//
// All controls are placed in one deferred batch. Callback entries follow the window entries; the batch is
// committed before the first of them, so callbacks see the windows already placed. A relayout works on
// copies of the entries: the stored anchors and margins never change after registration.
#pragma once

#include "winport.h"

#include <vector>

inline const CSize ANCHOR_NONE(-1, -1);
inline const CSize ANCHOR_TOP_LEFT(0, 0);
inline const CSize ANCHOR_TOP_CENTER(50, 0);
inline const CSize ANCHOR_TOP_RIGHT(100, 0);
inline const CSize ANCHOR_MIDDLE_LEFT(0, 50);
inline const CSize ANCHOR_MIDDLE_CENTER(50, 50);
inline const CSize ANCHOR_MIDDLE_RIGHT(100, 50);
inline const CSize ANCHOR_BOTTOM_LEFT(0, 100);
inline const CSize ANCHOR_BOTTOM_CENTER(50, 100);
inline const CSize ANCHOR_BOTTOM_RIGHT(100, 100);

class CRSLayout {
public:
    struct LayoutInfo {
        HWND hwnd = nullptr;        // the laid-out child; null for a callback entry
        UINT callbackId = 0;        // id of a callback entry; 0 for a window entry
        BOOL adjustHScroll = FALSE; // the child is a list box: its horizontal scroll decides the copy flag
        BOOL noCopyBits = FALSE;    // moves use SWP_NOCOPYBITS
        CSize anchorTL;             // percent of the client width and height
        CSize marginTL;             // pixels from the anchor point
        CSize anchorBR;
        CSize marginBR;
    };

    CRSLayout() = default;
    CRSLayout(const CRSLayout&) = delete;
    CRSLayout& operator=(const CRSLayout&) = delete;
    virtual ~CRSLayout();

    void AnchorItem(UINT id, CSize anchorTL, CSize anchorBR);
    void AnchorWindow(HWND hwnd, CSize anchorTL, CSize anchorBR);
    void AddLayoutCallback(UINT id);
    void LayoutControls();
    void ClipChildren(CDC* pDC);
    void ClipChild(HWND hwnd, CDC* pDC);
    void ShiftLeftMargin(HWND hwnd, int dx);
    void ShiftRightMargin(HWND hwnd, int dx);
    void RemoveAllAnchors();

    const std::vector<LayoutInfo>& GetLayoutEntries() const { return m_entries; }
    int GetWindowEntryCount() const { return m_windowEntries; }

    virtual BOOL WantsClipping(HWND hwnd);
    virtual BOOL WantsRefresh(HWND hwnd);
    virtual void GetLayoutClientRect(CRect* pRect);
    virtual BOOL OnLayoutCallback(LayoutInfo& info);
    virtual CWnd* GetLayoutWnd() = 0;

private:
    // The child's window rectangle in the layout window's client coordinates.
    void ChildRect(HWND hwnd, CRect* pRect);

    std::vector<LayoutInfo> m_entries;
    int m_windowEntries = 0;
};
