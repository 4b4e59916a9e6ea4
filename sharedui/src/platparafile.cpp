// The platform design tables (layout in platparafile.h). Table i has a fixed place in the file, so every
// operation seeks straight to it; a table is written whole (name and all 256 entries) in one go. Changes
// reach the file whole or not at all (CopyOnWriteFile).
#include "folders.h"
#include "ownstrings.h"
#include "platparafile.h"
#include "slotfile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kPlatParaFile = "platpara.dat";

struct tagPLATPARAHEAD {
    int32_t nVersion; // PLATPARA_VERSION, offset 0
    int32_t nTables;  // offset 4
    int32_t nActive;  // -1 for none, offset 8
};
// The head is read and written as raw memory; another size would shift the place of each table.
static_assert(sizeof(tagPLATPARAHEAD) == 12);

// Open must succeed before the other methods are used, and Commit comes after the last write.
// m_tables counts the usable tables and can be lower than the head's count.
class PlatFile {
public:
    // Names (creating when missing) and opens the program folder's file and reads its head.
    BOOL Open() {
        CString path;
        GetPlatParaFileName(path);
        if (!m_file.Open(path))
            return FALSE;
        if (m_file->Read(&m_head, sizeof m_head) != sizeof m_head)
            return FALSE;
        // Whole tables that fit behind the head. The subtraction cannot go below zero, as the head
        // has just been read. With a head that says 5 and room for three and a half tables,
        // m_tables becomes 3.
        const ULONGLONG held = (m_file->GetLength() - sizeof m_head) / PLATTABLE_SIZE;
        m_tables =
            (int)std::clamp<long long>(m_head.nTables, 0, (long long)std::min<ULONGLONG>(held, INT32_MAX));
        return TRUE;
    }
    bool InRange(int index) const { return index >= 0 && index < m_tables; }
    int Tables() const { return m_tables; }
    tagPLATPARAHEAD& Head() { return m_head; }

    // Does not check index, since AppendTable passes the place just behind the last table. The
    // buffer starts zeroed, so nothing of an older, longer table remains. n is cut to the table's
    // size, and with n of 0 or less entries is not read.
    void WriteTable(int index, const CString& name, int n, const tagPlatPara* entries) {
        std::vector<char> table(PLATTABLE_SIZE, 0);
        winport::AcpCopyToField(table.data(), PLATTABLE_NAME_SIZE, name);
        const int count = std::clamp(n, 0, PLATTABLE_ENTRIES);
        if (count > 0)
            memcpy(table.data() + PLATTABLE_NAME_SIZE, entries, (size_t)count * sizeof(tagPlatPara));
        m_file.BeginWrite();
        Seek(index);
        m_file->Write(table.data(), PLATTABLE_SIZE);
    }
    // Writes a new table behind the last whole one, then counts it in the head.
    void AppendTable(const CString& name, int n, const tagPlatPara* entries) {
        WriteTable(m_tables, name, n, entries);
        // Takes the count from m_tables, which also corrects a head that claimed too many: a claim
        // of 5 with 3 held becomes 4.
        m_head.nTables = ++m_tables;
        WriteHead();
    }
    BOOL ReadName(int index, CString& name) {
        char field[PLATTABLE_NAME_SIZE];
        Seek(index);
        if (m_file->Read(field, sizeof field) != sizeof field)
            return FALSE;
        // A name that fills the whole field has no terminating zero, hence the bounded length.
        name = CString(field, (int)strnlen(field, sizeof field));
        return TRUE;
    }
    // The caller's buffer must hold n entries, up to a full table. With n of 0 or less nothing is
    // read and the result is TRUE.
    BOOL ReadEntries(int index, int n, tagPlatPara* entries) {
        const UINT bytes = (UINT)std::clamp(n, 0, PLATTABLE_ENTRIES) * sizeof(tagPlatPara);
        m_file->Seek(Offset(index) + PLATTABLE_NAME_SIZE, CFile::begin);
        return m_file->Read(entries, bytes) == bytes;
    }
    void WriteHead() {
        m_file.BeginWrite();
        m_file->SeekToBegin();
        m_file->Write(&m_head, sizeof m_head);
    }
    void Commit() { m_file.Commit(); }

private:
    // Worked out in 64 bits, so a high index does not overflow.
    static LONGLONG Offset(int index) {
        return (LONGLONG)sizeof(tagPLATPARAHEAD) + (LONGLONG)index * PLATTABLE_SIZE;
    }
    void Seek(int index) { m_file->Seek(Offset(index), CFile::begin); }

    sharedui::CopyOnWriteFile m_file;
    tagPLATPARAHEAD m_head{};
    int m_tables = 0;
};

// Opens the file, runs work on it and commits. An exception from any of these steps gives failed,
// and one thrown by work skips Commit, so its changes do not reach the file.
template <class Result, class Work> Result WithPlatFile(Result failed, Work work) {
    try {
        PlatFile file;
        if (!file.Open())
            return failed;
        const Result result = work(file);
        file.Commit();
        return result;
    } catch (CException* e) {
        e->Delete();
        return failed;
    }
}

CString LoadText(UINT id) {
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// A new file is just the 12-byte head, with no tables and none active.
int GetPlatParaFileName(CString& name) {
    name = sharedui::ProgramFile(kPlatParaFile);
    const tagPLATPARAHEAD head{PLATPARA_VERSION, 0, -1};
    sharedui::CreateMissingFile(name, &head, sizeof head);
    return 1;
}

int AddNewPlatDesignTable(const CString& name, int n, const tagPlatPara* entries) {
    return WithPlatFile(0, [&](PlatFile& file) {
        file.AppendTable(name, n, entries);
        return 1;
    });
}

// An index outside the table range, such as -1, adds a new table instead.
int ChangePlatDesignTable(int index, const CString& name, int n, const tagPlatPara* entries) {
    return WithPlatFile(0, [&](PlatFile& file) {
        if (file.InRange(index))
            file.WriteTable(index, name, n, entries);
        else
            file.AppendTable(name, n, entries);
        return 1;
    });
}

// Returns the active table's index, not the number of names; -1 means none active or a failure.
// Names are appended, up to the first that cannot be read.
int GetAllDesignTableName(CStringArray& names) {
    return WithPlatFile(-1, [&](PlatFile& file) {
        CString name;
        for (int i = 0; i < file.Tables() && file.ReadName(i, name); ++i)
            names.Add(name);
        return file.Head().nActive;
    });
}

// Reads into locals first, so name and entries stay as they were unless all of it succeeds.
int GetPlatDesignTable(int index, CString& name, int n, tagPlatPara* entries) {
    return WithPlatFile(0, [&](PlatFile& file) {
        CString read;
        std::vector<tagPlatPara> got((size_t)std::clamp(n, 0, PLATTABLE_ENTRIES));
        if (!file.InRange(index) || !file.ReadName(index, read) || !file.ReadEntries(index, n, got.data()))
            return 0;
        name = read;
        std::copy(got.begin(), got.end(), entries);
        return 1;
    });
}

// Accepts existing tables only, so -1 is refused as well.
int SetPlatDesignActive(int index) {
    return WithPlatFile(0, [&](PlatFile& file) {
        if (!file.InRange(index))
            return 0;
        file.Head().nActive = index;
        file.WriteHead();
        return 1;
    });
}

// Joins the texts of kind, count, halving and choice. Kind 0 stands alone, an unknown kind gives
// an empty text, and a choice outside 0 to 2 is left out. The string ids of the kinds and of the
// choices must each be consecutive.
CString GetPlatLS(const tagPlatPara& entry) {
    // Must come before the first LoadText, which looks these strings up.
    sharedui::RegisterOwnStrings();
    if (entry.nKind < 0 || entry.nKind > 2)
        return CString();
    CString text = LoadText(IDS_PLAT_KIND0 + (UINT)entry.nKind);
    if (entry.nKind == 0)
        return text;
    CString count;
    count.Format(" %s%d ", LoadText(IDS_PLAT_COUNT).GetString(), (int)entry.nCount);
    text += count;
    text += LoadText(entry.nHalving ? IDS_PLAT_HALVING_ON : IDS_PLAT_HALVING_OFF);
    if (entry.nChoice >= 0 && entry.nChoice <= 2)
        text += " " + LoadText(IDS_PLAT_CHOICE0 + (UINT)entry.nChoice);
    return text;
}
