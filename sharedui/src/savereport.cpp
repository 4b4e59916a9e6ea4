// Telling the user that settings could not be saved (savereport.h).
#include "savereport.h"

#include "ownstrings.h"

void ReportSaveFailed(const CString& file) {
    sharedui::RegisterOwnStrings();
    CString text;
    text.LoadString(IDS_SAVE_FAILED);
    AfxMessageBox(text + "\n" + file, MB_OK | MB_ICONERROR);
}
