// Telling the user that settings could not be saved (savereport.h).
#include "savereport.h"

#include "ownstrings.h"

void ReportSaveFailed(const CString& file) {
    // Done before LoadString, so that the lookup does not depend on an earlier call having
    // registered the strings.
    sharedui::RegisterOwnStrings();
    CString text;
    text.LoadString(IDS_SAVE_FAILED);
    AfxMessageBox(text + "\n" + file, MB_OK | MB_ICONERROR);
}

void ReportFileSetAside(const CString& file, const CString& keptAs) {
    sharedui::RegisterOwnStrings();
    CString format, text;
    format.LoadString(IDS_FILE_SET_ASIDE);
    // The format takes the file first, then its new name.
    text.Format(format, (LPCSTR)file, (LPCSTR)keptAs);
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}
