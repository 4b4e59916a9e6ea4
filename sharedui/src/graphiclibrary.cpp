// Graphic libraries (layout in shapelibrary.h).
//
// Adding or changing a graphic writes its record where the management list begins (cutting the file
// there), then the whole list behind it and the head last. Should a write fail after the cut, the list and
// head as they were are written back at their old place, so the library keeps every graphic it listed.
#include "shapelibrary.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr UINT kReadOnly = CFile::modeRead | CFile::shareDenyWrite;
constexpr UINT kReadWrite = CFile::modeReadWrite | CFile::shareDenyWrite;

// Creates a library with an empty list when no file of that name exists.
void CreateMissingLibrary(const CString& path) {
    if (path.IsEmpty() || GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        return;
    tagTUKUFILEHEAD fileHead{};
    fileHead.nVersion = TUKULIB_VERSION;
    memcpy(fileHead.szMagic, TUKULIB_MAGIC, 4);
    const tagTUKUHEAD head{0, TUKULIB_DATA_OFFSET};
    try {
        CFile f;
        if (!f.Open(path, CFile::modeCreate | CFile::modeWrite))
            return;
        f.Write(&fileHead, sizeof fileHead);
        f.Write(&head, sizeof head);
        f.Close();
    } catch (CException* e) {
        e->Delete();
        DeleteFile(path);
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

BOOL ReadHeadOf(CFile& f, tagTUKUHEAD& head) {
    f.Seek(TUKULIB_HEAD_OFFSET, CFile::begin);
    return f.Read(&head, sizeof head) == sizeof head;
}

// True when the list the head announces lies inside the file, behind the head.
bool ListFits(CFile& f, const tagTUKUHEAD& head) {
    return head.nCount >= 0 && head.nOffset >= TUKULIB_DATA_OFFSET &&
           (ULONGLONG)head.nOffset + (ULONGLONG)head.nCount * sizeof(tagTUKUMANAGE) <= f.GetLength();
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
// record into list, then writes list and head behind the graphic.
int WriteGraphicAndList(const CString& file, CTukuManageArray& list, tagTUKUMANAGE& record, CRingArray* rings,
                        tagTUKUHEAD& headOut, const std::function<void()>& place) {
    return WithFile(file, kReadWrite, [&](CFile& f) {
        tagTUKUHEAD head;
        if (!ReadHeadOf(f, head) || !ListFits(f, head))
            return 0;
        CTukuManageArray before;
        before.Copy(list);
        try {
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
            WriteListAt(f, list, listOffset, headOut);
            return 1;
        } catch (CException* e) {
            e->Delete();
            list.Copy(before);
            tagTUKUHEAD restored;
            try {
                WriteListAt(f, before, head.nOffset, restored);
            } catch (CException* again) {
                again->Delete();
            }
            return 0;
        }
    });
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
        if (bytes > 0 && f.Read(records.GetData(), bytes) != bytes)
            return 0;
        list.Append(records);
        head = read;
        return 1;
    });
}

int WriteTukuManage(CTukuManageArray& list, tagTUKUHEAD& head, const CString& file) {
    return WithFile(file, kReadWrite, [&](CFile& f) {
        if (head.nOffset < TUKULIB_DATA_OFFSET || (ULONGLONG)head.nOffset > f.GetLength())
            return 0;
        WriteListAt(f, list, head.nOffset, head);
        return 1;
    });
}

int GetTukuData(CRingArray& rings, tagTUKUMANAGE& manage, const CString& file, int flag, const CString& magic) {
    tagTUKUFILEHEAD fileHead;
    if (!ReadTukuFileHead(fileHead, file) || manage.nGroup == TUKU_GROUP)
        return 0;
    const CString fileMagic(fileHead.szMagic, (int)strnlen(fileHead.szMagic, sizeof fileHead.szMagic));
    const int useFlag = fileMagic == magic ? flag : 0;
    const CString tag = magic; // the contour library gets a copy of its own
    const int32_t offset = manage.nDataOffset, length = manage.nDataLength;
    const double width = manage.dWidth, height = manage.dHeight;
    return WithFile(file, kReadOnly, [&](CFile& f) {
        if (offset < TUKULIB_DATA_OFFSET || length <= 0 || (ULONGLONG)offset + (ULONGLONG)length > f.GetLength())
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

int ChangeTuku(CTukuManageArray& list, tagTUKUMANAGE& manage, const CString& file, CRingArray& rings, int index) {
    if (index < 0 || index >= list.GetSize() || list[index].nGroup == TUKU_GROUP || manage.nGroup == TUKU_GROUP)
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
    tagTUKUMANAGE record = manage;
    const bool group = record.nGroup == TUKU_GROUP;
    const auto place = [&] {
        // Behind the records of its group; a group goes before the group's first graphic.
        const int g = record.nGroupPosition;
        const int n = (int)list.GetSize();
        int at = std::clamp(g + 1, 0, n);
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
