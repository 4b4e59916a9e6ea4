// One record of the dialog-parameter file, read or written whole.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

namespace sharedui {

// FALSE, record untouched, when the file cannot be opened or the record was never written.
SHAREDUI_API BOOL ReadDlgParaRecord(WORD id, void* record, WORD size);
// FALSE when the file cannot be opened or written. Where the file is there but refuses the save (rights,
// its folder's lock, a full disk) the user is told that the values were not saved (ReportSaveFailed: the
// dialogs that keep their values here do not check it themselves); a missing file, a folder in its place
// or a file not of this kind is passed over without a word, as the tool dialogs have it.
SHAREDUI_API BOOL WriteDlgParaRecord(WORD id, const void* record, WORD size);

} // namespace sharedui
