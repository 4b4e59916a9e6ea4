// Record files of named parameter sets.
//
// A record file is a 16-byte header that names the payload length, then whole records of
// sizeof(tagRECPARAHEAD) + payload bytes, back to back. Before any record is read the header is checked
// against the length the caller set: a file written with another length, or one without our header, is
// never read or written. An empty file (0 bytes) is a record file without records, and gets its header
// with the first record. Bytes after the last whole record (a record cut short) are not a record and are
// cut off when a record is added or removed.
//
// A change made through a CSaveFile goes to a copy of the file that the caller's Close puts in its place;
// every failure on the way aborts the copy, so the file is never left half changed.
//
// Indices are kept within 16 bits, as callers hold them in a CWordArray; a record whose index lies
// outside that range (only a damaged file has one) is not listed and not counted as in use, and is kept.
#include "recfile.h"

#include "fileio.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ingestor_detail;

namespace {

constexpr char RECPARA_MAGIC[8] = {'R', 'E', 'C', 'P', 'A', 'R', 'A', '1'};
constexpr UINT RECPARA_READ_WRITE = CFile::modeReadWrite | CFile::shareDenyNone | CFile::typeBinary;

struct Layout {
    bool usable = false; // a record file of our payload length, or an empty file
    bool empty = false;  // 0 bytes, no header yet
    uint64_t recSize = 0;
    uint64_t count = 0; // whole records
};

Layout Inspect(CFile& file, int recLength) {
    Layout layout;
    ULONGLONG length = 0;
    if (recLength < 0 || recLength > RECPARA_MAX_LENGTH || !FileLength(file, length))
        return layout;
    layout.recSize = sizeof(tagRECPARAHEAD) + (uint64_t)recLength;
    if (length == 0) {
        layout.usable = layout.empty = true;
        return layout;
    }
    tagRECPARAFILEHEAD head;
    if (length < sizeof head || !ReadExactAt(file, 0, &head, sizeof head))
        return layout;
    if (memcmp(head.szMagic, RECPARA_MAGIC, sizeof RECPARA_MAGIC) != 0 || head.dwRecLength != (uint32_t)recLength)
        return layout;
    layout.usable = true;
    layout.count = (length - sizeof head) / layout.recSize;
    return layout;
}

uint64_t RecordOffset(const Layout& layout, uint64_t n) { return sizeof(tagRECPARAFILEHEAD) + n * layout.recSize; }

bool ReadHead(CFile& file, const Layout& layout, uint64_t n, tagRECPARAHEAD& head) {
    return ReadExactAt(file, RecordOffset(layout, n), &head, sizeof head);
}

bool IndexInRange(int32_t index) { return index >= 0 && index <= RECPARA_MAX_INDEX; }

// Record number of index, or -1.
int64_t FindRecord(CFile& file, const Layout& layout, int index) {
    if (!IndexInRange(index))
        return -1;
    for (uint64_t n = 0; n < layout.count; n++) {
        tagRECPARAHEAD head;
        if (!ReadHead(file, layout, n, head))
            return -1;
        if (head.nIndex == index)
            return (int64_t)n;
    }
    return -1;
}

CSaveFile* AsSaveFile(CFile& file) {
    return file.IsKindOf(RUNTIME_CLASS(CSaveFile)) ? static_cast<CSaveFile*>(&file) : nullptr;
}

// Leaves file open on an unnamed scratch file: reads get nothing, writes go nowhere. A save file is
// aborted instead: its copy is dropped and the target stays as it was.
void OpenScratch(CFile& file) {
    CloseQuietly(file);
    if (AsSaveFile(file))
        return;
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    if (GetTempPath(sizeof folder, folder) == 0 || GetTempFileName(folder, "rec", 0, name) == 0)
        return;
    OpenFile(file, name, RECPARA_READ_WRITE);
    DeleteFile(name);
}

// The index a new record gets, or -1 when all 65536 are in use.
int NextIndex(CFile& file, const Layout& layout) {
    std::vector<bool> used(RECPARA_MAX_INDEX + 1, false);
    int highest = -1;
    for (uint64_t n = 0; n < layout.count; n++) {
        tagRECPARAHEAD head;
        if (!ReadHead(file, layout, n, head))
            return -1;
        if (IndexInRange(head.nIndex)) {
            used[(size_t)head.nIndex] = true;
            highest = std::max(highest, (int)head.nIndex);
        }
    }
    if (highest < RECPARA_MAX_INDEX)
        return highest + 1;
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? -1 : (int)(free - used.begin());
}

bool CopyBytes(CFile& file, uint64_t from, uint64_t to, uint64_t count) {
    std::vector<BYTE> chunk((size_t)std::min<uint64_t>(count, 1u << 16));
    for (uint64_t done = 0; done < count;) {
        const UINT n = (UINT)std::min<uint64_t>(chunk.size(), count - done);
        if (!ReadExactAt(file, from + done, chunk.data(), n) || !WriteAt(file, to + done, chunk.data(), n))
            return false;
        done += n;
    }
    return true;
}

} // namespace

CFileRecPara::CFileRecPara() : m_nRecLength(0) {}

CFileRecPara::~CFileRecPara() = default;

void CFileRecPara::SetRecParaFileName(LPCSTR path) { m_strFileName = path ? path : ""; }

void CFileRecPara::SetRecParaLength(int length) { m_nRecLength = length; }

BOOL CFileRecPara::OpenRecParaFile(CFile& file) {
    if (CSaveFile* save = AsSaveFile(file)) {
        CloseQuietly(file); // an unfinished copy is dropped
        // Only an existing file is copied: a missing one is created by AddNewRec.
        return PathFileExists(m_strFileName) && save->OpenCopy(m_strFileName) ? TRUE : FALSE;
    }
    if (OpenFile(file, m_strFileName, RECPARA_READ_WRITE))
        return TRUE;
    return OpenFile(file, m_strFileName, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary) ? TRUE : FALSE;
}

BOOL CFileRecPara::IsRecParaFile(CFile& file) { return Inspect(file, m_nRecLength).usable ? TRUE : FALSE; }

int CFileRecPara::GetRecNameIndexArray(CFile& file, CStringArray& names, CWordArray& indices) {
    names.RemoveAll();
    indices.RemoveAll();
    const Layout layout = Inspect(file, m_nRecLength);
    for (uint64_t n = 0; layout.usable && n < layout.count; n++) {
        tagRECPARAHEAD head;
        if (!ReadHead(file, layout, n, head))
            break;
        if (!IndexInRange(head.nIndex))
            continue;
        names.Add(CString(head.szName, (int)strnlen(head.szName, sizeof head.szName)));
        indices.Add((WORD)head.nIndex);
    }
    return (int)indices.GetSize();
}

BOOL CFileRecPara::MoveToCurrRec(CFile& file, int index) {
    const Layout layout = Inspect(file, m_nRecLength);
    const int64_t n = layout.usable ? FindRecord(file, layout, index) : -1;
    if (n >= 0 && SeekTo(file, RecordOffset(layout, (uint64_t)n)))
        return TRUE;
    OpenScratch(file);
    return FALSE;
}

int CFileRecPara::AddNewRec(CFile& file) {
    if (!file.IsOpen()) {
        // Only a file that does not exist yet is created; one that exists but would not open is left alone.
        const bool exists = PathFileExists(m_strFileName) != FALSE;
        if (CSaveFile* save = AsSaveFile(file)) {
            // A copy of what is there once the folder is locked (none for a file not there yet, which the
            // copy then makes): a file another program made since the caller's open failed gets the record
            // after its own; one that would not open is still left alone (no copy).
            save->OpenCopy(m_strFileName);
        } else {
            const UINT create = exists ? 0 : CFile::modeCreate | CFile::modeNoTruncate;
            OpenFile(file, m_strFileName, RECPARA_READ_WRITE | create);
        }
    }
    const Layout layout = Inspect(file, m_nRecLength);
    const int index = layout.usable ? NextIndex(file, layout) : -1;
    if (index < 0) {
        OpenScratch(file);
        return -1;
    }
    const uint64_t start = layout.empty ? sizeof(tagRECPARAFILEHEAD) : RecordOffset(layout, layout.count);
    std::vector<BYTE> bytes(sizeof(tagRECPARAFILEHEAD) + layout.recSize, 0);
    tagRECPARAFILEHEAD fileHead{};
    memcpy(fileHead.szMagic, RECPARA_MAGIC, sizeof RECPARA_MAGIC);
    fileHead.dwRecLength = (uint32_t)m_nRecLength;
    memcpy(bytes.data(), &fileHead, sizeof fileHead);
    const int32_t index32 = index;
    memcpy(bytes.data() + sizeof fileHead, &index32, sizeof index32);
    // An empty file gets its header and the record; otherwise the record goes after the last whole one.
    const BYTE* from = layout.empty ? bytes.data() : bytes.data() + sizeof fileHead;
    const uint64_t at = layout.empty ? 0 : start;
    const uint64_t count = layout.empty ? bytes.size() : layout.recSize;
    if (!SetFileLength(file, at) || !WriteAt(file, at, from, (UINT)count) || !SeekTo(file, start)) {
        SetFileLength(file, at);
        OpenScratch(file);
        return -1;
    }
    return index;
}

BOOL CFileRecPara::RemoveRec(CFile& file, int index) {
    const Layout layout = Inspect(file, m_nRecLength);
    const int64_t n = layout.usable ? FindRecord(file, layout, index) : -1;
    if (n < 0)
        return FALSE;
    const uint64_t at = RecordOffset(layout, (uint64_t)n);
    const uint64_t after = RecordOffset(layout, layout.count) - at - layout.recSize;
    if (CopyBytes(file, at + layout.recSize, at, after) &&
        SetFileLength(file, RecordOffset(layout, layout.count - 1)))
        return TRUE;
    if (AsSaveFile(file))
        CloseQuietly(file); // the half-made change is not saved
    return FALSE;
}

void GetUserRecFileName(CString& name) {
    CString folder = winport::GetProgramFolder();
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == '\\')
        folder = folder.Left(folder.GetLength() - 1);
    folder += LanguageFolder();
    CString full;
    if (winport::SafeJoinPath(folder, name, full))
        name = full;
    else
        name.Empty();
}
