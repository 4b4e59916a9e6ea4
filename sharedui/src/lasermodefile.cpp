// The laser mode file and the default power-table file (layouts in lasermodefile.h).
#include "lasermodefile.h"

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
        // The count taken unsigned: a negative one asks for more than any file holds (older form, and the
        // loop below reads nothing).
        const ULONGLONG fullLength = sizeof count + (ULONGLONG)(uint32_t)count * LASERMODEINFO_SIZE;
        const UINT recordSize = length < fullLength ? LASERMODEINFO_OLD_SIZE : LASERMODEINFO_SIZE;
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

void SaveModeInfoToFile(const CString& file, CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes) {
    CFile out;
    if (!out.Open(file, CFile::modeCreate | CFile::modeWrite))
        return;
    try {
        const int32_t count = (int32_t)modes.GetSize();
        out.Write(&count, sizeof count);
        for (int32_t i = 0; i < count; ++i)
            out.Write(&modes[i], LASERMODEINFO_SIZE);
        out.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

void SaveDefaultPowerValue(const CString& file, int& n, int* first, int* second) {
    CFile out;
    if (!out.Open(file, CFile::modeCreate | CFile::modeWrite))
        return;
    try {
        const int32_t count = std::max(n, 0);
        out.Write(&count, sizeof count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t pair[2] = {first[i], second[i]};
            out.Write(pair, sizeof pair);
        }
        out.Close();
    } catch (CException* e) {
        e->Delete();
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
