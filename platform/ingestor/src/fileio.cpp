#include "fileio.h"

#include "syspara.h"

#include <cstring>

namespace ingestor_detail {

bool FileLength(CFile& file, ULONGLONG& length) {
    try {
        length = file.GetLength();
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

long ReadAt(CFile& file, ULONGLONG offset, void* buffer, UINT count) {
    try {
        file.Seek((LONGLONG)offset, CFile::begin);
        UINT total = 0;
        while (total < count) {
            const UINT got = file.Read((BYTE*)buffer + total, count - total);
            if (got == 0)
                break;
            total += got;
        }
        return (long)total;
    } catch (CFileException* e) {
        e->Delete();
        return -1;
    }
}

bool ReadExactAt(CFile& file, ULONGLONG offset, void* buffer, UINT count) {
    return ReadAt(file, offset, buffer, count) == (long)count;
}

bool WriteAt(CFile& file, ULONGLONG offset, const void* buffer, UINT count) {
    try {
        file.Seek((LONGLONG)offset, CFile::begin);
        file.Write(buffer, count);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

bool SetFileLength(CFile& file, ULONGLONG length) {
    try {
        file.SetLength(length);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

bool SeekTo(CFile& file, ULONGLONG offset) {
    try {
        file.Seek((LONGLONG)offset, CFile::begin);
        return true;
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
}

void CloseQuietly(CFile& file) {
    if (file.IsOpen())
        file.Abort();
}

bool OpenFile(CFile& file, LPCSTR path, UINT flags) {
    CloseQuietly(file);
    return path && *path && file.Open(path, flags);
}

bool ReadWholeFile(LPCSTR path, std::vector<BYTE>& out, ULONGLONG maxBytes) {
    CFile file;
    if (!OpenFile(file, path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary))
        return false;
    ULONGLONG length = 0;
    if (!FileLength(file, length) || length > maxBytes)
        return false;
    out.assign((size_t)length, 0);
    const bool ok = ReadExactAt(file, 0, out.data(), (UINT)length);
    CloseQuietly(file);
    return ok;
}

CString LanguageFolder() {
    CString path;
    GetSystemParaFileName(path);
    BYTE block[GetSystemParaSize(SYSPARA_LANGUAGE_BLOCK)];
    if (!ReadSystemPara(path, SYSPARA_LANGUAGE_BLOCK, block))
        return CString();
    int32_t language = 0;
    memcpy(&language, block + SYSPARA_LANGUAGE_OFFSET, sizeof language);
    switch (language) {
    case 0:
        return CString("\\chs");
    case 1:
        return CString("\\cht");
    case 2:
        return CString("\\English");
    default:
        return CString();
    }
}

} // namespace ingestor_detail
