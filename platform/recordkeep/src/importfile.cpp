#include "importfile.h"

#include <algorithm>

ImportFileResult ReadImportFile(const CString& path, std::string& out, ULONGLONG limit) {
    out.clear();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return ImportFileResult::NotOpened;
    try {
        if (file.GetLength() > limit)
            return ImportFileResult::TooLarge;
        // Read to the end, whatever the length said: a file that grows meanwhile is held to the limit too.
        out.resize((size_t)std::min<ULONGLONG>(file.GetLength(), limit) + 1);
        size_t used = 0;
        for (;;) {
            if (used == out.size()) {
                if (used > limit)
                    break;
                out.resize(std::min<size_t>(out.size() * 2, (size_t)limit + 1));
            }
            const UINT n = file.Read(out.data() + used, (UINT)std::min<size_t>(out.size() - used, 1u << 30));
            if (n == 0)
                break;
            used += n;
        }
        if (used > limit) {
            std::string().swap(out);
            return ImportFileResult::TooLarge;
        }
        out.resize(used);
        return ImportFileResult::Read;
    } catch (CException* e) {
        e->Delete();
        std::string().swap(out);
        return ImportFileResult::NotOpened;
    }
}
