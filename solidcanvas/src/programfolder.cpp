#include "programfolder.h"

#include <string>

CString solidcanvas::ProgramFolderFile(const CString& name) {
    std::string path(MAX_PATH, '\0');
    DWORD n;
    // A full buffer may hold a cut path: read again with twice the room.
    while ((n = GetModuleFileName(nullptr, path.data(), (DWORD)path.size())) + 1 >= path.size())
        path.resize(path.size() * 2);
    path.resize(n);
    const size_t cut = path.rfind('\\');
    return cut == std::string::npos ? name : CString(path.substr(0, cut + 1).c_str()) + name;
}
