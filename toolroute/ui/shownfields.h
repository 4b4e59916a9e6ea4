// What a dialog's fields show, read as one text: a later reading that differs means the fields changed in
// between (the user typed, ticked or chose something). Only compared with another reading, never parsed.
#pragma once

#include "winport.h"

#include <vector>

// One field: its text, its check state, and for a list the entry chosen (a drop-down list or list box
// may hold two entries of one text) or for a slider its position.
CString ShownField(CWnd& field);
// The fields of the ids, in that order (each made, as GetDlgItem makes it, where the dialog has none yet).
CString ShownFields(CWnd& dialog, const std::vector<int>& ids);
// Every field of the dialog the user can change (edits, combo boxes, list boxes, check boxes, radio
// buttons, sliders), by id; labels, push buttons and spins (whose edit holds the value) are left out.
CString ShownFields(CWnd& dialog);
