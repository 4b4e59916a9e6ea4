/*
 * Holds one device settings record in memory, copies its blocks in and out, and moves the whole
 * record to and from disk. Load fills a local buffer and then replaces the record in one step,
 * while Save writes the four blocks in the order in which Load expects them. A setter locks the
 * mutex, changes its own part and calls Save with an empty name, which locks the same mutex again
 * on the same thread. Getters copy a block out under the lock, so callers work on their own copy.
 */
#include "config/configdeviceset.h"

#include "common/stationhelpers.h"
#include "winport/savefile.h"

#include <cstring>

namespace {

constexpr UINT kRecordSize = sizeof(tagNETDEVICESETTINGS);

// Byte ranges of tagNETDEVICEPARA that the setters copy.
constexpr size_t kBaseFirst = offsetof(tagNETDEVICEPARA, axis);       // 32
constexpr size_t kBaseEnd = offsetof(tagNETDEVICEPARA, nInputLevels); // 96
// The home block runs from here to the end of the structure. The assertion below pins the offsets,
// because the setters copy raw byte ranges and the file has the same layout.
constexpr size_t kHomeFirst = offsetof(tagNETDEVICEPARA, nOriginPos); // 112
static_assert(kBaseFirst == 32 && kBaseEnd == 96 && kHomeFirst == 112);

// A text field of 16 bytes: at most 15 characters of the source and a terminating zero; the bytes after
// the zero keep what they held.
void CopyText16(char (&to)[16], const char (&from)[16]) {
    // For "ABC" the length is 3, to[3] becomes zero and bytes 4 to 15 stay. A source with no zero
    // in its 16 bytes is cut to 15, so the ending zero lands in to[15].
    const size_t length = strnlen(from, sizeof from - 1);
    memcpy(to, from, length);
    to[length] = '\0';
}

} // namespace

CConfigDeviceSet g_ConfigDeviceSet;

CConfigDeviceSet::CConfigDeviceSet() : m_mutex(FALSE) {
    // Until a Load succeeds the getters return zeros.
    memset(&m_entry, 0, sizeof m_entry);
}

CConfigDeviceSet::~CConfigDeviceSet() = default;

BOOL CConfigDeviceSet::GetSettingsPath(const CString& name, CString& path) {
    // The folder name is appended without a separator, so GetModuleFolder has to end with one.
    return winport::SafeJoinPath(GetModuleFolder() + "EDevices", name + ".nst", path);
}

int CConfigDeviceSet::Load(CString name) {
    if (!name.IsEmpty())
        m_strName = name;
    CString path;
    if (!GetSettingsPath(m_strName, path))
        return 0;

    // Held to the end of the function, so that no Save on this store can run between the reads.
    CSingleLock hold(&m_mutex, TRUE);
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::typeBinary | CFile::shareDenyNone))
        return 0;
    unsigned char buffer[kRecordSize];
    UINT got = 0;
    try {
        // Read until the record is full or the file ends: a read may return fewer bytes than asked.
        while (got < kRecordSize) {
            const UINT n = file.Read(buffer + got, kRecordSize - got);
            if (n == 0)
                break;
            got += n;
        }
    } catch (CFileException* error) {
        // MFC throws exception objects by pointer, and the handler must delete them. Setting got
        // to 0 makes the length check below fail.
        error->Delete();
        got = 0;
    }
    // Unlike Close, Abort does not throw, so it can stand outside the try.
    file.Abort();
    if (got != kRecordSize)
        return 0;
    // Only the settings part is replaced; the entry's head keeps its zeros.
    memcpy(&m_entry.settings, buffer, kRecordSize);
    return 1;
}

int CConfigDeviceSet::Save(CString name) {
    if (!name.IsEmpty())
        m_strName = name;
    CString path;
    if (!GetSettingsPath(m_strName, path))
        return 0;

    CSingleLock hold(&m_mutex, TRUE);
    CSaveFile file; // the settings that were there stay until these are written whole
    if (!file.Open(path))
        return 0;
    const tagNETDEVICESETTINGS& record = m_entry.settings;
    // The order is the file format: Load copies the bytes straight over the record, so the blocks
    // must follow its members. Close is inside the try, so a CFileException from it also counts as
    // a failed save.
    try {
        file.Write(&record.devPara, sizeof record.devPara);
        file.Write(&record.speedPara, sizeof record.speedPara);
        file.Write(&record.speedPara2, sizeof record.speedPara2);
        file.Write(&record.sweepAccPara, sizeof record.sweepAccPara);
        file.Close();
    } catch (CFileException* error) {
        error->Delete();
        file.Abort();
        return 0;
    }
    return 1;
}

// The lock ensures that a setter on another thread cannot leave a half-changed block in the copy.
void CConfigDeviceSet::GetDevicePara(tagNETDEVICEPARA& out) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&out, &m_entry.settings.devPara, sizeof out);
}

void CConfigDeviceSet::GetSpeedPara(tagNETSPEEDPARA& out) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&out, &m_entry.settings.speedPara, sizeof out);
}

void CConfigDeviceSet::GetSpeedPara2(tagNETSPEEDPARA& out) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&out, &m_entry.settings.speedPara2, sizeof out);
}

void CConfigDeviceSet::GetSweepAccPara(tagNETSWEEPACCPARA& out) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&out, &m_entry.settings.sweepAccPara, sizeof out);
}

void CConfigDeviceSet::SetBasePara(const tagNETDEVICEPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    tagNETDEVICEPARA& dev = m_entry.settings.devPara;
    CopyText16(dev.szMachineName, para.szMachineName);
    CopyText16(dev.szManufacturer, para.szManufacturer);
    // Copies the 64 bytes from 32 to 95 in one piece. The input levels start at 96 and are left to
    // SetLimitPara.
    memcpy(reinterpret_cast<char*>(&dev) + kBaseFirst, reinterpret_cast<const char*>(&para) + kBaseFirst,
           kBaseEnd - kBaseFirst);
    // The empty name keeps the current one. Save always writes the full record, even when a setter
    // has changed a single field.
    Save(CString());
}

void CConfigDeviceSet::SetLimitPara(const tagNETDEVICEPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    m_entry.settings.devPara.nInputLevels = para.nInputLevels;
    m_entry.settings.devPara.nInputMask = para.nInputMask;
    Save(CString());
}

void CConfigDeviceSet::SetMotorMask(const tagNETDEVICEPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    m_entry.settings.devPara.wMotorBits = para.wMotorBits;
    Save(CString());
}

void CConfigDeviceSet::SetHomePara(const tagNETDEVICEPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    // Copies 148 - 112 = 36 bytes, up to the end of the structure.
    memcpy(reinterpret_cast<char*>(&m_entry.settings.devPara) + kHomeFirst,
           reinterpret_cast<const char*>(&para) + kHomeFirst, sizeof(tagNETDEVICEPARA) - kHomeFirst);
    Save(CString());
}

void CConfigDeviceSet::SetSpeedPara(const tagNETSPEEDPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&m_entry.settings.speedPara, &para, sizeof para);
    Save(CString());
}

// The second speed profile is a block of its own; changing it leaves the first as it was.
void CConfigDeviceSet::SetSpeedPara2(const tagNETSPEEDPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&m_entry.settings.speedPara2, &para, sizeof para);
    Save(CString());
}

void CConfigDeviceSet::SetSweepAccPara(const tagNETSWEEPACCPARA& para) {
    CSingleLock hold(&m_mutex, TRUE);
    memcpy(&m_entry.settings.sweepAccPara, &para, sizeof para);
    Save(CString());
}
