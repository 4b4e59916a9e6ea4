// The system parameter file. After its 16-byte header come block records, each an 8-byte head (block
// number, byte count) and the block's bytes, in the order they were first written. Reading walks the
// records and copies a block only when its record holds exactly the table's size and lies wholly in the
// file. Writing rebuilds the file: every record that could be read, the written block replacing its old
// record (or appended), then every byte that could not be read as a record, into a new file beside it that
// is then renamed over it (CSaveFile). A damaged header hides nothing: the records behind it are read and
// kept whenever their own heads parse, and the next write puts a sound header back.
//
// A damaged record head (a byte count that passes the end of the file, one that is not the table's size
// of a known block, or one of an unknown block whose record is not followed by another head) costs that
// record only: the walk looks for the next place where a sound head of
// a known block starts, one whose record is followed by the end of the file or by another block head, and
// goes on from there. The bytes passed over are kept by every write, wrapped in a record of the kept-bytes
// block (SYSPARA_KEPT_BLOCK), which nothing reads, so a block that could not be read is never dropped and
// the file is whole again after one write. A block number that two records carry (a damaged number that
// became another block's) is not read at all, since either record may be the damaged one; writing that
// block keeps the other records' bytes in the same way. A file that cannot be read at all is not written.
#include "syspara.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"

#include "fileio.h"

#include <cstring>
#include <unordered_map>
#include <vector>

using namespace ingestor_detail;

namespace {

constexpr char SYSPARA_MAGIC[8] = {'S', 'Y', 'S', 'P', 'A', 'R', 'A', '1'};
constexpr uint32_t SYSPARA_VERSION = 1;
// Far more than every block together; a longer file is not ours and is not read into memory.
constexpr ULONGLONG SYSPARA_MAX_FILE = 16u << 20;

struct BlockRecord {
    int32_t block;
    size_t offset; // of its bytes in the file image
    uint32_t size;
    bool first;  // the first record of its block number: the one that a write replaces
    bool single; // the only record of its block number: the one that is read
};

// A file image cut into what could be read as records and the bytes between that could not, in file order.
struct ParsedFile {
    struct Part {
        bool record;
        size_t begin, end; // of the record (with its head) or of the bytes in the image
    };
    std::vector<BlockRecord> records;
    std::vector<Part> parts;
};

bool HeadAt(const std::vector<BYTE>& image, size_t pos, tagSYSPARARECHEAD& rec) {
    if (pos > image.size() || image.size() - pos < sizeof rec)
        return false;
    memcpy(&rec, image.data() + pos, sizeof rec);
    return true;
}

bool RecordFits(const std::vector<BYTE>& image, size_t pos, const tagSYSPARARECHEAD& rec) {
    return rec.dwSize <= image.size() - pos - sizeof rec;
}

// A head the walk takes as it stands: its record lies in the file and, for a block of the table, holds
// exactly the table's size. Blocks the table does not know are taken with any size.
bool AcceptedHead(const std::vector<BYTE>& image, size_t pos, tagSYSPARARECHEAD& rec) {
    if (!HeadAt(image, pos, rec) || !RecordFits(image, pos, rec))
        return false;
    const int size = GetSystemParaSize(rec.nBlock);
    return size == 0 || rec.dwSize == (uint32_t)size;
}

// True when a record that ends at after is followed by the end of the file or by another head that names a
// block: one the walk would take, or one of the table.
bool FollowedByHead(const std::vector<BYTE>& image, size_t after) {
    tagSYSPARARECHEAD next;
    return after == image.size() || AcceptedHead(image, after, next) ||
           (HeadAt(image, after, next) && GetSystemParaSize(next.nBlock) != 0);
}

// Where the walk goes on after a damaged head at pos: the first later place where a head of a block of
// the table starts, of its table size and lying in the file, whose record is followed by another head
// (above). The end of the image when there is none.
size_t NextSoundHead(const std::vector<BYTE>& image, size_t pos) {
    for (size_t q = pos + 1; q + sizeof(tagSYSPARARECHEAD) <= image.size(); ++q) {
        tagSYSPARARECHEAD rec;
        if (AcceptedHead(image, q, rec) && GetSystemParaSize(rec.nBlock) != 0 &&
            FollowedByHead(image, q + sizeof rec + rec.dwSize))
            return q;
    }
    return image.size();
}

// The records of a file image in file order, and the spans that are no record. The header (the first 16
// bytes) is neither: a write puts a sound one in its place.
ParsedFile ParseRecords(const std::vector<BYTE>& image) {
    ParsedFile parsed;
    std::unordered_map<int32_t, size_t> firstOf; // block number -> its first record
    size_t pos = sizeof(tagSYSPARAFILEHEAD);
    while (pos < image.size()) {
        tagSYSPARARECHEAD rec;
        // The byte count of a block the table does not know is checked by what follows its record.
        if (AcceptedHead(image, pos, rec) &&
            (GetSystemParaSize(rec.nBlock) != 0 || FollowedByHead(image, pos + sizeof rec + rec.dwSize))) {
            const auto [first, isNew] = firstOf.emplace(rec.nBlock, parsed.records.size());
            if (!isNew)
                parsed.records[first->second].single = false;
            parsed.records.push_back({rec.nBlock, pos + sizeof rec, rec.dwSize, isNew, isNew});
            parsed.parts.push_back({true, pos, pos + sizeof rec + rec.dwSize});
            pos += sizeof rec + rec.dwSize;
            continue;
        }
        const size_t next = NextSoundHead(image, pos);
        parsed.parts.push_back({false, pos, next});
        pos = next;
    }
    return parsed;
}

void AppendRecord(std::vector<BYTE>& out, int32_t block, const void* bytes, uint32_t size) {
    const tagSYSPARARECHEAD rec{block, size};
    const BYTE* h = (const BYTE*)&rec;
    out.insert(out.end(), h, h + sizeof rec);
    out.insert(out.end(), (const BYTE*)bytes, (const BYTE*)bytes + size);
}

bool WriteFileReplacing(const CString& path, const std::vector<BYTE>& image) {
    try {
        CSaveFile file;
        if (!file.Open(path))
            return false;
        file.Write(image.data(), (UINT)image.size());
        file.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

BOOL GetSystemParaFileName(CString& path) {
    path = winport::GetProgramFolder() + SYSPARA_FILE_NAME;
    return TRUE;
}

BOOL ReadSystemPara(const CString& path, int block, void* buffer) {
    const int size = GetSystemParaSize(block);
    std::vector<BYTE> image;
    if (size == 0 || !buffer || !ReadWholeFile(path, image, SYSPARA_MAX_FILE))
        return FALSE;
    for (const BlockRecord& r : ParseRecords(image).records) {
        if (r.block != block || !r.single)
            continue;
        if (r.size != (uint32_t)size)
            return FALSE;
        memcpy(buffer, image.data() + r.offset, (size_t)size);
        return TRUE;
    }
    return FALSE;
}

BOOL WriteSystemPara(const CString& path, int block, const void* buffer) {
    const int size = GetSystemParaSize(block);
    if (size == 0 || !buffer || path.IsEmpty())
        return FALSE;
    // Read, changed and replaced under the folder's lock that every changer of the file takes (the
    // programs of the suite share the file): a block another program writes meanwhile is not undone.
    winport::FolderLock lock;
    if (const int err = lock.Take(winport::NativePath(path))) {
        SetLastError(winport::ErrorFromErrno(err));
        return FALSE;
    }
    std::vector<BYTE> old;
    // A file that is there but cannot be read (or is far too long to be ours) is not replaced.
    if (!ReadWholeFile(path, old, SYSPARA_MAX_FILE)) {
        if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES)
            return FALSE;
        old.clear();
    }

    tagSYSPARAFILEHEAD head{};
    memcpy(head.szMagic, SYSPARA_MAGIC, sizeof SYSPARA_MAGIC);
    head.dwVersion = SYSPARA_VERSION;
    std::vector<BYTE> image((const BYTE*)&head, (const BYTE*)&head + sizeof head);
    const ParsedFile parsed = ParseRecords(old);
    bool written = false;
    size_t n = 0; // of the next record in parsed.records
    for (const ParsedFile::Part& part : parsed.parts) {
        const BYTE* bytes = old.data() + part.begin;
        const uint32_t count = (uint32_t)(part.end - part.begin);
        if (!part.record) {
            AppendRecord(image, SYSPARA_KEPT_BLOCK, bytes, count);
            continue;
        }
        const BlockRecord& r = parsed.records[n++];
        if (r.block != block) {
            image.insert(image.end(), bytes, bytes + count);
        } else if (r.first) {
            AppendRecord(image, block, buffer, (uint32_t)size);
            written = true;
        } else {
            AppendRecord(image, SYSPARA_KEPT_BLOCK, bytes, count); // a second record of the block
        }
    }
    if (!written)
        AppendRecord(image, block, buffer, (uint32_t)size);
    return WriteFileReplacing(path, image) ? TRUE : FALSE;
}
