// The program and language folders, and the creation of a missing settings file.
#include "folders.h"
#include "winport/savefile.h"
#include "shareduibase.h"

#include <vector>

CString sharedui::ProgramFolder() {
    std::vector<char> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileName(nullptr, path.data(), (DWORD)path.size());
        if (n == 0)
            return CString();
        if (n + 1 < path.size())
            break;
        path.resize(path.size() * 2); // possibly cut: read it again with room to spare
    }
    CString full(path.data());
    const int cut = full.ReverseFind('\\');
    return cut < 0 ? CString() : full.Left(cut);
}

CString sharedui::ProgramFile(const char* name) {
    return ProgramFolder() + "\\" + name;
}

CString sharedui::LanguageFile(const char* name) {
    CString language;
    GetResPath(language);
    return ProgramFolder() + language + "\\" + name;
}

void sharedui::CreateMissingFile(const CString& path, const void* bytes, UINT size) {
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return;
    // Made whole or not at all, even when the program is ended halfway, and under the folder's lock that
    // every changer of the file takes: a file another program made (and perhaps added to) since the look
    // above is left as it is, never replaced by an empty one.
    CSaveFile file;
    if (!file.OpenCopy(path))
        return;
    try {
        if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
            file.Abort();
            return;
        }
        file.Write(bytes, size);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
    }
}
