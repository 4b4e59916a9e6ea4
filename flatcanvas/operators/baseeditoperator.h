// The base of the operators that edit a ring array of their own (the node editor and the path edit
// tools), with a private undo ring of snapshots kept apart from the document's undo journal, and the
// picked-knot record they share.
#pragma once

#include "correspondingcollect.h"
#include "operator.h"
#include "structcollect.h"

#include <cstddef>
#include <cstdint>

// One knot or picked point of the edited contours. Knot n of a ring is the start of figure n; an open
// ring has one knot more, recorded as kind 2 of its last figure.
struct tagKNOTPOINT {
    CDPoint pt;     // page millimetres
    int32_t ring;   // ring index in the edited ring array
    int32_t figure; // figure index within that ring
    int32_t kind;   // KNOT_* below
};
static_assert(offsetof(tagKNOTPOINT, ring) == sizeof(CDPoint) &&
              offsetof(tagKNOTPOINT, kind) == sizeof(CDPoint) + 8);

inline constexpr int KNOT_START = 0; // knot at the start of the figure
inline constexpr int KNOT_BODY = 1;  // point on the body of a line or Bezier
inline constexpr int KNOT_END = 2;   // end knot of the last figure of an open ring
inline constexpr int KNOT_CTRL1 = 3; // first control point of a Bezier
inline constexpr int KNOT_CTRL2 = 4; // second control point of a Bezier
inline constexpr int KNOT_NONE = 5;  // nothing

// Undo snapshots when the system parameter file gives none, and the bounds the read value is held to:
// fewer than two snapshots cannot hold a step and its stop mark.
inline constexpr int EDIT_UNDO_DEFAULT = 10;
inline constexpr int EDIT_UNDO_MIN = 2;
inline constexpr int EDIT_UNDO_MAX = 128;

// tagKNOTPOINT records by index; indexes are not checked.
class FLATCANVAS_API CKnotPointCollect : public CStructCollect {
public:
    CKnotPointCollect() : CStructCollect(sizeof(tagKNOTPOINT)) {}
    explicit CKnotPointCollect(int blockBytes) : CStructCollect(sizeof(tagKNOTPOINT), blockBytes) {}

    int Add(const tagKNOTPOINT& knot) { return CStructCollect::Add(&knot); }
    tagKNOTPOINT GetAt(int i) const { return *static_cast<const tagKNOTPOINT*>(CStructCollect::GetAt(i)); }
    tagKNOTPOINT& ElementAt(int i) { return *static_cast<tagKNOTPOINT*>(CStructCollect::ElementAt(i)); }
    int SetAt(const tagKNOTPOINT& knot, int i) { return CStructCollect::SetAt(&knot, i); }
    tagKNOTPOINT operator[](int i) const { return GetAt(i); }
    tagKNOTPOINT& operator[](int i) { return ElementAt(i); }
};

class FLATCANVAS_API CBaseEditOperator : public COperator {
public:
    explicit CBaseEditOperator(const CString& name);
    CBaseEditOperator(CZoom2DView* pView, UINT nOperator, const CString& name);
    CBaseEditOperator(const CBaseEditOperator&) = delete;
    CBaseEditOperator& operator=(const CBaseEditOperator&) = delete;

    // Replaces the edited rings by a copy of rings (attribute words included).
    void SetInitRingArray(CRingArray& rings);
    // Empties out and copies the edited rings into it.
    void GetCurrRingArray(CRingArray& out);
    int GetUndoSize() const { return m_undoSize; }
    double GetKeyMoveDist() const { return m_keyMoveDist; }

    // ---- virtual operations overridden from COperator
    ~CBaseEditOperator() override;
    int CanBeUndo() override;
    int CanBeRedo() override;
    void DoUndo() override;
    void DoRedo() override;

    // ---- virtual operations of its own, in this order
    // Empties the undo history; the rings stay.
    virtual void ClearAll();
    // Records the present rings; call before every change the user may take back.
    virtual void AddUndo();
    // Resets a derived class's picking state; undo and redo end with it.
    virtual void InitialStatus();

protected:
    // The element's rings as the tool took them up (or last wrote them back): a tool that ends with the
    // edited rings still equal to them leaves the element, and the undo list, as they are.
    void HoldTakenRings();
    // 1 when the edited rings equal the held ones figure for figure.
    int IsUnchanged() const;

    CRingArray m_currRingArray;
    CRingArray m_heldRings;
    double m_keyMoveDist = 0;
    CRingArray* m_undoRings = nullptr; // m_undoSize snapshots, owned
    int32_t m_undoSize = EDIT_UNDO_DEFAULT;
    int32_t m_undoCurr = -1;   // snapshot the next undo exchanges
    int32_t m_undoOldest = -1; // -1 until wrapped, then where undo stops
    int32_t m_undoNewest = -1; // last snapshot written; redo stops there

private:
    void ReadSettings();
    void ExchangeWith(int snapshot);
};
