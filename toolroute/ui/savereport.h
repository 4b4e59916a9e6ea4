// Telling the user that settings could not be saved. Every save of the path pages and dialogs goes
// through a copy that replaces the file only when all of it was written, so the message can say that the
// file keeps what it held.
#pragma once

#include "saveids.h"
#include "toolroute_api.h"
#include "winport.h"

// Shows a message box naming the file; the caller keeps what the user entered.
TOOLROUTE_API void ReportSaveFailed(const CString& file);
