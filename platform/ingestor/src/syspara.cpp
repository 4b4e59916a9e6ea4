// The system parameter file. After its 16-byte header come block records, each an 8-byte head (block
// number, byte count) and the block's bytes, in the order they were first written. Reading walks the
// records and copies a block only when its record holds exactly the table's size and lies wholly in the
// file. Writing rebuilds the file: every record that could be read, the written block replacing its old
// record (or appended), into a new file beside it that is then renamed over it (CSaveFile). A damaged
// header hides nothing: the records behind it are read and kept whenever their own heads parse, and the
// next write puts a sound header back. A record head whose count passes the end of the file ends what can
// be read: such a file is rewritten with only the readable records.
#include "syspara.h"
#include "winport/savefile.h"

#include "fileio.h"

#include <cstring>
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
};

// The readable records of a file image, the first of each block number only.
std::vector<BlockRecord> ParseRecords(const std::vector<BYTE>& image) {
    std::vector<BlockRecord> records;
    if (image.size() < sizeof(tagSYSPARAFILEHEAD))
        return records;
    size_t pos = sizeof(tagSYSPARAFILEHEAD);
    while (image.size() - pos >= sizeof(tagSYSPARARECHEAD)) {
        tagSYSPARARECHEAD rec;
        memcpy(&rec, image.data() + pos, sizeof rec);
        pos += sizeof rec;
        if (rec.dwSize > image.size() - pos)
            break;
        bool seen = false;
        for (const BlockRecord& r : records)
            seen = seen || r.block == rec.nBlock;
        if (!seen)
            records.push_back({rec.nBlock, pos, rec.dwSize});
        pos += rec.dwSize;
    }
    return records;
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
    for (const BlockRecord& r : ParseRecords(image)) {
        if (r.block != block)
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
    std::vector<BYTE> old;
    if (!ReadWholeFile(path, old, SYSPARA_MAX_FILE))
        old.clear();

    tagSYSPARAFILEHEAD head{};
    memcpy(head.szMagic, SYSPARA_MAGIC, sizeof SYSPARA_MAGIC);
    head.dwVersion = SYSPARA_VERSION;
    std::vector<BYTE> image((const BYTE*)&head, (const BYTE*)&head + sizeof head);
    bool written = false;
    for (const BlockRecord& r : ParseRecords(old)) {
        if (r.block == block) {
            AppendRecord(image, block, buffer, (uint32_t)size);
            written = true;
        } else {
            AppendRecord(image, r.block, old.data() + r.offset, r.size);
        }
    }
    if (!written)
        AppendRecord(image, block, buffer, (uint32_t)size);
    return WriteFileReplacing(path, image) ? TRUE : FALSE;
}
