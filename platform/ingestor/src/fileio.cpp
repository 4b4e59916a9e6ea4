/*
 * Turns the exceptions of CFile calls into plain results by running each throwing call as a lambda
 * inside one catching helper. Reads and writes seek to their own offset first, so they do not
 * depend on the file position an earlier call left, but they do move it. Whole-file reading is
 * built from these calls, and the language folder comes from a block of the system parameters.
 */
#include "fileio.h"

#include "syspara.h"

#include <cstring>
#include <new>

namespace ingestor_detail {

namespace {

// Runs a file call; false, the exception ended, when it throws.
template <class Call> bool Quietly(Call call) {
    try {
        call();
        return true;
    } catch (CFileException* e) {
        // MFC throws exceptions by pointer, so the handler must free the object. Other exception
        // types pass through to the caller.
        e->Delete();
        return false;
    }
}

} // namespace

bool FileLength(CFile& file, ULONGLONG& length) {
    return Quietly([&] { length = file.GetLength(); });
}

long ReadAt(CFile& file, ULONGLONG offset, void* buffer, UINT count) {
    UINT total = 0;
    const bool ok = Quietly([&] {
        file.Seek((LONGLONG)offset, CFile::begin);
        // A read may return fewer bytes than asked, so it repeats until count is reached or a read
        // gives 0 at the end of the file. Asking for 512 bytes at offset 0 of a 100-byte file
        // returns 100 and leaves the rest of the buffer untouched.
        while (total < count) {
            const UINT got = file.Read((BYTE*)buffer + total, count - total);
            if (got == 0)
                break;
            total += got;
        }
    });
    return ok ? (long)total : -1;
}

bool ReadExactAt(CFile& file, ULONGLONG offset, void* buffer, UINT count) {
    return ReadAt(file, offset, buffer, count) == (long)count;
}

bool WriteAt(CFile& file, ULONGLONG offset, const void* buffer, UINT count) {
    return Quietly([&] {
        file.Seek((LONGLONG)offset, CFile::begin);
        file.Write(buffer, count);
    });
}

bool SetFileLength(CFile& file, ULONGLONG length) {
    return Quietly([&] { file.SetLength(length); });
}

bool SeekTo(CFile& file, ULONGLONG offset) {
    return Quietly([&] { file.Seek((LONGLONG)offset, CFile::begin); });
}

void CloseQuietly(CFile& file) {
    // Abort closes without throwing, unlike Close, so this can run on any failure path.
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
    // The limit is checked before the buffer is allocated, so an oversized file costs no memory.
    if (!FileLength(file, length) || length > maxBytes)
        return false;
    try {
        out.assign((size_t)length, 0);
    } catch (const std::bad_alloc&) { // refused like an unreadable file, never the end of the program
        std::vector<BYTE>().swap(out);
        return false;
    }
    // An empty file succeeds with out empty. After a failed read out still has the full length, so
    // its bytes count only when the result is true.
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
    // Copied bytewise because the value sits at an offset in a byte array, which need not be
    // aligned for an int32_t.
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
