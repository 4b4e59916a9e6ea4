// Graphic libraries (layout in shapelibrary.h).
//
// Every change is saved through a copy of the library (CSaveFile) that replaces it only when all of it was
// written: adding or changing a graphic writes its record where the management list begins (cutting the
// copy there), then the whole list behind it and the head last. A save that fails or is killed at any
// step leaves the library as it was.
#include "shapelibrary.h"

#include "winport/savefile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr UINT kReadOnly = CFile::modeRead | CFile::shareDenyWrite;

// Creates a library with an empty list when no file of that name exists.
void CreateMissingLibrary(const CString& path) {
    if (path.IsEmpty() || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return;
    tagTUKUFILEHEAD fileHead{};
    fileHead.nVersion = TUKULIB_VERSION;
    memcpy(fileHead.szMagic, TUKULIB_MAGIC, 4);
    const tagTUKUHEAD head{0, TUKULIB_DATA_OFFSET};
    try {
        // Under the folder's lock every changer of the library takes: a library another program made
        // since the look above is left as it is.
        CSaveFile f;
        if (!f.OpenCopy(path) || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
            return;
        f.Write(&fileHead, sizeof fileHead);
        f.Write(&head, sizeof head);
        f.Close();
    } catch (CException* e) {
        e->Delete();
    }
}

template <class Work> int WithFile(const CString& path, UINT mode, Work work) {
    if (path.IsEmpty())
        return 0;
    try {
        CFile f;
        if (!f.Open(path, mode))
            return 0;
        return work(f);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

// Runs work on a copy of the library, which replaces it when work gives 1 and all was written; 0, the
// library as it was, otherwise. A missing library gets no copy.
template <class Work> int WithCopy(const CString& path, Work work) {
    if (path.IsEmpty() || GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES)
        return 0;
    try {
        CSaveFile f;
        if (!f.OpenCopy(path) || !work(f))
            return 0; // the copy is thrown away
        f.Close();
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

BOOL ReadHeadOf(CFile& f, tagTUKUHEAD& head) {
    f.Seek(TUKULIB_HEAD_OFFSET, CFile::begin);
    return f.Read(&head, sizeof head) == sizeof head;
}

// True when the list the head announces lies inside the file, behind the head.
bool ListFits(CFile& f, const tagTUKUHEAD& head) {
    return head.nCount >= 0 && head.nOffset >= TUKULIB_DATA_OFFSET &&
           (ULONGLONG)head.nOffset + (ULONGLONG)head.nCount * sizeof(tagTUKUMANAGE) <= f.GetLength();
}

// True when every record's own position and group position names a place in the list (-1: none), so
// that no insertion can move one past what a position can hold.
bool PositionsFit(const CTukuManageArray& list) {
    const INT_PTR n = list.GetSize();
    for (INT_PTR i = 0; i < n; ++i) {
        const tagTUKUMANAGE& r = list[i];
        if (r.nPosition < -1 || r.nPosition >= n || r.nGroupPosition < -1 || r.nGroupPosition >= n)
            return false;
    }
    return true;
}

// Whether the list the head names is the list given, record for record. The caller holds a list it read
// earlier and writes it back whole: where another program changed the library since (its copy read under
// the folder's lock), that change would be undone, so the write is refused instead and the caller told.
bool ListIs(CFile& f, const tagTUKUHEAD& head, const CTukuManageArray& list) {
    if (head.nCount != list.GetSize())
        return false;
    std::vector<tagTUKUMANAGE> stored((size_t)head.nCount);
    const UINT bytes = (UINT)head.nCount * sizeof(tagTUKUMANAGE);
    f.Seek(head.nOffset, CFile::begin);
    return bytes == 0 ||
           (f.Read(stored.data(), bytes) == bytes && memcmp(stored.data(), list.GetData(), bytes) == 0);
}

// Writes list at offset as the file's end and the head that names it.
void WriteListAt(CFile& f, CTukuManageArray& list, int32_t offset, tagTUKUHEAD& head) {
    f.Seek(offset, CFile::begin);
    if (list.GetSize() > 0)
        f.Write(list.GetData(), (UINT)(list.GetSize() * sizeof(tagTUKUMANAGE)));
    f.SetLength((ULONGLONG)offset + (ULONGLONG)list.GetSize() * sizeof(tagTUKUMANAGE));
    head = tagTUKUHEAD{(int32_t)list.GetSize(), offset};
    f.Seek(TUKULIB_HEAD_OFFSET, CFile::begin);
    f.Write(&head, sizeof head);
}

// Writes the rings (when given) where the list begins and points record at them, lets place put the
// record into list, then writes list and head behind the graphic; all of it on a copy of the library
// that replaces it at the end. On failure list is as it was.
int WriteGraphicAndList(const CString& file, CTukuManageArray& list, tagTUKUMANAGE& record, CRingArray* rings,
                        tagTUKUHEAD& headOut, const std::function<void()>& place) {
    CTukuManageArray before;
    before.Copy(list);
    tagTUKUHEAD written{};
    const int ok = WithCopy(file, [&](CFile& f) {
        tagTUKUHEAD head;
        if (!ReadHeadOf(f, head) || !ListFits(f, head) || !ListIs(f, head, before))
            return 0;
        int32_t listOffset = head.nOffset;
        if (rings) {
            f.SetLength((ULONGLONG)head.nOffset);
            f.Seek(head.nOffset, CFile::begin);
            CArchive ar(&f, CArchive::store);
            rings->SaveProfTuKu(ar, 1, TUKULIB_MAGIC);
            ar.Close();
            const ULONGLONG end = f.GetLength();
            if (end + (ULONGLONG)(list.GetSize() + 1) * sizeof(tagTUKUMANAGE) > INT32_MAX)
                AfxThrowFileException(CFileException::diskFull);
            record.nDataOffset = head.nOffset;
            record.nDataLength = (int32_t)(end - (ULONGLONG)head.nOffset);
            listOffset = (int32_t)end;
        }
        place();
        WriteListAt(f, list, listOffset, written);
        return 1;
    });
    if (ok)
        headOut = written;
    else
        list.Copy(before);
    return ok;
}

} // namespace

int ReadTukuFileHead(tagTUKUFILEHEAD& head, const CString& file) {
    return WithFile(file, kReadOnly, [&](CFile& f) {
        tagTUKUFILEHEAD read;
        if (f.Read(&read, sizeof read) != sizeof read)
            return 0;
        head = read;
        return 1;
    });
}

int ReadTukuHead(tagTUKUHEAD& head, const CString& file) {
    CreateMissingLibrary(file);
    return WithFile(file, kReadOnly, [&](CFile& f) {
        tagTUKUHEAD read;
        if (!ReadHeadOf(f, read))
            return 0;
        head = read;
        return 1;
    });
}

int ReadTukuManage(CTukuManageArray& list, tagTUKUHEAD& head, const CString& file) {
    CreateMissingLibrary(file);
    return WithFile(file, kReadOnly, [&](CFile& f) {
        tagTUKUHEAD read;
        if (!ReadHeadOf(f, read) || !ListFits(f, read))
            return 0;
        CTukuManageArray records;
        records.SetSize(read.nCount);
        f.Seek(read.nOffset, CFile::begin);
        const UINT bytes = (UINT)read.nCount * sizeof(tagTUKUMANAGE);
        if ((bytes > 0 && f.Read(records.GetData(), bytes) != bytes) || !PositionsFit(records))
            return 0;
        list.Append(records);
        head = read;
        return 1;
    });
}

int WriteTukuManage(CTukuManageArray& list, tagTUKUHEAD& head, const CString& file) {
    tagTUKUHEAD written{};
    const int32_t offset = head.nOffset;
    if (!PositionsFit(list))
        return 0; // a list that reading would refuse
    const int ok = WithCopy(file, [&](CFile& f) {
        // The head the caller read names the list it changed: another program's change since (a graphic
        // added or taken away moves or resizes the list) is not written over.
        tagTUKUHEAD now;
        if (offset < TUKULIB_DATA_OFFSET || (ULONGLONG)offset > f.GetLength() || !ReadHeadOf(f, now) ||
            now.nOffset != head.nOffset || now.nCount != head.nCount)
            return 0;
        WriteListAt(f, list, offset, written);
        return 1;
    });
    if (ok)
        head = written;
    return ok;
}

int GetTukuData(CRingArray& rings, tagTUKUMANAGE& manage, const CString& file, int flag,
                const CString& magic) {
    tagTUKUFILEHEAD fileHead;
    if (!ReadTukuFileHead(fileHead, file) || manage.nGroup == TUKU_GROUP)
        return 0;
    const CString fileMagic(fileHead.szMagic, (int)strnlen(fileHead.szMagic, sizeof fileHead.szMagic));
    const int useFlag = fileMagic == magic ? flag : 0;
    const CString tag = magic; // the contour library gets a copy of its own
    const int32_t offset = manage.nDataOffset, length = manage.nDataLength;
    const double width = manage.dWidth, height = manage.dHeight;
    return WithFile(file, kReadOnly, [&](CFile& f) {
        if (offset < TUKULIB_DATA_OFFSET || length <= 0 ||
            (ULONGLONG)offset + (ULONGLONG)length > f.GetLength())
            return 0;
        f.Seek(offset, CFile::begin);
        CArchive ar(&f, CArchive::load);
        rings.LoadProfTuKu(ar, height, width, useFlag, tag);
        return 1;
    });
}

int GetTukuData(CRingArray& rings, int index, const CString& file, int flag, const CString& magic) {
    CTukuManageArray list;
    tagTUKUHEAD head;
    if (!ReadTukuManage(list, head, file) || index < 0 || index >= list.GetSize())
        return 0;
    return GetTukuData(rings, list[index], file, flag, magic);
}

int ChangeTuku(CTukuManageArray& list, tagTUKUMANAGE& manage, const CString& file, CRingArray& rings,
               int index) {
    if (index < 0 || index >= list.GetSize() || list[index].nGroup == TUKU_GROUP ||
        manage.nGroup == TUKU_GROUP)
        return 0;
    tagTUKUMANAGE record = manage;
    tagTUKUHEAD head;
    const int ok = WriteGraphicAndList(file, list, record, &rings, head, [&] { list[index] = record; });
    if (ok)
        manage = record;
    return ok;
}

int InsertNewTuku(CTukuManageArray& list, tagTUKUMANAGE& manage, tagTUKUHEAD& head, const CString& file,
                  CRingArray& rings) {
    if (!PositionsFit(list))
        return 0;
    tagTUKUMANAGE record = manage;
    const bool group = record.nGroup == TUKU_GROUP;
    const auto place = [&] {
        // Behind the records of its group; a group goes before the group's first graphic.
        const int g = record.nGroupPosition;
        const int n = (int)list.GetSize();
        int at = (int)std::clamp<int64_t>((int64_t)g + 1, 0, n);
        while (at < n && list[at].nGroupPosition == g && !(group && list[at].nGroup != TUKU_GROUP))
            ++at;
        record.nPosition = at;
        list.InsertAt(at, record);
        for (int i = at + 1; i < (int)list.GetSize(); ++i) {
            if (list[i].nPosition >= at)
                ++list[i].nPosition;
            if (list[i].nGroupPosition >= at)
                ++list[i].nGroupPosition;
        }
    };
    tagTUKUHEAD written;
    const int ok = WriteGraphicAndList(file, list, record, group ? nullptr : &rings, written, place);
    if (ok) {
        manage = record;
        head = written;
    }
    return ok;
}
