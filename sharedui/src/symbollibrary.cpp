// Symbol libraries (layout in shapelibrary.h).
//
// An operation reads the head and the whole 16 KB index, checks them against the file, changes the index
// in memory and writes it back with the head. A change is made on a copy of the library that replaces it
// only when all of it was written, so a change that fails or is cut off leaves the library as it was.
#include "folders.h"
#include "shapelibrary.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double kSymbolBox = 100.0; // symbols are read fitted into 100 x 100

class SymbolLib {
public:
    // A change is made on a copy that takes the library's place only when all of it was written, so a
    // change that fails or is cut off leaves the library as it was.
    BOOL Open(const CString& path, UINT mode) {
        if (mode & (CFile::modeWrite | CFile::modeReadWrite)) {
            auto copy = std::make_unique<CSaveFile>();
            if (!copy->OpenCopy(path))
                return FALSE;
            m_file = std::move(copy);
        } else if (!m_file->Open(path, mode)) {
            return FALSE;
        }
        if (m_file->Read(&m_head, sizeof m_head) != sizeof m_head)
            return FALSE;
        m_index.resize(SYMBOLLIB_MAX_SYMBOLS);
        const UINT bytes = SYMBOLLIB_MAX_SYMBOLS * sizeof(tagSYMBOLINDEX);
        if (m_file->Read(m_index.data(), bytes) != bytes)
            return FALSE;
        return m_head.nCount >= 0 && m_head.nCount <= SYMBOLLIB_MAX_SYMBOLS;
    }
    int Count() const { return m_head.nCount; }
    bool InRange(int index) const { return index >= 0 && index < m_head.nCount; }
    const tagSymbolManageHead& Head() const { return m_head; }
    std::vector<tagSYMBOLINDEX>& Index() { return m_index; }

    // Writes the rings behind everything in the file; the entry that will list them.
    BOOL AppendRecord(CRingArray& rings, tagSYMBOLINDEX& entry) {
        const ULONGLONG start = std::max<ULONGLONG>(m_file->GetLength(), SYMBOLLIB_DATA_OFFSET);
        if (start > INT32_MAX)
            return FALSE;
        m_file->Seek((LONGLONG)start, CFile::begin);
        CArchive ar(m_file.get(), CArchive::store);
        rings.SaveTuKu(ar);
        ar.Close();
        const ULONGLONG end = m_file->GetLength();
        if (end > INT32_MAX)
            return FALSE;
        entry = tagSYMBOLINDEX{(int32_t)start, (int32_t)(end - start), {0, 0}};
        return TRUE;
    }
    // Throws when the bytes do not reach the file, so the change is not reported as made.
    void WriteHeadAndIndex(int count) {
        m_head.nCount = count;
        m_file->SeekToBegin();
        m_file->Write(&m_head, sizeof m_head);
        m_file->Write(m_index.data(), SYMBOLLIB_MAX_SYMBOLS * sizeof(tagSYMBOLINDEX));
        m_file->Close();
    }
    // Whether symbol index's record lies within the file.
    bool RecordFits(int index) const {
        const tagSYMBOLINDEX& e = m_index[(size_t)index];
        return e.nOffset >= SYMBOLLIB_DATA_OFFSET && e.nLength > 0 &&
               (ULONGLONG)e.nOffset + (ULONGLONG)e.nLength <= m_file->GetLength();
    }
    // The bytes of symbol index's record; FALSE when it lies outside the file.
    BOOL ReadRecordBytes(int index, std::vector<BYTE>& bytes) {
        if (!RecordFits(index))
            return FALSE;
        const tagSYMBOLINDEX& e = m_index[(size_t)index];
        bytes.resize((size_t)e.nLength);
        m_file->Seek(e.nOffset, CFile::begin);
        return m_file->Read(bytes.data(), (UINT)e.nLength) == (UINT)e.nLength;
    }
    // Appends the rings of symbol index; FALSE when its record lies outside the file.
    BOOL ReadSymbol(int index, CRingArray& rings) {
        const tagSYMBOLINDEX& e = m_index[(size_t)index];
        if (!RecordFits(index))
            return FALSE;
        m_file->Seek(e.nOffset, CFile::begin);
        CArchive ar(m_file.get(), CArchive::load);
        rings.LoadTuKu(ar, kSymbolBox, kSymbolBox);
        return TRUE;
    }

private:
    std::unique_ptr<CFile> m_file = std::make_unique<CFile>();
    tagSymbolManageHead m_head{};
    std::vector<tagSYMBOLINDEX> m_index;
};

template <class Work> int WithSymbolLib(const CString& path, UINT mode, Work work) {
    try {
        SymbolLib lib;
        if (!lib.Open(path, mode))
            return 0;
        return work(lib);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

constexpr UINT kReadWrite = CFile::modeReadWrite | CFile::shareDenyWrite;
constexpr UINT kReadOnly = CFile::modeRead | CFile::shareDenyWrite;

int InsertAt(const CString& file, int position, CRingArray& rings) {
    return WithSymbolLib(file, kReadWrite, [&](SymbolLib& lib) {
        const int n = lib.Count();
        if (n >= SYMBOLLIB_MAX_SYMBOLS)
            return 0;
        tagSYMBOLINDEX entry;
        if (!lib.AppendRecord(rings, entry))
            return 0;
        const int at = std::clamp(position, 0, n);
        auto& index = lib.Index();
        std::copy_backward(index.begin() + at, index.begin() + n, index.begin() + n + 1);
        index[(size_t)at] = entry;
        lib.WriteHeadAndIndex(n + 1);
        return 1;
    });
}

} // namespace

int GetSymbolManageINI(CString& name) {
    name = sharedui::LanguageFile("smbman.ini");
    return 1;
}

int CreateNewSymbolmanage(const CString& folder, CString& name, const CString& title) {
    CString path = folder;
    if (!path.IsEmpty() && path.Right(1) != "\\")
        path += "\\";
    path += name;
    name = path;
    tagSymbolManageHead head{};
    head.nVersion = SYMBOLLIB_VERSION;
    head.nHeadValue = 32;
    CString text;
    text.Format("%s", title.GetString());
    winport::AcpCopyToField(head.szTitle, sizeof head.szTitle, text);
    std::vector<BYTE> bytes(SYMBOLLIB_DATA_OFFSET, 0);
    memcpy(bytes.data(), &head, sizeof head);
    try {
        CSaveFile f; // a library of that name stays whole unless the new one is written whole
        if (!f.Open(path))
            return 0;
        f.Write(bytes.data(), (UINT)bytes.size());
        f.Close();
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

int GetSymbolManageHead(const CString& file, tagSymbolManageHead& head) {
    try {
        CFile f;
        if (!f.Open(file, kReadOnly))
            return 0;
        tagSymbolManageHead read;
        if (f.Read(&read, sizeof read) != sizeof read)
            return 0;
        head = read;
        return 1;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

int AddNewSymbolManage(const CString& file, CRingArray& rings) {
    return InsertAt(file, SYMBOLLIB_MAX_SYMBOLS, rings);
}

int InsertNewSymbolManage(const CString& file, int position, CRingArray& rings) {
    return InsertAt(file, position, rings);
}

int DelSymbolManage(const CString& file, int index) {
    return WithSymbolLib(file, kReadWrite, [&](SymbolLib& lib) {
        if (!lib.InRange(index))
            return 0;
        const int n = lib.Count();
        auto& entries = lib.Index();
        std::copy(entries.begin() + index + 1, entries.begin() + n, entries.begin() + index);
        entries[(size_t)n - 1] = tagSYMBOLINDEX{};
        lib.WriteHeadAndIndex(n - 1);
        return 1;
    });
}

int ReadSymbolOnList(const CString& file, int position, SymbolOnList& symbol) {
    return WithSymbolLib(file, kReadOnly, [&](SymbolLib& lib) {
        SymbolOnList read;
        if (!lib.InRange(position) || !lib.ReadRecordBytes(position, read.record))
            return 0;
        read.position = position;
        read.entry = lib.Index()[(size_t)position];
        symbol = std::move(read);
        return 1;
    });
}

// The symbol is found by what it is, not by its place alone: the entry and the record's bytes read when it
// was chosen. Another program's delete, insert or move since then puts another symbol at that place, which
// is left as it is.
int ReplaceSymbolManage(const CString& file, const SymbolOnList& symbol, CRingArray& rings) {
    return WithSymbolLib(file, kReadWrite, [&](SymbolLib& lib) {
        if (symbol.record.empty())
            return 0; // no symbol was chosen: nothing stands in for one
        std::vector<BYTE> now;
        if (!lib.InRange(symbol.position) ||
            memcmp(&lib.Index()[(size_t)symbol.position], &symbol.entry, sizeof symbol.entry) != 0 ||
            !lib.ReadRecordBytes(symbol.position, now) || now != symbol.record)
            return SYMBOL_NOT_LISTED;
        tagSYMBOLINDEX entry;
        if (!lib.AppendRecord(rings, entry))
            return 0;
        lib.Index()[(size_t)symbol.position] = entry;
        lib.WriteHeadAndIndex(lib.Count());
        return 1;
    });
}

int GetSymbol(const CString& file, int index, CRingArray& rings) {
    return WithSymbolLib(file, kReadOnly, [&](SymbolLib& lib) {
        return lib.InRange(index) && lib.ReadSymbol(index, rings) ? 1 : 0;
    });
}

int MoveSymbol(const CString& file, int from, int to) {
    return WithSymbolLib(file, kReadWrite, [&](SymbolLib& lib) {
        if (!lib.InRange(from) || !lib.InRange(to))
            return 0;
        auto& entries = lib.Index();
        const tagSYMBOLINDEX moved = entries[(size_t)from];
        entries.erase(entries.begin() + from);
        entries.insert(entries.begin() + to, moved);
        lib.WriteHeadAndIndex(lib.Count());
        return 1;
    });
}

int PackSymbol(const CString& file) {
    tagSymbolManageHead head;
    if (!GetSymbolManageHead(file, head))
        return 0;
    CString copy = file;
    const int dot = copy.ReverseFind('.');
    if (dot > copy.ReverseFind('\\'))
        copy = copy.Left(dot);
    copy += ".tmp";
    if (copy.CompareNoCase(file) == 0) // a library named ".tmp" would be emptied by its own copy
        return 0;
    const int cut = copy.Find('\\');
    const CString folder = cut < 0 ? CString() : copy.Left(cut);
    CString name = cut < 0 ? copy : copy.Mid(cut + 1);
    const CString title(head.szTitle, (int)strnlen(head.szTitle, sizeof head.szTitle));
    if (!CreateNewSymbolmanage(folder, name, title))
        return 0;
    const int n = std::clamp(head.nCount, 0, SYMBOLLIB_MAX_SYMBOLS);
    for (int i = 0; i < n; ++i) {
        CRingArray rings;
        if (!GetSymbol(file, i, rings) || !AddNewSymbolManage(name, rings))
            return 0;
    }
    return 1;
}
