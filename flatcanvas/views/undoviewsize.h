// CUndoViewSize: the last VIEW_HISTORY_SIZE view states (display scale and client origin) of a zoom view,
// kept as a ring for the previous-view and next-view steps.
//
// Three indexes walk the ring: current (the state shown, -1 while empty), newest (the last state a forward
// step can reach) and oldest (where backward steps stop; -1 until the ring has wrapped once). Adding a state
// drops every state after the current one. Once the ring has wrapped, the oldest index stays one ahead of
// the current one, so 63 backward steps are possible from a full ring. A stored scale of VIEW_MIN_SCALE or
// less is never handed out.
#pragma once

#include "dpoint.h"
#include "flatcanvas_api.h"
#include "winport.h"

#include <cstdint>

inline constexpr int VIEW_HISTORY_SIZE = 64;

class FLATCANVAS_API CUndoViewSize {
public:
    CUndoViewSize();
    ~CUndoViewSize();
    CUndoViewSize(const CUndoViewSize&) = delete;
    CUndoViewSize& operator=(const CUndoViewSize&) = delete;

    void AddANewViewSize(double scale, CDPoint origin);
    // One step back (forward); 1 with the state in scale and origin, 0 with them untouched.
    int DoUndo(double& scale, CDPoint& origin);
    int DoRedo(double& scale, CDPoint& origin);
    int CanUndo() const;
    int CanRedo() const;

private:
    // Hands out the state at the current index when its scale can be shown.
    int Current(double& scale, CDPoint& origin) const;

    int32_t m_nSize = VIEW_HISTORY_SIZE;
    double* m_pScales = nullptr;
    CDPoint* m_pOrigins = nullptr; // in m_hOrigins, locked for the object's life
    HGLOBAL m_hOrigins = nullptr;
    int32_t m_nNewest = -1;
    int32_t m_nOldest = -1;
    int32_t m_nCurrent = -1;
};
