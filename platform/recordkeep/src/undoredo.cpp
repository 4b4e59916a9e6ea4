// The undo journal: steps of entries, taken back in reverse order and replayed in order.
#include "undoredo.h"

#include "eleset.h"

#include <cmath>

// Keeps the undo history of one element set. Edits open groups that may nest; the Add methods
// append entries to the one open step, and closing the outermost group stores that step or, if it
// was refused, takes it back. m_pos counts the steps in effect: those below it can be undone,
// those from it on redone. Undoing and redoing need a set and no open group.
CUndoRedo::~CUndoRedo() {
    if (m_pEleSet && m_pEleSet->m_pUndo == this)
        m_pEleSet->m_pUndo = nullptr;
}

void CUndoRedo::SetEleSet(CEleSet* set) {
    if (m_pEleSet == set)
        return;
    CEleSet* old = m_pEleSet;
    // Cleared before the old set is told, so a call back into SetEleSet(nullptr) returns at the
    // first test.
    m_pEleSet = nullptr;
    if (old && old->m_pUndo == this)
        old->SetUndoRedo(nullptr);
    m_pEleSet = set;
    if (set && set->m_pUndo != this)
        set->SetUndoRedo(this);
    // Recorded ids belong to the previous set, so the history can't be carried over.
    RemoveAll();
}

int CUndoRedo::StartANewUndo(CDPoint& origin, double scale) {
    // Only the outermost call stores the view and clears the step; nested groups add to the same
    // step.
    if (m_depth++ == 0) {
        m_open.origin = origin;
        m_open.scale = scale;
        m_open.entries.clear();
        m_refused = false;
        m_refusal.Empty();
        m_told.Empty();
    }
    return m_depth;
}

int CUndoRedo::Record(const Entry& e) {
    if (m_depth <= 0 || !m_pEleSet || !m_pEleSet->Find(e.id))
        return 0;
    m_open.entries.push_back(e);
    return 1;
}

int CUndoRedo::AddUndo(int kind, int, int id, int page) {
    if (kind != UNDO_ADDED && kind != UNDO_REMOVED)
        return 0;
    return Record({kind, id, page, 0, 0, CDPoint(), -1});
}

int CUndoRedo::AddMoveUndo(int id, double dx, double dy) {
    return Record({UNDO_MOVED, id, 0, dx, dy, CDPoint(), -1});
}

int CUndoRedo::AddStretchUndo(int id, CDPoint& base, double sx, double sy) {
    // Undo stretches by the reciprocals, so a factor of 2 is undone by 0.5 and one near zero can't
    // be undone.
    if (std::fabs(sx) < GEOM_EPS || std::fabs(sy) < GEOM_EPS)
        return 0;
    return Record({UNDO_STRETCHED, id, 0, sx, sy, base, -1});
}

int CUndoRedo::AddExchangeUndo(int id, int other) {
    return Record({UNDO_EXCHANGED, id, 0, 0, 0, CDPoint(), other});
}

int CUndoRedo::AddTextArrangeChangeUndo(int id, int) {
    // Tested before duplicating, so no backup entry is made without a group to hold it.
    if (!m_pEleSet || !IsGroupOpen() || m_pEleSet->GetEleSetIndex(id) != ELESET_TEXT)
        return 0;
    const int backup = m_pEleSet->DuplicateEntry(ELESET_TEXT, m_pEleSet->GetEleTypeID(id));
    return backup < 0 ? 0 : AddExchangeUndo(id, backup);
}

int CUndoRedo::EndANewUndo() {
    if (m_depth <= 0)
        return 0;
    if (--m_depth > 0)
        return 0;
    // A refusal made at any nesting level takes effect here, over the whole outermost group. The
    // reason stays for TakeRefusal, while the told lines are dropped.
    if (m_refused) {
        m_refused = false;
        m_told.Empty();
        const Step refused = std::move(m_open);
        m_open = Step();
        // The depth is already 0, so Record ignores entries offered while the edit is taken back.
        TakeBack(refused);
        // What the refused edit made goes: its elements, and the entries it kept for undo.
        if (m_pEleSet) {
            for (auto it = refused.entries.rbegin(); it != refused.entries.rend(); ++it) {
                if (it->kind == UNDO_ADDED)
                    m_pEleSet->ForgetEle(it->id);
                else if (it->kind == UNDO_EXCHANGED)
                    m_pEleSet->ForgetBackup(it->id, it->other);
            }
        }
        return 0;
    }
    // An empty group leaves the steps that can be redone in place.
    if (m_open.entries.empty())
        return 0;
    // Drops the undone steps: with 5 steps and m_pos 3, two go, and the new step becomes the
    // fourth.
    m_steps.resize(m_pos);
    m_steps.push_back(std::move(m_open));
    m_open = Step();
    m_pos = (int)m_steps.size();
    return 1;
}

int CUndoRedo::DoUndo(CDPoint& origin, double& scale) {
    if (!CanBeUndo() || !m_pEleSet || m_depth > 0)
        return 0;
    Step& s = m_steps[--m_pos];
    TakeBack(s);
    origin = s.origin;
    scale = s.scale;
    return 1;
}

void CUndoRedo::TakeBack(const Step& s) {
    if (!m_pEleSet)
        return;
    // Later entries may build on earlier ones: after a stretch and a move, the move goes back
    // first so that the stretch's base point fits again.
    for (auto it = s.entries.rbegin(); it != s.entries.rend(); ++it) {
        const Entry& e = *it;
        switch (e.kind) {
        case UNDO_ADDED: m_pEleSet->HideEle(e.id); break;
        case UNDO_REMOVED: m_pEleSet->ShowEle(e.id); break;
        case UNDO_MOVED: m_pEleSet->MoveEle(e.id, CDPoint(-e.a, -e.b)); break;
        case UNDO_STRETCHED: {
            CDPoint base = e.base;
            m_pEleSet->StretchEle(e.id, base, 1.0 / e.a, 1.0 / e.b);
            break;
        }
        // The same call serves undo and redo, as a second exchange reverses the first.
        case UNDO_EXCHANGED: m_pEleSet->ExchangeEle(e.id, e.other); break;
        }
    }
}

int CUndoRedo::RefuseGroup(const CString& why) {
    if (m_depth <= 0)
        return 0;
    // The first reason given is kept; later refusals in the group don't replace it.
    if (!m_refused)
        m_refusal = why;
    m_refused = true;
    return 1;
}

int CUndoRedo::TellGroup(const CString& line) {
    if (m_depth <= 0)
        return 0;
    m_told += line;
    m_told += "\n";
    return 1;
}

CString CUndoRedo::TakeTold() {
    // While a group is open the lines stay put; afterwards the first call takes them and the next
    // gets an empty string.
    if (m_depth > 0)
        return CString();
    CString told = m_told;
    m_told.Empty();
    return told;
}

CString CUndoRedo::TakeRefusal() {
    if (m_depth > 0)
        return CString();
    CString why = m_refusal;
    m_refusal.Empty();
    return why;
}

int CUndoRedo::DoRedo(CDPoint& origin, double& scale) {
    if (!CanBeRedo() || !m_pEleSet || m_depth > 0)
        return 0;
    Step& s = m_steps[m_pos++];
    for (const Entry& e : s.entries) {
        switch (e.kind) {
        case UNDO_ADDED: m_pEleSet->ShowEle(e.id); break;
        case UNDO_REMOVED: m_pEleSet->HideEle(e.id); break;
        case UNDO_MOVED: m_pEleSet->MoveEle(e.id, CDPoint(e.a, e.b)); break;
        case UNDO_STRETCHED: {
            CDPoint base = e.base;
            m_pEleSet->StretchEle(e.id, base, e.a, e.b);
            break;
        }
        case UNDO_EXCHANGED: m_pEleSet->ExchangeEle(e.id, e.other); break;
        }
    }
    origin = s.origin;
    scale = s.scale;
    return 1;
}

int CUndoRedo::DoUndo() {
    CDPoint o;
    double s = 0;
    return DoUndo(o, s);
}

int CUndoRedo::DoRedo() {
    CDPoint o;
    double s = 0;
    return DoRedo(o, s);
}

void CUndoRedo::RemoveAll() {
    m_steps.clear();
    m_pos = 0;
    // A group still open is abandoned: its EndANewUndo then returns 0 and stores nothing.
    m_depth = 0;
    m_open = Step();
    m_refused = false;
    m_refusal.Empty();
    m_told.Empty();
}
