// The device and speed parameter files (layout in deviceparafile.h).
//
// Each operation opens the file, reads its head, works out how many whole slots it really holds, then
// seeks straight to the slot it needs; adding walks the slots for the first free one. Changes reach the
// file whole or not at all (slotfile.h); a file error ends the operation with its failure result.
#include "deviceparafile.h"
#include "folders.h"
#include "slotfile.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr const char* kDeviceFile = "deviceset.cfg";
constexpr const char* kCutDeviceFile = "devicecut.cfg";
constexpr const char* kSpeedFile = "speedset.cfg";
constexpr const char* kCutSpeedFile = "speedcut.cfg";
constexpr int32_t kNoActive = -1;

using sharedui::FieldText;

template <class Rec> bool FreeById(const Rec& rec) {
    return rec.nId < 0;
}

// One open slot file of records Rec (each with its slot number in nId).
template <class Rec> class SlotFile : public sharedui::SlotFile<tagPARAFILEHEAD, Rec, FreeById<Rec>> {
public:
    int32_t Active() const { return this->m_head.nActive; }
    void SetActive(int32_t id) {
        this->m_head.nActive = id;
        this->WriteHead();
    }
    // Calls visit for every used slot in order.
    void ForEachUsed(const std::function<void(const Rec&)>& visit) {
        this->m_file->Seek(sizeof this->m_head, CFile::begin);
        Rec rec;
        for (int slot = 0; slot < this->m_slots && this->m_file->Read(&rec, sizeof rec) == sizeof rec; ++slot)
            if (!FreeById(rec))
                visit(rec);
    }
};

// Runs work on the open file; a file that cannot be opened, or a file error, gives failed.
template <class Rec, class Result, class Work>
Result WithSlotFile(const CString& path, Result failed, Work work) {
    return sharedui::WithOpenFile<SlotFile<Rec>>(path, failed, work);
}

template <class Rec> int AddRecord(const CString& path, Rec& rec) {
    return WithSlotFile<Rec>(path, -1, [&](SlotFile<Rec>& file) {
        const int slot = file.FreeSlot();
        Rec stored = rec;
        stored.nId = slot;
        file.Write(slot, stored);
        file.Grow(slot);
        rec.nId = slot;
        return slot;
    });
}

template <class Rec> int ChangeRecord(const CString& path, int id, Rec& rec) {
    return WithSlotFile<Rec>(path, 0, [&](SlotFile<Rec>& file) {
        if (!file.InRange(id))
            return 0;
        rec.nId = id;
        file.Write(id, rec);
        return 1;
    });
}

template <class Rec> int RemoveRecord(const CString& path, int id) {
    return WithSlotFile<Rec>(path, 0, [&](SlotFile<Rec>& file) {
        Rec rec;
        if (!file.InRange(id) || !file.Read(id, rec))
            return 0;
        rec.nId = -1;
        file.Write(id, rec);
        return 1;
    });
}

template <class Rec> int ReadRecord(const CString& path, int id, Rec& out) {
    return WithSlotFile<Rec>(path, 0, [&](SlotFile<Rec>& file) {
        Rec rec;
        if (!file.InRange(id) || !file.Read(id, rec))
            return 0;
        out = rec;
        return 1;
    });
}

// The active slot's record and id; -1 and out untouched when there is none or it has been removed.
template <class Rec> int ReadActive(const CString& path, Rec& out) {
    return WithSlotFile<Rec>(path, -1, [&](SlotFile<Rec>& file) {
        const int id = file.Active();
        Rec rec;
        if (!file.InRange(id) || !file.Read(id, rec) || rec.nId < 0)
            return -1;
        out = rec;
        return id;
    });
}

template <class Rec> void WriteActive(const CString& path, int id) {
    WithSlotFile<Rec>(path, 0, [&](SlotFile<Rec>& file) {
        if (file.InRange(id))
            file.SetActive(id);
        return 0;
    });
}

template <class Rec> void ListUsed(const CString& path, const std::function<void(const Rec&)>& visit) {
    WithSlotFile<Rec>(path, 0, [&](SlotFile<Rec>& file) {
        file.ForEachUsed(visit);
        return 0;
    });
}

// name := the program folder's path of file; a missing file is created with an empty head.
int NameParaFile(CString& name, const char* file) {
    name = sharedui::ProgramFile(file);
    const tagPARAFILEHEAD head{PARAFILE_VERSION, 0, kNoActive};
    sharedui::CreateMissingFile(name, &head, sizeof head);
    return 1;
}

} // namespace

int GetDeviceFileName(CString& name) {
    const CString file = name.IsEmpty() ? CString(kDeviceFile) : name;
    return NameParaFile(name, file);
}
int GetCutDeviceFileName(CString& name) {
    return NameParaFile(name, kCutDeviceFile);
}
int GetSpeedParaFileName(CString& name) {
    return NameParaFile(name, kSpeedFile);
}
int GetCutSpeedParaFileName(CString& name) {
    return NameParaFile(name, kCutSpeedFile);
}

int AddNewDevice(const CString& file, tagDEVICEPARA& device) {
    return AddRecord(file, device);
}
int ChangeDevice(const CString& file, int id, tagDEVICEPARA& device) {
    return ChangeRecord(file, id, device);
}
int RemoveDevice(const CString& file, int id) {
    return RemoveRecord<tagDEVICEPARA>(file, id);
}
int GetDevicePara(const CString& file, int id, tagDEVICEPARA& device) {
    return ReadRecord(file, id, device);
}
int GetActiveDevice(const CString& file, tagDEVICEPARA& device) {
    return ReadActive(file, device);
}
void SetActiveDeviceID(const CString& file, int id) {
    WriteActive<tagDEVICEPARA>(file, id);
}

void GetAllManufactureName(const CString& file, CStringArray& names) {
    ListUsed<tagDEVICEPARA>(file, [&](const tagDEVICEPARA& device) {
        const CString name = FieldText(device.szManufacturer);
        for (INT_PTR i = 0; i < names.GetSize(); ++i)
            if (names[i] == name)
                return;
        names.Add(name);
    });
}

void GetAllDeviceName(const CString& file, const CString& manufacturer, CStringArray& names,
                      CWordArray& ids) {
    ListUsed<tagDEVICEPARA>(file, [&](const tagDEVICEPARA& device) {
        if (FieldText(device.szManufacturer) != manufacturer)
            return;
        names.Add(FieldText(device.szDeviceName));
        ids.Add((WORD)device.nId);
    });
}

void GetAllDeviceName(const CString& file, CStringArray& names, CWordArray& ids) {
    ListUsed<tagDEVICEPARA>(file, [&](const tagDEVICEPARA& device) {
        names.Add(FieldText(device.szDeviceName));
        ids.Add((WORD)device.nId);
    });
}

int AddNewSpeedPara(const CString& file, tagSPEEDPARA& speed) {
    return AddRecord(file, speed);
}
int ChangeSpeedPara(const CString& file, int id, tagSPEEDPARA& speed) {
    return ChangeRecord(file, id, speed);
}
int RemoveSpeedPara(const CString& file, int id) {
    return RemoveRecord<tagSPEEDPARA>(file, id);
}
void GetSpeedPara(const CString& file, int id, tagSPEEDPARA& speed) {
    ReadRecord(file, id, speed);
}
int GetActiveSpeedPara(const CString& file, tagSPEEDPARA& speed) {
    return ReadActive(file, speed);
}
void SetActiveSpeedParaID(const CString& file, int id) {
    WriteActive<tagSPEEDPARA>(file, id);
}

void GetAllSpeedParaTmplName(const CString& file, int group, CStringArray& names, CWordArray& ids) {
    ListUsed<tagSPEEDPARA>(file, [&](const tagSPEEDPARA& speed) {
        if (speed.nGroup != group)
            return;
        names.Add(FieldText(speed.szName));
        ids.Add((WORD)speed.nId);
    });
}
