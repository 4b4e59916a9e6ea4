// The laser mode file and the default power-table file (layouts in lasermodefile.h).
#include "lasermodefile.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cstring>

void LoadModeInfoFromFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    CFile in;
    if (!in.Open(file, CFile::modeRead))
        return;
    try {
        const ULONGLONG length = in.GetLength();
        modes.RemoveAll();
        int32_t count = 0;
        if (in.Read(&count, sizeof count) != sizeof count)
            return;
        // Only a file of exactly the older form's length holds older records; any other length (a file
        // cut short, or a damaged count) is read in the full form, whole records only. A negative count
        // reads nothing.
        const ULONGLONG oldLength = sizeof count + (ULONGLONG)(uint32_t)count * LASERMODEINFO_OLD_SIZE;
        const UINT recordSize = count > 0 && length == oldLength ? LASERMODEINFO_OLD_SIZE : LASERMODEINFO_SIZE;
        // Records are appended as they arrive; the count reserves nothing, so a damaged count costs no
        // memory.
        for (int32_t i = 0; i < count; ++i) {
            tagLASERMODEINFO mode;
            memset(&mode, 0, sizeof mode);
            if (in.Read(&mode, recordSize) != recordSize)
                break;
            modes.Add(mode);
        }
    } catch (CException* e) {
        e->Delete();
    }
}

BOOL SaveModeInfoToFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    try {
        CSaveFile out;
        if (!out.Open(file))
            return FALSE;
        const int32_t count = (int32_t)modes.GetSize();
        out.Write(&count, sizeof count);
        for (int32_t i = 0; i < count; ++i)
            out.Write(&modes[i], LASERMODEINFO_SIZE);
        out.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL ChangeModeFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes,
                    const std::function<bool(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>&)>& change) {
    winport::FolderLock lock;
    if (file.IsEmpty() || lock.Take(winport::NativePath(file)) != 0)
        return FALSE;
    // A file that is there is read, or nothing is written: a list not read would drop its modes.
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> list;
    const DWORD attributes = GetFileAttributes(file);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        CFile in;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) || !in.Open(file, CFile::modeRead))
            return FALSE;
        in.Close();
        LoadModeInfoFromFile(file, list);
    }
    const bool write = change(list);
    modes.Copy(list);
    return write ? SaveModeInfoToFile(file, modes) : TRUE;
}

BOOL SaveDefaultPowerValue(const CString& file, int& n, int* first, int* second) {
    try {
        CSaveFile out;
        if (!out.Open(file))
            return FALSE;
        const int32_t count = std::max(n, 0);
        out.Write(&count, sizeof count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t pair[2] = {first[i], second[i]};
            out.Write(pair, sizeof pair);
        }
        out.Close();
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}

void LoadDefaultPowerValue(const CString& file, int& n, int* first, int* second) {
    CFile in;
    if (!in.Open(file, CFile::modeReadWrite))
        return;
    try {
        int32_t count = 0;
        if (in.Read(&count, sizeof count) != sizeof count)
            return;
        const int32_t wanted = std::clamp<int32_t>(count, 0, LASER_POWER_PAIRS_MAX);
        int read = 0;
        for (; read < wanted; ++read) {
            int32_t pair[2];
            if (in.Read(pair, sizeof pair) != sizeof pair)
                break;
            first[read] = pair[0];
            second[read] = pair[1];
        }
        n = read;
    } catch (CException* e) {
        e->Delete();
    }
}
