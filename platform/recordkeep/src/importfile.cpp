#include "importfile.h"

#include <algorithm>

bool ReadImportFile(const CString& path, std::string& out) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        const ULONGLONG length = std::min(file.GetLength(), IMPORT_MAX_FILE_BYTES);
        out.resize((size_t)length);
        out.resize(file.Read(out.data(), (UINT)out.size()));
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}
