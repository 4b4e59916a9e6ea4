/*
 * Keeps a history of view scales and origins in a ring of fixed size, held in two parallel arrays.
 * m_nCurrent is the state on show, and undo and redo move it between m_nOldest and m_nNewest.
 */
#include "undoviewsize.h"
#include "zoom2dview.h"

static_assert(sizeof(CDPoint) * VIEW_HISTORY_SIZE == 1024);

CUndoViewSize::CUndoViewSize()
    : m_pScales(new double[VIEW_HISTORY_SIZE]()),
      m_hOrigins(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(CDPoint) * VIEW_HISTORY_SIZE)) {
    if (!m_hOrigins) {
        // The destructor does not run when a constructor throws, so the first array is freed here.
        delete[] m_pScales;
        AfxThrowMemoryException();
    }
    m_pOrigins = static_cast<CDPoint*>(GlobalLock(m_hOrigins));
}

CUndoViewSize::~CUndoViewSize() {
    delete[] m_pScales;
    GlobalUnlock(m_hOrigins);
    GlobalFree(m_hOrigins);
}

void CUndoViewSize::AddANewViewSize(double scale, CDPoint origin) {
    if (m_nCurrent == -1) {
        m_nCurrent = 0;
    } else {
        ++m_nCurrent;
        if (m_nOldest >= 0)
            m_nOldest = (m_nCurrent + 1) % m_nSize;
        // In a ring of 4 the fifth state overwrites slot 0, which makes slot 1 the oldest; the
        // sixth takes slot 1 and moves the oldest to 2.
        if (m_nCurrent == m_nSize) {
            m_nCurrent = 0;
            m_nOldest = 1;
        }
    }
    m_nNewest = m_nCurrent;
    m_pScales[m_nCurrent] = scale;
    m_pOrigins[m_nCurrent] = origin;
}

int CUndoViewSize::DoUndo(double& scale, CDPoint& origin) {
    if (!CanUndo())
        return 0;
    if (m_nCurrent > 0) {
        --m_nCurrent;
    } else if (m_nOldest >= 0) {
        m_nCurrent = m_nSize - 1;
    } else {
        // The first state has nothing before it.
        m_nCurrent = -1;
        return 0;
    }
    return Current(scale, origin);
}

int CUndoViewSize::DoRedo(double& scale, CDPoint& origin) {
    if (!CanRedo())
        return 0;
    m_nCurrent = (m_nCurrent + 1) % m_nSize;
    return Current(scale, origin);
}

int CUndoViewSize::CanUndo() const {
    return m_nCurrent != -1 && m_nCurrent != m_nOldest;
}

int CUndoViewSize::CanRedo() const {
    return m_nNewest != -1 && m_nNewest != m_nCurrent;
}

int CUndoViewSize::Current(double& scale, CDPoint& origin) const {
    // A scale at or below the minimum, or not a number, returns 0 and leaves the caller's values
    // untouched.
    if (!(m_pScales[m_nCurrent] > VIEW_MIN_SCALE))
        return 0;
    scale = m_pScales[m_nCurrent];
    origin = m_pOrigins[m_nCurrent];
    return 1;
}
