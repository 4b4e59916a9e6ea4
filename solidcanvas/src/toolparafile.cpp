// The tool library file "ToolPara.dat": the active tool, a count and the tool records (toolparafile.h).
//
// Every reader takes the count as the number of whole records the file really holds when the stored
// count is negative or larger, so a damaged count never sends a read or a write past the records. A change
// works on a copy beside the file that replaces it only when the change is whole (Commit), so a write
// that fails leaves the old library as it was.
#include "programfolder.h"
#include "toolparafile.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr ULONGLONG kCountOffset = sizeof(tagTOOLPARA);
constexpr ULONGLONG kFirstRecord = kCountOffset + sizeof(int32_t);

// The library file, open for one call: for reading, or for a change made on a copy that Commit puts in
// place. Failed reads and writes come back as false; nothing is thrown past it.
class ToolFile {
public:
    enum Use { forReading, forChanging };
    explicit ToolFile(Use use = forReading) {
        CString path;
        GetToolParaFile(path);
        if (use == forChanging) {
            auto copy = std::make_unique<CSaveFile>();
            m_open = GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && copy->OpenCopy(path) != FALSE;
            m_file = std::move(copy);
        } else {
            m_open = m_file->Open(path, CFile::modeRead | CFile::shareDenyNone) != FALSE;
        }
    }
    bool IsOpen() const { return m_open; }
    // Puts a change in place; false (the old file kept) when it cannot be.
    bool Commit() {
        if (!m_open)
            return false;
        try {
            m_file->Close();
            return true;
        } catch (CException* e) {
            e->Delete();
            return false;
        }
    }

    // The number of records to use: the stored count, held within the whole records present.
    int Count() {
        int32_t stored = 0;
        if (!ReadAt(kCountOffset, &stored, sizeof stored))
            return 0;
        const ULONGLONG length = m_file->GetLength();
        const ULONGLONG present = length > kFirstRecord ? (length - kFirstRecord) / sizeof(tagTOOLPARA) : 0;
        const int whole = (int)std::min<ULONGLONG>(present, INT32_MAX);
        return stored < 0 || stored > whole ? whole : stored;
    }
    bool WriteCount(int count) {
        const int32_t stored = count;
        return WriteAt(kCountOffset, &stored, sizeof stored);
    }
    bool ReadActive(tagTOOLPARA& tool) { return ReadAt(0, &tool, sizeof tool); }
    bool WriteActive(const tagTOOLPARA& tool) { return WriteAt(0, &tool, sizeof tool); }
    bool ReadRecord(int slot, tagTOOLPARA& tool) { return ReadAt(RecordOffset(slot), &tool, sizeof tool); }
    bool WriteRecord(int slot, const tagTOOLPARA& tool) {
        return WriteAt(RecordOffset(slot), &tool, sizeof tool);
    }

private:
    static ULONGLONG RecordOffset(int slot) { return kFirstRecord + (ULONGLONG)slot * sizeof(tagTOOLPARA); }

    // Reads all `bytes` into a scratch copy first, so a short read leaves `out` as it was.
    bool ReadAt(ULONGLONG offset, void* out, UINT bytes) {
        if (!m_open)
            return false;
        try {
            BYTE scratch[sizeof(tagTOOLPARA)];
            m_file->Seek((LONGLONG)offset, CFile::begin);
            if (m_file->Read(scratch, bytes) != bytes)
                return false;
            std::memcpy(out, scratch, bytes);
            return true;
        } catch (CException* e) {
            e->Delete();
            return false;
        }
    }
    bool WriteAt(ULONGLONG offset, const void* data, UINT bytes) {
        if (!m_open)
            return false;
        try {
            m_file->Seek((LONGLONG)offset, CFile::begin);
            m_file->Write(data, bytes);
            return true;
        } catch (CException* e) {
            e->Delete();
            return false;
        }
    }

    std::unique_ptr<CFile> m_file = std::make_unique<CFile>();
    bool m_open = false;
};

// The slot that tool number n names in a library of `count` records (count > 0).
int ClampedSlot(int n, int count) {
    return std::min(ToolSlotOfId(n), count - 1);
}

} // namespace

int ToolSlotOfId(int id) {
    return id == TOOL_ID_DELETED_FIRST ? 0 : (id < 0 ? -id : id);
}

int GetToolParaFile(CString& path) {
    path = solidcanvas::ProgramFolderFile("ToolPara.dat");
    if (GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) {
        // Made whole or not at all: a file cut short would pass for a library with a damaged count.
        CSaveFile file;
        if (file.Open(path)) {
            const BYTE empty[kFirstRecord] = {};
            try {
                file.Write(empty, sizeof empty);
                file.Close();
            } catch (CException* e) {
                e->Delete();
                file.Abort();
            }
        }
    }
    return 1;
}

void SetActiveToolPara(tagTOOLPARA& tool) {
    ToolFile file(ToolFile::forChanging);
    if (file.WriteActive(tool))
        file.Commit();
}

void GetActiveToolPara(tagTOOLPARA& tool) {
    ToolFile file;
    file.ReadActive(tool);
}

int GetAllToolName(CStringArray& names, CWordArray& ids) {
    ToolFile file;
    if (!file.IsOpen())
        return 0;
    const int count = file.Count();
    for (int i = 0; i < count; ++i) {
        tagTOOLPARA tool;
        if (!file.ReadRecord(i, tool))
            break;
        if (tool.nID < 0)
            continue;
        names.Add(CString(tool.szName, (int)strnlen(tool.szName, sizeof tool.szName)));
        ids.Add((WORD)tool.nID);
    }
    return (int)names.GetSize();
}

void GetToolPara(int n, tagTOOLPARA& tool) {
    ToolFile file;
    const int count = file.Count();
    if (count > 0)
        file.ReadRecord(ClampedSlot(n, count), tool);
}

void SetToolPara(int n, tagTOOLPARA& tool) {
    tool.nID = n;
    if (n < 0)
        return;
    ToolFile file(ToolFile::forChanging);
    if (n < file.Count() && file.WriteRecord(n, tool))
        file.Commit();
}

int AddToolPara(tagTOOLPARA& tool) {
    ToolFile file(ToolFile::forChanging);
    if (!file.IsOpen())
        return -1;
    const int count = file.Count();
    int slot = count;
    for (int i = 0; i < count; ++i) {
        tagTOOLPARA stored;
        if (!file.ReadRecord(i, stored))
            return -1;
        if (stored.nID < 0) {
            slot = i;
            break;
        }
    }
    if (slot == count && count == INT32_MAX)
        return -1;
    tool.nID = slot;
    if (!file.WriteRecord(slot, tool))
        return -1;
    if (slot == count && !file.WriteCount(count + 1))
        return -1;
    return file.Commit() ? slot : -1;
}

void DeleteToolPara(int n) {
    ToolFile file(ToolFile::forChanging);
    const int count = file.Count();
    if (count <= 0)
        return;
    const int slot = ClampedSlot(n, count);
    tagTOOLPARA tool;
    if (!file.ReadRecord(slot, tool))
        return;
    tool.nID = slot == 0 ? TOOL_ID_DELETED_FIRST : -slot;
    if (file.WriteRecord(slot, tool))
        file.Commit();
}
