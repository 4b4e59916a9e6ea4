/*
 * Reads a whole file through winport::ReadWholeFile and turns its outcome into the importer's own
 * result, except that running out of memory becomes an exception rather than a result.
 */
#include "importfile.h"
#include "winport/openfile.h"

#include <new>

ImportFileResult ReadImportFile(const CString& path, std::string& out, ULONGLONG limit) {
    switch (winport::ReadWholeFile(path, out, limit)) {
    case winport::WholeFile::Read: return ImportFileResult::Read;
    case winport::WholeFile::NotAFile: return ImportFileResult::NotAFile;
    case winport::WholeFile::TooLarge: return ImportFileResult::TooLarge;
    case winport::WholeFile::NoMemory: throw std::bad_alloc();
    case winport::WholeFile::NotOpened: break;
    }
    return ImportFileResult::NotOpened;
}
