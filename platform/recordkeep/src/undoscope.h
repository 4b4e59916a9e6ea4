// Opens a nested undo group for the life of an edit.
#pragma once

#include "eleset.h"
#include "undoredo.h"

#include <memory>

class UndoScope {
public:
    explicit UndoScope(CUndoRedo* undo) : m_undo(undo) {
        CDPoint origin;
        if (m_undo)
            m_undo->StartANewUndo(origin, 1.0);
    }
    ~UndoScope() {
        if (m_undo)
            m_undo->EndANewUndo();
    }
    UndoScope(const UndoScope&) = delete;
    UndoScope& operator=(const UndoScope&) = delete;

private:
    CUndoRedo* m_undo;
};

// Opens a nested undo group for an edit that may be refused (one that carries paths onto the elements that
// replace others): where the set keeps no journal, one of the edit's own is lent to it for the edit's life,
// so that a refused edit is taken back all the same.
class RefusableScope {
public:
    explicit RefusableScope(CEleSet& set) : m_set(set) {
        if (!set.GetUndoRedo()) {
            m_own = std::make_unique<CUndoRedo>();
            set.SetUndoRedo(m_own.get());
        }
        CDPoint origin;
        m_set.GetUndoRedo()->StartANewUndo(origin, 1.0);
    }
    ~RefusableScope() {
        if (CUndoRedo* undo = m_set.GetUndoRedo())
            undo->EndANewUndo();
        if (m_own)
            m_set.SetUndoRedo(nullptr);
    }
    RefusableScope(const RefusableScope&) = delete;
    RefusableScope& operator=(const RefusableScope&) = delete;

private:
    CEleSet& m_set;
    std::unique_ptr<CUndoRedo> m_own;
};
