// The device list file (layout in devicelistfile.h).
//
// Each operation opens the file, reads the 140-byte head, works out how many whole slots the file really
// holds and seeks straight to the slot it needs. Changes go to a copy beside the file that replaces it
// only when the whole operation was written (slotfile.h), so a write that fails half-way leaves the old
// file as it was. Blocks are read only when they lie inside the file, and for the kinds with
// known records only when they fit those records: a damaged length never overruns the caller's buffers.
#include "devicelistfile.h"
#include "devicepara.h"
#include "folders.h"
#include "machine2dpara.h"
#include "slotfile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr const char* kDeviceListFile = "devall.cfg";

// The largest data block 1 and 2 of a kind; 0 when the kind has no fixed records.
struct KindBlocks {
    int block1, block2;
};
KindBlocks BlocksOf(int kind) {
    switch (kind) {
    case 1:
        return {sizeof(tagMACHINE2DPARA), sizeof(tagCOMMPARA)};
    case 4:
    case 8:
        return {sizeof(tagDEVICEPARA), sizeof(tagSPEEDPARA)};
    default:
        return {0, 0};
    }
}

using sharedui::FieldText;
CString FieldText(const char* field, size_t size) {
    return CString(field, (int)strnlen(field, size));
}

bool FreeByMark(const tagNEWDEVICEPARA& rec) {
    return rec.nInUse == 0;
}

class DeviceList : public sharedui::SlotFile<tagDEVLISTHEAD, tagNEWDEVICEPARA, FreeByMark, DEVLIST_SLOTS_MAX> {
public:
    // Appends the record's blocks behind the record area and points the record at them. FALSE (nothing
    // written) when the end of the file lies beyond what a 32-bit offset reaches.
    BOOL AppendBlocks(tagNEWDEVICEPARA& rec, const void* block1, const void* block2) {
        const ULONGLONG end = std::max<ULONGLONG>(m_file->GetLength(), DEVLIST_DATA_OFFSET);
        const ULONGLONG len1 = (ULONGLONG)std::max(rec.nData1Length, 0);
        const ULONGLONG len2 = (ULONGLONG)std::max(rec.nData2Length, 0);
        if (end + len1 + len2 > INT32_MAX)
            return FALSE;
        BeginWrite();
        rec.nData1Offset = (int32_t)end;
        rec.nData2Offset = (int32_t)(end + len1);
        m_file->Seek((LONGLONG)end, CFile::begin);
        if (len1 > 0)
            m_file->Write(block1, (UINT)len1);
        if (len2 > 0)
            m_file->Write(block2, (UINT)len2);
        return TRUE;
    }
    // True when length bytes at offset lie inside the file.
    bool Inside(int32_t offset, int32_t length) {
        return offset >= 0 && length >= 0 && (ULONGLONG)offset + (ULONGLONG)length <= m_file->GetLength();
    }
    BOOL ReadAt(int32_t offset, void* buffer, int32_t length) {
        m_file->Seek(offset, CFile::begin);
        return m_file->Read(buffer, (UINT)length) == (UINT)length;
    }
    // The bytes of block 1 that hold the names (a zeroed buffer of the kind's record size; empty for a
    // kind without names or a block outside the file).
    std::vector<char> NameBlock(const tagNEWDEVICEPARA& rec) {
        const int size = BlocksOf(rec.nKind).block1;
        std::vector<char> block((size_t)size);
        const int32_t n = std::min(rec.nData1Length, size);
        if (size == 0 || !Inside(rec.nData1Offset, n) || !ReadAt(rec.nData1Offset, block.data(), n))
            return {};
        return block;
    }
    // Calls visit for every used slot of a kind in the mask, in slot order, with its names block.
    void ForEachUsed(int kindMask, const std::function<void(const tagNEWDEVICEPARA&, const char*)>& visit) {
        for (int slot = 0; slot < m_slots; ++slot) {
            tagNEWDEVICEPARA rec;
            if (!Read(slot, rec) || FreeByMark(rec) || !(rec.nKind & kindMask))
                continue;
            const std::vector<char> block = NameBlock(rec);
            visit(rec, block.empty() ? nullptr : block.data());
        }
    }
};

template <class Result, class Work> Result WithDeviceList(const CString& path, Result failed, Work work) {
    return sharedui::WithOpenFile<DeviceList>(path, failed, work);
}

CString NameOrEmpty(int kind, const char* block, CString (*name)(int, const char*)) {
    return block ? name(kind, block) : CString();
}

// Appends name and id of every used slot of a kind in the mask that passes keep.
int ListDevices(const CString& file, CStringArray& names, CWordArray& ids, int kindMask,
                const std::function<bool(const tagNEWDEVICEPARA&, const char*)>& keep) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        list.ForEachUsed(kindMask, [&](const tagNEWDEVICEPARA& rec, const char* block) {
            if (!keep(rec, block))
                return;
            names.Add(NameOrEmpty(rec.nKind, block, GetDeviceName));
            ids.Add((WORD)rec.nId);
        });
        return 1;
    });
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

int GetAllDeviceFileName(CString& name) {
    name = sharedui::ProgramFile(kDeviceListFile);
    std::vector<BYTE> empty(DEVLIST_DATA_OFFSET, 0);
    tagDEVLISTHEAD head{DEVLIST_VERSION, 0, -1, {}};
    std::fill(std::begin(head.nActive), std::end(head.nActive), -1);
    memcpy(empty.data(), &head, sizeof head);
    sharedui::CreateMissingFile(name, empty.data(), (UINT)empty.size());
    return 1;
}

int AddNewDevice(const CString& file, tagNEWDEVICEPARA& device, const void* block1, const void* block2) {
    return WithDeviceList(file, -1, [&](DeviceList& list) {
        const int slot = list.FreeSlot();
        // The next record would overwrite the first data blocks.
        if (slot >= DEVLIST_SLOTS_MAX)
            return -1;
        tagNEWDEVICEPARA stored = device;
        stored.nInUse = NEWDEVICE_IN_USE;
        stored.nId = slot;
        if (!list.AppendBlocks(stored, block1, block2))
            return -1;
        list.Write(slot, stored);
        list.Grow(slot);
        device = stored;
        return slot;
    });
}

int ChangeNewDevice(const CString& file, int id, tagNEWDEVICEPARA& device, const void* block1,
                    const void* block2) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        if (!list.InRange(id))
            return 0;
        tagNEWDEVICEPARA stored = device;
        stored.nId = id;
        if (!list.AppendBlocks(stored, block1, block2))
            return 0;
        list.Write(id, stored);
        device = stored;
        return 1;
    });
}

// A machine is the slot's use, kind and id with the data blocks it points at: every change of a machine
// appends new blocks, and a slot given to a new machine points at that one's. The port item and the own
// list mark are settings of the machine changed in place, not another machine.
int ChangeListedDevice(const CString& file, int id, const tagNEWDEVICEPARA& listed, tagNEWDEVICEPARA& device,
                       const void* block1, const void* block2) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        tagNEWDEVICEPARA now;
        if (!list.InRange(id) || !list.Read(id, now))
            return DEVICE_SLOT_CHANGED;
        if (now.nInUse != listed.nInUse || now.nKind != listed.nKind || now.nId != listed.nId ||
            now.nData1Offset != listed.nData1Offset || now.nData1Length != listed.nData1Length ||
            now.nData2Offset != listed.nData2Offset || now.nData2Length != listed.nData2Length)
            return DEVICE_SLOT_CHANGED;
        tagNEWDEVICEPARA stored = device;
        stored.nId = id;
        stored.nPortItem = now.nPortItem; // as another program may have set them meanwhile
        stored.nUserList = now.nUserList;
        if (!list.AppendBlocks(stored, block1, block2))
            return 0;
        list.Write(id, stored);
        device = stored;
        return 1;
    });
}

int RemoveNewDevice(const CString& file, int id) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        tagNEWDEVICEPARA rec;
        if (!list.InRange(id) || !list.Read(id, rec))
            return 0;
        rec.nId = -1;
        rec.nInUse = 0;
        list.Write(id, rec);
        return 1;
    });
}

int GetNewDevicePara(const CString& file, int id, tagNEWDEVICEPARA& device, void* block1, void* block2) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        tagNEWDEVICEPARA rec;
        if (!list.InRange(id) || !list.Read(id, rec))
            return 0;
        const KindBlocks limit = BlocksOf(rec.nKind);
        const bool second = rec.nData2Length > 0;
        if (!list.Inside(rec.nData1Offset, rec.nData1Length) ||
            (second && !list.Inside(rec.nData2Offset, rec.nData2Length)))
            return 0;
        if (limit.block1 > 0 &&
            (rec.nData1Length > limit.block1 || (second && rec.nData2Length > limit.block2)))
            return 0;
        // Both blocks into our own buffers first: a read that fails leaves the caller's untouched.
        std::vector<char> one((size_t)rec.nData1Length), two(second ? (size_t)rec.nData2Length : 0);
        if (!list.ReadAt(rec.nData1Offset, one.data(), rec.nData1Length) ||
            (second && !list.ReadAt(rec.nData2Offset, two.data(), rec.nData2Length)))
            return 0;
        device = rec;
        if (!one.empty())
            memcpy(block1, one.data(), one.size());
        if (!two.empty())
            memcpy(block2, two.data(), two.size());
        return 1;
    });
}

int GetNewDeviceSet(const CString& file, tagNEWDEVICEPARA& device, int id) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        tagNEWDEVICEPARA rec;
        if (!list.InRange(id) || !list.Read(id, rec))
            return 0;
        device = rec;
        return 1;
    });
}

int ResetNewDeviceSet(const CString& file, tagNEWDEVICEPARA& device, int id) {
    return WithDeviceList(file, 0, [&](DeviceList& list) {
        if (!list.InRange(id))
            return 0;
        list.Write(id, device);
        return 1;
    });
}

int GetActiveNewDevice(const CString& file, tagNEWDEVICEPARA& device, int kindMask) {
    return WithDeviceList(file, -1, [&](DeviceList& list) {
        for (int bit = 0; bit < DEVLIST_KIND_BITS; ++bit) {
            if (!((uint32_t)kindMask & (1u << bit)))
                continue;
            const int id = list.HeadRecord().nActive[bit];
            if (id < 0)
                continue;
            if (id > DEVLIST_ACTIVE_ID_MAX)
                return -1;
            tagNEWDEVICEPARA rec;
            if (!list.InRange(id) || !list.Read(id, rec))
                continue;
            device = rec;
            return id;
        }
        return -1;
    });
}

void SetActiveNewDeviceID(const CString& file, int id, int kindMask) {
    if (id < 0)
        return;
    WithDeviceList(file, 0, [&](DeviceList& list) {
        for (int bit = 0; bit < DEVLIST_KIND_BITS; ++bit)
            if ((uint32_t)kindMask & (1u << bit))
                list.HeadRecord().nActive[bit] = id;
        list.WriteHead();
        return 0;
    });
}

void GetAllNewManufactureName(const CString& file, CStringArray& names, int kindMask) {
    WithDeviceList(file, 0, [&](DeviceList& list) {
        list.ForEachUsed(kindMask, [&](const tagNEWDEVICEPARA& rec, const char* block) {
            const CString name = NameOrEmpty(rec.nKind, block, GetManufactureName);
            for (INT_PTR i = 0; i < names.GetSize(); ++i)
                if (names[i] == name)
                    return;
            names.Add(name);
        });
        return 0;
    });
}

void GetAllNewDeviceName(const CString& file, CStringArray& names, CWordArray& ids, int kindMask) {
    ListDevices(file, names, ids, kindMask, [](const tagNEWDEVICEPARA&, const char*) { return true; });
}

void GetAllNewDeviceName(const CString& file, const CString& manufacturer, CStringArray& names,
                         CWordArray& ids, int kindMask) {
    ListDevices(file, names, ids, kindMask, [&](const tagNEWDEVICEPARA& rec, const char* block) {
        return NameOrEmpty(rec.nKind, block, GetManufactureName) == manufacturer;
    });
}

int GetUserDeviceName(const CString& file, CStringArray& names, CWordArray& ids, int kindMask) {
    return ListDevices(file, names, ids, kindMask,
                       [](const tagNEWDEVICEPARA& rec, const char*) { return rec.nUserList == 1; });
}

CString GetManufactureName(int kind, const char* block1) {
    switch (kind) {
    case 1:
        return FieldText(reinterpret_cast<const tagMACHINE2DPARA*>(block1)->szManufacturer);
    case 4:
    case 8:
        return FieldText(block1 + offsetof(tagDEVICEPARA, szManufacturer),
                         sizeof(tagDEVICEPARA::szManufacturer));
    default:
        return CString();
    }
}

CString GetDeviceName(int kind, const char* block1) {
    switch (kind) {
    case 1:
        return FieldText(block1 + offsetof(tagMACHINE2DPARA, szDeviceName), MACHINE2D_DEVICENAME_LEN);
    case 4:
    case 8:
        return FieldText(block1 + offsetof(tagDEVICEPARA, szDeviceName), sizeof(tagDEVICEPARA::szDeviceName));
    default:
        return CString();
    }
}

CString GetEditableWord(const char* stored) {
    CString out;
    for (const char* p = stored; p && *p; ++p) {
        const BYTE b = (BYTE)*p;
        switch (b) {
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\\':
            out += "\\\\";
            break;
        default:
            if (b < 0x20 || b >= 0x80) {
                CString hex;
                hex.Format("\\%02x", b);
                out += hex;
            } else
                out += (char)b;
        }
    }
    return out;
}

void GetRealOutWord(char* out, const CString& editable, int outSize) {
    if (!out || outSize <= 0)
        return;
    const char* p = editable;
    const int length = editable.GetLength();
    int n = 0;
    for (int i = 0; i < length && n < outSize - 1; ++i) {
        if (p[i] != '\\') {
            out[n++] = p[i];
            continue;
        }
        if (i + 1 >= length)
            break;
        const char c = p[i + 1];
        if (c == 'n' || c == 'N' || c == 'r' || c == 'R' || c == 't' || c == '\\') {
            out[n++] = c == 'n' || c == 'N' ? '\n' : c == 'r' || c == 'R' ? '\r' : c == 't' ? '\t' : '\\';
            ++i;
            continue;
        }
        if (i + 2 >= length)
            break;
        const int hi = HexValue(c), lo = HexValue(p[i + 2]);
        if (hi < 0 || lo < 0) {
            out[n++] = '\\'; // not an escape: the backslash stands as written, the rest follows as text
            continue;
        }
        out[n++] = (char)(hi << 4 | lo);
        i += 2;
    }
    out[n] = 0;
}
