// Machine profiles: one INI text file per kind of machine, "<program folder>Devices\<name>.pam", whose
// section "File" carries the identification line that marks it as a profile. At start-up every profile
// file is loaded into the table g_Devices (at most kMaxDevices entries); the station holds each field as
// read and writes it back in its written form.
//
// Each value is read on its own into a buffer of kProfileValueBuffer characters; texts longer than their
// field are cut at a character boundary so that every field keeps its terminating zero. Profile names are
// joined to the Devices folder with SafeJoinPath, so a name read from a file can never make a save write
// outside that folder.
//
// g_DevicesMutex is recursive: the table operations hold it while LoadProfile takes it again.
#pragma once

#include "winport.h"

inline constexpr int kMaxDevices = 100;
inline constexpr int kProfileValueBuffer = 260; // a longer value is cut to 259 characters
inline constexpr int kProfileNameSize = 256;
inline constexpr int kProfileModelSize = 80;
inline constexpr int kProfilePathSize = 260;

// The text that the "ID" key of section "File" must hold exactly.
inline constexpr const char* kProfileId = "Parameters for Corvanel Tolvane";

// Command sets.
inline constexpr int DEVICE_COMMANDS_G = 0;
inline constexpr int DEVICE_COMMANDS_HPGL = 1;
// Home corners.
inline constexpr int DEVICE_HOME_LB = 1;
inline constexpr int DEVICE_HOME_RB = 2;
inline constexpr int DEVICE_HOME_RT = 3;
inline constexpr int DEVICE_HOME_LT = 4;
inline constexpr int DEVICE_HOME_CENTER = 5;
// Machine models.
inline constexpr int DEVICE_MODEL_OTHER = 0;
inline constexpr int DEVICE_MODEL_PLASMA = 1;
inline constexpr int DEVICE_MODEL_LASER = 2;
inline constexpr int DEVICE_MODEL_CUTTER = 3;
inline constexpr int DEVICE_MODEL_LOG_ENGRAVER = 4;

class CDevice {
public:
    CDevice() = default;
    virtual ~CDevice() = default;
    CDevice(const CDevice&) = delete;
    // Copies every field but the file path, which this profile keeps.
    CDevice& operator=(const CDevice& other);

    // Loads "<name>.pam"; 1 when loaded, 0 when the file is not a profile (nothing but the file path then
    // changes). A profile without a name takes the argument as its name and is rewritten whole.
    int LoadProfile(CString name);
    // Writes every key to the file of the name field, through a copy that replaces the file only when
    // every key was written (a failed save leaves the profile as it was). The caller holds g_DevicesMutex.
    // TRUE when saved; a save that failed (a read-only profile, a full disk) is told to the user, naming
    // the file and the cause, and gives FALSE with the last error set.
    [[nodiscard]] BOOL SaveProfile();
    // One value of the profile file (at most 259 characters), or the default.
    CString ReadProfileKey(const CString& section, const CString& key, const CString& defaultValue);
    // One value into the profile file `file`; FALSE when it could not be written.
    [[nodiscard]] BOOL WriteProfileKey(const CString& file, const CString& section, const CString& key,
                         const CString& value);

    // Empties the texts and sets every value to its reset state (spindles 1, PCR 20000).
    void ResetProfile();
    // Takes the file path of name and resets the profile; the name field stays empty.
    void InitProfile(const CString& name);
    bool IsSameProfile(const CDevice& other) const;
    // The value split at every ':' or ','; pieces after the first lose their leading white space.
    void ReadProfileList(const CString& section, const CString& key, const CString& defaultValue,
                         CStringArray& list);
    // Renames the profile file to its path followed by ".bak", replacing an older backup.
    void BackupProfile();
    // Coeff from the threshold radius on, rising linearly from MinK at radius 0 below it, never below MinK.
    double GetCurveCoeff(double radius) const;

    char m_szName[kProfileNameSize] = {};
    char m_szControllerModel[kProfileModelSize] = {};
    char m_szInitialString[kProfileNameSize] = {};
    char m_szEndString[kProfileNameSize] = {};
    char m_szDescription[kProfileNameSize] = {};
    int m_nCommandSet = 0;
    int m_nHomeCorner = 0;
    int m_nZDir = 0;                              // 1 up, 0 down
    double m_dDimX = 0, m_dDimY = 0, m_dDimZ = 0; // working area, mm
    double m_dResX = 0, m_dResY = 0, m_dResZ = 0; // steps per inch
    // Rated speeds, mm/s.
    double m_dMinX = 0, m_dMaxX = 0, m_dMinY = 0, m_dMaxY = 0, m_dMinZ = 0, m_dMaxZ = 0;
    double m_dMinXYStart = 0, m_dMaxXYStart = 0, m_dMinZStart = 0, m_dMaxZStart = 0, m_dLoForContinue = 0;
    double m_dParamN = 0; // never below 1 once loaded
    double m_dCornerSpeed = 0, m_dCornerUP = 0;
    double m_dCoeff = 0, m_dMinK = 0, m_dKRThreshold = 0; // speed curve; threshold in mm
    double m_dAccMin = 0, m_dAccMax = 0;
    int m_nArcSupport = 0;
    int m_n2D3DType = 0; // 1 2D, 0 3D
    int m_nModel = 0;
    int m_nRotateAxis = 0; // log engraving: 0 X, 1 Y
    int m_nSpindles = 0;
    double m_dPCR = 0;
    char m_szFilePath[kProfilePathSize] = {};

private:
    // Stores the file path of a profile name; an empty path when the name would leave the Devices folder
    // or the path does not fit.
    bool SetPathOf(const CString& name);
    // The save itself, with no word to the user; FALSE with the last error set.
    [[nodiscard]] BOOL SaveProfileTo(const CString& target);
};

extern CDevice g_Devices[kMaxDevices];
extern int g_nDevices;
extern CMutex g_DevicesMutex;

// Loads every profile of "Devices\*.pam" below the program folder (creating the folder) into g_Devices.
void LoadDeviceProfiles();
// Copies the first loaded profile of that name (without regard to case) into device; 0 when none has it.
int FindDeviceProfile(CString name, CDevice& device);
// TRUE when every profile was saved; each that was not is told to the user.
[[nodiscard]] BOOL SaveDeviceProfiles();
// 1 when a loaded profile has the name before the first '@' of text.
int IsDeviceProfileName(CString text);
