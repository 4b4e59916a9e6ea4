// Slot directory of the dialog-parameter file.
//
// Layout: directory blocks of DLGPARA_BLOCK_SIZE bytes, the first at offset 0 and each further one named
// by the head of the one before; every block holds DLGPARA_BLOCK_ENTRIES entries (id, size, offset). The
// slots and further blocks lie at DLGPARA_BLOCK_SIZE or beyond. A file of zero bytes is an empty
// directory, and bytes missing at its end read as zero.
//
// Every call reads the whole directory and decides what to trust, block by block along the chain:
//   1. the block's entries in order: an entry is trusted when its slot lies inside the file, overlaps no
//      block and no slot trusted before it, and its id has no trusted slot yet;
//   2. the next block, followed only when it lies inside the file and over no earlier block and no slot
//      trusted so far (slots never overlap a block, so such a block is slot bytes, not a directory).
// Entries that are not trusted, and a next-block pointer that is not followed, are cleared when the
// directory is written. New room (a slot, a moved slot,
// a further block) is the first gap between trusted regions that is long enough, else the end of the last
// region; a new slot is filled with DLGPARA_UNSTORED_BYTE so that it counts as not stored until a writer
// fills it. Slot bytes are written before the entry that names them.
#include "dlgpara.h"

#include "fileio.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace ingestor_detail;

namespace {

struct Region {
    uint64_t start;
    uint64_t end;
};

bool Overlaps(const Region& a, const Region& b) { return a.start < b.end && b.start < a.end; }

// No record of the system is all DLGPARA_UNSTORED_BYTE, so a slot that is has never been written.
bool AnyWritten(const std::vector<BYTE>& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](BYTE b) { return b != DLGPARA_UNSTORED_BYTE; });
}

class SlotDirectory {
public:
    explicit SlotDirectory(CFile& file) : m_file(file) {}

    bool Load() {
        if (!FileLength(m_file, m_length))
            return false;
        uint64_t offset = 0;
        std::vector<Region> taken;
        std::vector<WORD> ids;
        for (;;) {
            Block block;
            block.offset = offset;
            memset(block.bytes, 0, sizeof block.bytes);
            if (ReadAt(m_file, offset, block.bytes, DLGPARA_BLOCK_SIZE) < 0)
                return false;
            m_blocks.push_back(block);
            taken.push_back({offset, offset + DLGPARA_BLOCK_SIZE});
            Trust(m_blocks.back(), taken, ids);
            tagDLGPARABLOCKHEAD head;
            memcpy(&head, m_blocks.back().bytes, sizeof head);
            offset = head.dwNext;
            if (offset == 0)
                break;
            if (!NextBlockTrusted(offset, taken)) {
                // Never followed, and forgotten when the directory is written: once the file grows past
                // it, slot bytes would pass for a block.
                head.dwNext = 0;
                memcpy(m_blocks.back().bytes, &head, sizeof head);
                m_blocks.back().dirty = true;
                break;
            }
        }
        return true;
    }

    // The trusted entry of id, or -1.
    int Find(WORD id) const {
        for (size_t i = 0; i < m_entries.size(); i++)
            if (m_entries[i].trusted && m_entries[i].entry.wId == id)
                return (int)i;
        return -1;
    }

    const tagDLGPARAENTRY& Entry(int i) const { return m_entries[(size_t)i].entry; }

    bool SlotStored(const tagDLGPARAENTRY& e) {
        std::vector<BYTE> bytes;
        return ReadSlot(e, bytes) && AnyWritten(bytes);
    }

    // The first place where size bytes fit among the trusted regions.
    uint64_t FreePlace(uint64_t size) const {
        std::vector<Region> used = Used();
        std::sort(used.begin(), used.end(), [](const Region& a, const Region& b) { return a.start < b.start; });
        uint64_t place = DLGPARA_BLOCK_SIZE;
        for (const Region& r : used) {
            if (r.start >= place + size)
                return place;
            place = std::max(place, r.end);
        }
        return place;
    }

    // Puts a new slot of size bytes, filled from content, into the file and returns its offset.
    bool NewSlot(const std::vector<BYTE>& content, uint32_t& offset) {
        const uint64_t place = FreePlace(content.size());
        if (place + content.size() > UINT32_MAX)
            return false;
        offset = (uint32_t)place;
        if (!WriteAt(m_file, place, content.data(), (UINT)content.size()))
            return false;
        m_extra.push_back({place, place + content.size()});
        return true;
    }

    // Index of an entry that may take a new slot: a free or untrusted one, or one of a new block.
    bool FreeEntry(int& index) {
        for (size_t i = 0; i < m_entries.size(); i++) {
            if (!m_entries[i].trusted) {
                index = (int)i;
                return true;
            }
        }
        const uint64_t place = FreePlace(DLGPARA_BLOCK_SIZE);
        if (place + DLGPARA_BLOCK_SIZE > UINT32_MAX)
            return false;
        Block block;
        block.offset = place;
        memset(block.bytes, 0, sizeof block.bytes);
        if (!WriteAt(m_file, place, block.bytes, DLGPARA_BLOCK_SIZE))
            return false;
        Block& last = m_blocks.back();
        const tagDLGPARABLOCKHEAD head{(uint32_t)place, 0};
        memcpy(last.bytes, &head, sizeof head);
        last.dirty = true;
        m_blocks.push_back(block);
        m_extra.push_back({place, place + DLGPARA_BLOCK_SIZE});
        index = (int)m_entries.size();
        for (int i = 0; i < DLGPARA_BLOCK_ENTRIES; i++)
            m_entries.push_back({tagDLGPARAENTRY{0, 0, 0}, false});
        return true;
    }

    void SetEntry(int index, const tagDLGPARAENTRY& e) {
        m_entries[(size_t)index] = {e, true};
        EntryChanged(index);
    }

    // Writes back every block that changed, untrusted entries cleared.
    bool Save() {
        for (size_t i = 0; i < m_entries.size(); i++) {
            if (!m_entries[i].trusted && m_entries[i].entry.wSize != 0) {
                m_entries[i].entry = tagDLGPARAENTRY{0, 0, 0};
                EntryChanged((int)i);
            }
        }
        bool ok = true;
        for (Block& b : m_blocks)
            if (b.dirty)
                ok = WriteAt(m_file, b.offset, b.bytes, DLGPARA_BLOCK_SIZE) && ok;
        return ok;
    }

    bool ReadSlot(const tagDLGPARAENTRY& e, std::vector<BYTE>& out) {
        out.assign(e.wSize, 0);
        return ReadExactAt(m_file, e.dwOffset, out.data(), e.wSize);
    }

private:
    struct Block {
        uint64_t offset;
        BYTE bytes[DLGPARA_BLOCK_SIZE];
        bool dirty = false;
    };
    struct Slot {
        tagDLGPARAENTRY entry;
        bool trusted;
    };

    // A next block is followed when it lies inside the file and over no block or trusted slot before it.
    bool NextBlockTrusted(uint64_t offset, const std::vector<Region>& taken) const {
        const Region next{offset, offset + DLGPARA_BLOCK_SIZE};
        if (offset < DLGPARA_BLOCK_SIZE || next.end > m_length)
            return false;
        for (const Region& t : taken)
            if (Overlaps(next, t))
                return false;
        return true;
    }

    // Decides the entries of block, in order, against what is taken so far, and takes their slots.
    void Trust(const Block& block, std::vector<Region>& taken, std::vector<WORD>& ids) {
        for (int i = 0; i < DLGPARA_BLOCK_ENTRIES; i++) {
            tagDLGPARAENTRY e;
            memcpy(&e, block.bytes + sizeof(tagDLGPARABLOCKHEAD) + i * sizeof e, sizeof e);
            const Region r{e.dwOffset, (uint64_t)e.dwOffset + e.wSize};
            bool trusted = e.wSize != 0 && r.start >= DLGPARA_BLOCK_SIZE && r.end <= m_length &&
                           std::find(ids.begin(), ids.end(), e.wId) == ids.end();
            for (const Region& t : taken)
                trusted = trusted && !Overlaps(r, t);
            if (trusted) {
                taken.push_back(r);
                ids.push_back(e.wId);
            }
            m_entries.push_back({e, trusted});
        }
    }

    std::vector<Region> Used() const {
        std::vector<Region> used = m_extra;
        for (const Block& b : m_blocks)
            used.push_back({b.offset, b.offset + DLGPARA_BLOCK_SIZE});
        for (const Slot& s : m_entries)
            if (s.trusted)
                used.push_back({s.entry.dwOffset, (uint64_t)s.entry.dwOffset + s.entry.wSize});
        return used;
    }

    void EntryChanged(int index) {
        Block& b = m_blocks[(size_t)index / DLGPARA_BLOCK_ENTRIES];
        const tagDLGPARAENTRY& e = m_entries[(size_t)index].entry;
        memcpy(b.bytes + sizeof(tagDLGPARABLOCKHEAD) + (index % DLGPARA_BLOCK_ENTRIES) * sizeof e, &e, sizeof e);
        b.dirty = true;
    }

    CFile& m_file;
    ULONGLONG m_length = 0;
    std::vector<Block> m_blocks;
    std::vector<Slot> m_entries;
    std::vector<Region> m_extra; // room taken during this call and not yet in a trusted entry
};

} // namespace

int GetDlgParaOffsetAndSize(CFile& file, WORD id, DWORD& offset, WORD size) {
    offset = 0;
    SlotDirectory dir(file);
    if (!dir.Load())
        return 0;
    const int found = dir.Find(id);
    if (found >= 0 && dir.Entry(found).wSize >= size) {
        const tagDLGPARAENTRY e = dir.Entry(found);
        offset = e.dwOffset;
        dir.Save(); // clears damaged entries; a file opened for reading keeps them
        return dir.SlotStored(e) ? 1 : 0;
    }
    if (size == 0) {
        offset = (DWORD)dir.FreePlace(0);
        return 0;
    }

    // A new slot, or the old one moved to a larger one with its bytes: a slot that was never written
    // stays unwritten, a written one gets zeros after its old end.
    std::vector<BYTE> content(size, DLGPARA_UNSTORED_BYTE);
    int index = found;
    bool wasStored = false;
    if (found >= 0) {
        std::vector<BYTE> old;
        if (!dir.ReadSlot(dir.Entry(found), old))
            return 0;
        wasStored = AnyWritten(old);
        if (wasStored)
            std::fill(content.begin(), content.end(), 0);
        std::copy(old.begin(), old.end(), content.begin());
    }
    uint32_t place = 0;
    if (!dir.NewSlot(content, place)) {
        offset = (DWORD)dir.FreePlace(size);
        return 0;
    }
    offset = place;
    if (index < 0 && !dir.FreeEntry(index))
        return 0;
    dir.SetEntry(index, tagDLGPARAENTRY{id, size, place});
    if (!dir.Save())
        return 0;
    return wasStored ? 1 : 0;
}
