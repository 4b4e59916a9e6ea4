#include "dlgpararecord.h"

#include "dlgpara.h"
#include "savereport.h"
#include "shareduibase.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"

#include <cstring>
#include <vector>

namespace {

BOOL OpenSlot(CFile& file, const CString& path, UINT mode, WORD id, WORD size, DWORD& offset, int& stored) {
    if (!file.Open(path, mode | CFile::typeBinary | CFile::shareDenyNone))
        return FALSE;
    stored = GetDlgParaOffsetAndSize(file, id, offset, size);
    return TRUE;
}

} // namespace

namespace sharedui {

BOOL ReadDlgParaRecord(WORD id, void* record, WORD size) {
    CString path;
    GetDlgParaFileName(path);
    // Finding the record's slot may write into the file itself (a slot made for an id new to it, damaged
    // entries cleared): that is a change of a file other programs change too, so it is made under the
    // folder's lock that every change of the file takes. Where the folder cannot be locked, the file is
    // only read.
    winport::FolderLock lock;
    const UINT mode = lock.Take(winport::NativePath(path)) == 0 ? CFile::modeReadWrite : CFile::modeRead;
    CFile file;
    DWORD offset = 0;
    int stored = 0;
    std::vector<BYTE> bytes(size);
    try {
        if (!OpenSlot(file, path, mode, id, size, offset, stored) || !stored)
            return FALSE;
        file.Seek(offset, CFile::begin);
        if (file.Read(bytes.data(), size) != size)
            return FALSE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    memcpy(record, bytes.data(), size);
    return TRUE;
}

// The record is written into a copy of the file that takes its place only when all of it was written, so
// a write that fails leaves every record as it was.
BOOL WriteDlgParaRecord(WORD id, const void* record, WORD size) {
    CString path;
    GetDlgParaFileName(path);
    // No file to keep the record in (none, a folder in its place, a file not one of ours): nothing is saved
    // and nothing said, as the tool dialogs have it. A file that is there but refuses the save (its folder
    // may not be read or is held too long by another program, rights, a full disk) is told: the values are
    // used now but will not be there the next time.
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FALSE;
    const auto refused = [&] {
        ReportSaveFailed(path);
        return FALSE;
    };
    CSaveFile file;
    if (!file.OpenCopy(path))
        return refused();
    try {
        DWORD offset = 0;
        GetDlgParaOffsetAndSize(file, id, offset, size);
        if (offset == 0) { // no room: the file is not one of ours
            file.Abort();
            return FALSE;
        }
        file.Seek(offset, CFile::begin);
        file.Write(record, size);
        file.Close();
    } catch (CException* e) {
        e->Delete();
        file.Abort();
        return refused();
    }
    return TRUE;
}

} // namespace sharedui
