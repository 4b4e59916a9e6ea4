// Opens a nested undo group for the life of an edit.
#pragma once

#include "undoredo.h"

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
