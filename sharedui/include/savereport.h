// Telling the user that settings could not be saved. The settings files of the design libraries are
// saved through a copy that replaces the file only when all of it was written, so the message can say
// that the file keeps what it held.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

inline constexpr UINT IDS_SAVE_FAILED = 40190;
inline constexpr UINT IDS_FILE_SET_ASIDE = 40191; // %s the file, %s the name it was kept under

// Shows a message box naming the file; the caller keeps what the user entered.
SHAREDUI_API void ReportSaveFailed(const CString& file);
// Tells the user that a settings file could not be read, was kept under another name and was started
// afresh.
SHAREDUI_API void ReportFileSetAside(const CString& file, const CString& keptAs);
