// The copies a save writes beside the file it replaces ("<name>.<6 letters>.~sav"), for tests that check
// none is left behind.
#pragma once

#include "winport/savefile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qdtest {

// How many copies a save of the file at native left beside it: none once a save ended, whether it succeeded
// or failed. remove: those copies are removed as they are counted.
inline int SaveCopiesBeside(const std::string& native, bool remove = false) {
    const std::filesystem::path file(native);
    const std::string name = file.filename().string();
    std::vector<std::filesystem::path> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::string other = entry.path().filename().string();
        if (other.size() == name.size() + 12 && other.compare(0, name.size() + 1, name + ".") == 0 &&
            other.ends_with(".~sav"))
            found.push_back(entry.path());
    }
    for (const auto& copy : found)
        if (remove)
            std::filesystem::remove(copy, error);
    return (int)found.size();
}

// Writes bytes whole over the file at path (a Windows path) through CSaveFile, as a document is saved; true
// when the save said it succeeded.
inline bool SaveWholeThroughCopy(const CString& path, const std::string& bytes) {
    CSaveFile f;
    if (!f.Open(path))
        return false;
    try {
        f.Write(bytes.data(), (UINT)bytes.size());
        f.Close();
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}

} // namespace qdtest
