/*
 * Keeps a working copy of the rings being edited and a private undo history around it. The
 * constructors read the settings and allocate a fixed ring of snapshots; AddUndo copies the rings
 * into the next slot before a change. Undo and redo swap a slot with the working copy, so one slot
 * serves both directions, and then call InitialStatus. A separate held copy lets a tool tell
 * whether the edit changed anything.
 */
#include "baseeditoperator.h"
#include "decimalword.h"

#include "optionblocks.h"
#include "syspara.h"

#include <cstring>

CBaseEditOperator::CBaseEditOperator(const CString& name) : COperator(name) {
    ReadSettings();
}

CBaseEditOperator::CBaseEditOperator(CZoom2DView* pView, UINT nOperator, const CString& name)
    : COperator(pView, nOperator, name) {
    ReadSettings();
}

// The key move distance (block 14) and the number of snapshots (block 10), read once. A missing block
// gives the defaults; the snapshot count is held to EDIT_UNDO_MIN .. EDIT_UNDO_MAX.
void CBaseEditOperator::ReadSettings() {
    CString path;
    GetSystemParaFileName(path);
    tagDISPLAYSET display{};
    display.fLength = DISPLAY_DEFAULT_KEY_MOVE;
    if (!ReadSystemPara(path, SYSPARA_DISPLAY_BLOCK, &display))
        display.fLength = DISPLAY_DEFAULT_KEY_MOVE;
    m_keyMoveDist = DecimalValue(display.fLength); // the distance typed
    tagBASESET base{};
    int n = EDIT_UNDO_DEFAULT;
    if (ReadSystemPara(path, SYSPARA_BASE_BLOCK, &base))
        n = base.nUndoDepth;
    if (n < EDIT_UNDO_MIN)
        n = EDIT_UNDO_MIN;
    if (n > EDIT_UNDO_MAX)
        n = EDIT_UNDO_MAX;
    // The slot count must stay that of the array: wrapping, clearing and the destructor rely on
    // it.
    m_undoSize = n;
    m_undoRings = new CRingArray[n];
    m_undoCurr = m_undoOldest = m_undoNewest = -1;
}

CBaseEditOperator::~CBaseEditOperator() {
    for (int i = 0; i < m_undoSize; ++i)
        m_undoRings[i].RemoveAll();
    delete[] m_undoRings;
}

// Undo history and held rings stay as they were. The argument must not be the edited array itself,
// which is emptied before the copy.
void CBaseEditOperator::SetInitRingArray(CRingArray& rings) {
    m_currRingArray.RemoveAll();
    m_currRingArray.Add(rings);
}

void CBaseEditOperator::GetCurrRingArray(CRingArray& out) {
    out.RemoveAll();
    out.Add(m_currRingArray);
}

void CBaseEditOperator::ClearAll() {
    m_undoCurr = m_undoOldest = m_undoNewest = -1;
    for (int i = 0; i < m_undoSize; ++i)
        m_undoRings[i].RemoveAll();
}

int CBaseEditOperator::CanBeUndo() {
    return m_undoCurr != -1 && m_undoCurr != m_undoOldest ? 1 : 0;
}

// With every step undone before a wrap, current is -1 and newest is not, so redo is still offered.
int CBaseEditOperator::CanBeRedo() {
    return m_undoNewest != -1 && m_undoNewest != m_undoCurr ? 1 : 0;
}

// With 10 slots, calls 1 to 10 fill slots 0 to 9 and oldest stays -1. Call 11 wraps to slot 0 and
// sets oldest to 1, the slot where undo stops.
void CBaseEditOperator::AddUndo() {
    if (m_undoCurr == -1) {
        m_undoCurr = 0;
    } else {
        ++m_undoCurr;
        if (m_undoOldest >= 0)
            m_undoOldest = (m_undoCurr + 1) % m_undoSize;
        if (m_undoCurr >= m_undoSize) {
            m_undoCurr = 0;
            m_undoOldest = 1;
        }
    }
    CRingArray& snapshot = m_undoRings[m_undoCurr];
    snapshot.RemoveAll();
    snapshot.Add(m_currRingArray);
    // Moving newest back to the current slot drops the steps that could have been redone.
    m_undoNewest = m_undoCurr;
}

// The snapshot takes the present rings and the edited array the snapshot's.
void CBaseEditOperator::ExchangeWith(int snapshot) {
    CRingArray temp;
    temp.Add(m_undoRings[snapshot]);
    m_undoRings[snapshot].RemoveAll();
    m_undoRings[snapshot].Add(m_currRingArray);
    m_currRingArray.RemoveAll();
    m_currRingArray.Add(temp);
}

void CBaseEditOperator::DoUndo() {
    if (m_undoCurr == -1 || m_undoCurr == m_undoOldest)
        return;
    // Undo swaps first and then steps back; redo steps forward first, so it meets the same slot.
    ExchangeWith(m_undoCurr);
    --m_undoCurr;
    if (m_undoCurr == -1 && m_undoOldest >= 0)
        m_undoCurr = m_undoSize - 1;
    InitialStatus();
}

void CBaseEditOperator::DoRedo() {
    if (m_undoNewest == -1 || m_undoNewest == m_undoCurr)
        return;
    ++m_undoCurr;
    if (m_undoCurr >= m_undoSize)
        m_undoCurr = 0;
    ExchangeWith(m_undoCurr);
    InitialStatus();
}

void CBaseEditOperator::InitialStatus() {}

void CBaseEditOperator::HoldTakenRings() {
    m_heldRings.RemoveAll();
    m_heldRings.Add(m_currRingArray);
}

int CBaseEditOperator::IsUnchanged() const {
    const int rings = m_currRingArray.GetRingNumbers();
    if (rings != m_heldRings.GetRingNumbers())
        return 0;
    for (int r = 0; r < rings; ++r) {
        const int n = m_currRingArray.GetRingFigureNumber(r);
        if (n != m_heldRings.GetRingFigureNumber(r) || m_currRingArray.GetRingAttr(r) != m_heldRings.GetRingAttr(r))
            return 0;
        for (int f = 0; f < n; ++f) {
            // Figures are compared byte by byte, so a coordinate differing in its last bit counts
            // as a change.
            const tagFIGURE a = m_currRingArray.GetFigure(r, f), b = m_heldRings.GetFigure(r, f);
            if (std::memcmp(&a, &b, sizeof a) != 0)
                return 0;
        }
    }
    return 1;
}
