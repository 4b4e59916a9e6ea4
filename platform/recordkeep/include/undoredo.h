// The undo journal of an element set.
//
// A step is one group: StartANewUndo opens it with the view's client origin and display scale, the
// entries recorded until EndANewUndo belong to it, and undoing a step takes its entries back in reverse
// order (redo replays them in order). Groups may nest: only the outermost EndANewUndo closes the step,
// so the element set's own multi-element edits record inside the caller's group, and open a group of their
// own when the caller has none. A group that recorded nothing adds no step. Closing a step that recorded
// something drops the steps that were undone before it (they can no longer be redone).
//
// Entries: 1 an element was added, 2 an element is about to be removed (the element set keeps a removed
// element whole under its id, so undo gives it back unchanged), a move, a stretch, and the exchange of an
// element's contents with a copy kept by the element set (transforms and recolouring). Entries recorded
// while no group is open are refused (0).
//
// An edit that cannot be made whole (an engraving whose picture cannot be copied onto the element that
// replaces its own) refuses the open group: when its outermost level closes, the group's entries are taken
// back, latest first, as an undo would, and no step is added. The set is then as it was when the group
// opened, and the steps that were undone before it can still be redone.
#pragma once

#include "dpoint.h"
#include "winport.h"
#include "recordkeep_api.h"

#include <vector>

class CEleSet;

// Kinds of the journal's entries.
enum {
    UNDO_ADDED = 1,
    UNDO_REMOVED = 2,
    UNDO_MOVED = 3,
    UNDO_STRETCHED = 4,
    UNDO_EXCHANGED = 5,
};

class RECORDKEEP_API CUndoRedo {
public:
    CUndoRedo() = default;
    ~CUndoRedo();
    CUndoRedo(const CUndoRedo&) = delete;
    CUndoRedo& operator=(const CUndoRedo&) = delete;

    // Links the journal and the set both ways (the set's SetUndoRedo does the same); null unlinks.
    void SetEleSet(CEleSet* set);
    CEleSet* GetEleSet() const { return m_pEleSet; }

    // Opens a group (or nests one more level); returns the nesting depth.
    int StartANewUndo(CDPoint& origin, double scale);
    // kind 1 after adding element id, kind 2 before removing it; the second argument is not used. 1 when
    // recorded; 0 without an open group, for an unknown kind or an id the set does not hold.
    int AddUndo(int kind, int unused, int id, int page);
    // Before (or after) element id is moved by (dx, dy).
    int AddMoveUndo(int id, double dx, double dy);
    // Before (or after) element id is stretched by (sx, sy) about base; a factor within GEOM_EPS of 0
    // cannot be undone and is refused.
    int AddStretchUndo(int id, CDPoint& base, double sx, double sy);
    // Element id's contents were exchanged with the copy at index other of its own sub-set.
    int AddExchangeUndo(int id, int other);
    // Before a text element's arrangement (or any of its block's attributes) changes: a copy of its block
    // is kept, and undo gives the block back as it was. The page is not used.
    int AddTextArrangeChangeUndo(int id, int page);
    // Closes one nesting level; the outermost closes the step. Returns 1 when a step was added.
    int EndANewUndo();

    int IsGroupOpen() const { return m_depth > 0 ? 1 : 0; }
    // Refuses the open group (see above); why says what could not be done, the first reason of a group
    // being kept. 0 without an open group.
    int RefuseGroup(const CString& why);
    int IsGroupRefused() const { return m_depth > 0 && m_refused ? 1 : 0; }
    // Why the group that closed last was refused (empty when it was not); emptied by the call. Opening the
    // next group empties it too.
    CString TakeRefusal();
    // A line the open group's edit tells (a path it left out); the lines go with the group when it closes
    // (none when it is refused). 0 without an open group.
    int TellGroup(const CString& line);
    // The lines the group that closed last told, one a line (empty for none); emptied by the call.
    // Opening the next group empties them too.
    CString TakeTold();
    int CanBeUndo() const { return m_pos > 0 ? 1 : 0; }
    int CanBeRedo() const { return m_pos < (int)m_steps.size() ? 1 : 0; }
    // Take back (replay) one step; origin and scale receive the view's origin and scale of that step.
    // 1 when a step was taken back (replayed), else 0 with the arguments unchanged.
    int DoUndo(CDPoint& origin, double& scale);
    int DoRedo(CDPoint& origin, double& scale);
    int DoUndo();
    int DoRedo();
    int GetStepNumber() const { return (int)m_steps.size(); }
    // Forgets every step (an open group too).
    void RemoveAll();

private:
    friend class CEleSet;
    struct Entry {
        int kind;
        int id;
        int page;
        double a, b; // dx, dy or sx, sy
        CDPoint base;
        int other;
    };
    struct Step {
        CDPoint origin;
        double scale;
        std::vector<Entry> entries;
    };
    int Record(const Entry& e);
    // Takes the step's entries back, latest first.
    void TakeBack(const Step& s);

    CEleSet* m_pEleSet = nullptr;
    std::vector<Step> m_steps;
    int m_pos = 0; // steps before m_pos are done, the others undone
    int m_depth = 0;
    Step m_open;
    bool m_refused = false; // the open group is refused
    CString m_refusal;      // why the open or the last closed group was refused
    CString m_told;         // the lines the open or the last closed group told, each ended by a newline
};
