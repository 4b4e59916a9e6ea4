// One record of the dialog-parameter file, read or written whole.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

namespace sharedui {

// FALSE, record untouched, when the file cannot be opened or the record was never written.
SHAREDUI_API BOOL ReadDlgParaRecord(WORD id, void* record, WORD size);
// FALSE when the file cannot be opened or written; the user is then told that the values were not saved
// (ReportSaveFailed: the dialogs that keep their values here do not check it themselves).
SHAREDUI_API BOOL WriteDlgParaRecord(WORD id, const void* record, WORD size);

} // namespace sharedui
