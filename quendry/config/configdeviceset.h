// The station's store of the current device settings record and the .nst files that hold it.
//
// A settings file "<program folder>EDevices\<name>.nst" is exactly the 272 bytes of tagNETDEVICESETTINGS:
// the device parameters, the two speed profiles and the laser scan table back to back, no header. The
// store keeps the record inside a CNC_CONFIG_ENTRY (head left zero) so that the whole entry can be handed
// to the connector, which sends the four blocks as the settings command.
//
// Loading is all or nothing: the file is read into a buffer and only a complete 272-byte read replaces the
// record, so a short or unreadable file never leaves a mix of old and new bytes that could be sent. Bytes
// beyond 272 are ignored. Settings names are joined to the EDevices folder with SafeJoinPath; a name that
// would leave the folder fails the operation.
//
// One recursive mutex guards the record and its file; the setters hold it across the Save that writes the
// changed record back at once.
#pragma once

#include "netdevicepara.h"
#include "winport.h"

#include <cstdint>

// One settings file of a listing, sorted by its modification time.
struct FILE_SORT {
    int32_t nIndex; // index into the listing's array of paths
    DWORD dwTime;   // low 32 bits of the last-modification time, seconds

    bool operator<(const FILE_SORT& other) const { return dwTime < other.dwTime; }
    bool operator>(const FILE_SORT& other) const { return dwTime > other.dwTime; }
};
static_assert(sizeof(FILE_SORT) == 8);

class CConfigDeviceSet {
public:
    CConfigDeviceSet();
    virtual ~CConfigDeviceSet();
    CConfigDeviceSet(const CConfigDeviceSet&) = delete;
    CConfigDeviceSet& operator=(const CConfigDeviceSet&) = delete;

    // A non-empty name first becomes the current settings name; an empty one means the current name.
    // 1 when the whole record was read (it then replaces the current one), else 0 with the record unchanged.
    int Load(CString name);
    // Creates or truncates the file and writes the record; 1 when all of it was written. The EDevices folder
    // is not created.
    int Save(CString name);

    void GetDevicePara(tagNETDEVICEPARA& out);
    void GetSpeedPara(tagNETSPEEDPARA& out);
    void GetSpeedPara2(tagNETSPEEDPARA& out);
    void GetSweepAccPara(tagNETSWEEPACCPARA& out);

    // Each copies its part of the source into the record and saves the record under the current name.
    // Machine name and manufacturer (as zero-terminated texts) and bytes 32 to 95.
    void SetBasePara(const tagNETDEVICEPARA& para);
    // The input level and input mask words.
    void SetLimitPara(const tagNETDEVICEPARA& para);
    // The motor signal bits.
    void SetMotorMask(const tagNETDEVICEPARA& para);
    // Bytes 112 to 147: origin corner, power-on mode, origin speed, limit back-off and the bytes around them.
    void SetHomePara(const tagNETDEVICEPARA& para);
    void SetSpeedPara(const tagNETSPEEDPARA& para);
    void SetSpeedPara2(const tagNETSPEEDPARA& para);
    void SetSweepAccPara(const tagNETSWEEPACCPARA& para);

    // The entry that the connector sends; its head stays zero.
    CNC_CONFIG_ENTRY* GetConfigEntry() { return &m_entry; }
    CString GetName() const { return m_strName; }

    // The path of a settings file: "<program folder>EDevices\<name>.nst". FALSE when the name is empty or
    // would leave the folder.
    static BOOL GetSettingsPath(const CString& name, CString& path);

private:
    CMutex m_mutex;
    CString m_strName;
    CNC_CONFIG_ENTRY m_entry;
};

// The station's one settings store.
extern CConfigDeviceSet g_ConfigDeviceSet;
