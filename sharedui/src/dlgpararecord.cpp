#include "dlgpararecord.h"

#include "dlgpara.h"
#include "shareduibase.h"
#include "winport/savefile.h"

#include <cstring>
#include <vector>

namespace {

BOOL OpenSlot(CFile& file, WORD id, WORD size, DWORD& offset, int& stored) {
    CString path;
    GetDlgParaFileName(path);
    if (!file.Open(path, CFile::modeReadWrite | CFile::typeBinary | CFile::shareDenyNone))
        return FALSE;
    stored = GetDlgParaOffsetAndSize(file, id, offset, size);
    return TRUE;
}

} // namespace

namespace sharedui {

BOOL ReadDlgParaRecord(WORD id, void* record, WORD size) {
    CFile file;
    DWORD offset = 0;
    int stored = 0;
    if (!OpenSlot(file, id, size, offset, stored) || !stored)
        return FALSE;
    std::vector<BYTE> bytes(size);
    try {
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
    CSaveFile file;
    if (!PathFileExists(path) || !file.OpenCopy(path))
        return FALSE;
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
        return FALSE;
    }
    return TRUE;
}

} // namespace sharedui
