/*
 * Reads machine settings from INI files into a shared table and writes them back.
 * LoadDeviceProfiles fills the table by handing each file's title to LoadProfile, and
 * FindDeviceProfile copies an entry out for the caller. The array kNumberKeys ties the
 * floating-point fields other than m_dPCR to their keys, and it drives loading, saving, copying,
 * resetting and comparing alike. Saving derives the path from the name field, edits a private copy
 * and then replaces the file with it. The table functions hold g_DevicesMutex during their access,
 * while SaveProfile relies on its caller for that.
 */
#include "config/device.h"

#include "common/stationhelpers.h"
#include "realequal.h"
#include "traymenustate.h"
#include "winport/folderlock.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Only the first g_nDevices entries count as loaded. A slot beyond them may hold the remains of an
// earlier load.
CDevice g_Devices[kMaxDevices];
int g_nDevices = 0;
CMutex g_DevicesMutex;

namespace {

// Used by ResetProfile. LoadProfile has the same default as the text "20000", so a change here has
// to be made there too.
constexpr double kPcrDefault = 20000;

// The number keys, in the order they are both read and written.
struct NumberKey {
    const char* section;
    const char* key;
    // Parsed like a value from the file when the key is missing; an empty text therefore yields 0.
    const char* defaultValue;
    // The printf format of the saved text. It limits what survives a save: with "%.3f" a value of
    // 0.12345 comes back as 0.123.
    const char* format;
    // A pointer to member, so one loop can reach the same field in whichever profile it works on.
    double CDevice::*member;
};

// The section names, units included, are part of the file format. With a changed spelling,
// existing files would no longer match and their values would fall back to the defaults.
constexpr const char* kDim = "Dimension(mm)";
constexpr const char* kRes = "Resolution(StepsPerInch)";
constexpr const char* kRated = "RatedSpeed(mm/s)";
constexpr const char* kCurve = "SpeedCurve";
constexpr const char* kAcc = "Acceleration";

// A row added here is at once loaded, saved, copied, reset and compared. A field left out, as
// m_dPCR is, needs its own line in each of those methods.
const NumberKey kNumberKeys[] = {
    {kDim, "X", "", "%.3f", &CDevice::m_dDimX},
    {kDim, "Y", "", "%.3f", &CDevice::m_dDimY},
    {kDim, "Z", "", "%.3f", &CDevice::m_dDimZ},
    {kRes, "X", "1016.0", "%.8f", &CDevice::m_dResX},
    {kRes, "Y", "1016.0", "%.8f", &CDevice::m_dResY},
    {kRes, "Z", "1016.0", "%.8f", &CDevice::m_dResZ},
    {kRated, "MinX", "0.5", "%.3f", &CDevice::m_dMinX},
    {kRated, "MinY", "0.5", "%.3f", &CDevice::m_dMinY},
    {kRated, "MinZ", "0.5", "%.3f", &CDevice::m_dMinZ},
    {kRated, "MaxX", "160.0", "%.3f", &CDevice::m_dMaxX},
    {kRated, "MaxY", "160.0", "%.3f", &CDevice::m_dMaxY},
    {kRated, "MaxZ", "50.0", "%.3f", &CDevice::m_dMaxZ},
    {kRated, "MinXYStart", "0.5", "%.3f", &CDevice::m_dMinXYStart},
    {kRated, "MaxXYStart", "8.0", "%.3f", &CDevice::m_dMaxXYStart},
    {kRated, "MinZStart", "0.5", "%.3f", &CDevice::m_dMinZStart},
    {kRated, "MaxZStart", "8.0", "%.3f", &CDevice::m_dMaxZStart},
    {kRated, "LoForContinue", "8.0", "%.3f", &CDevice::m_dLoForContinue},
    {kCurve, "Coeff", "17.0", "%.3f", &CDevice::m_dCoeff},
    {kCurve, "MinK", "2.0", "%.3f", &CDevice::m_dMinK},
    {kCurve, "KRThreshold(mm)", "20.0", "%.3f", &CDevice::m_dKRThreshold},
    {kAcc, "Min", "0.5", "%.3f", &CDevice::m_dAccMin},
    {kAcc, "Max", "640.0", "%.3f", &CDevice::m_dAccMax},
    {kAcc, "ParamN", "1", "%.0f", &CDevice::m_dParamN},
    {kAcc, "CornerSpeed", "50.0", "%.3f", &CDevice::m_dCornerSpeed},
    {kAcc, "CornerUP", "10.0", "%.3f", &CDevice::m_dCornerUP},
};

// Words of the selector keys and their values.
struct Word {
    const char* text;
    int value;
};
// LoadProfile compares these words with exact case, so "lb" does not match "LB".
constexpr Word kHomeWords[] = {{"LB", DEVICE_HOME_LB},
                               {"LT", DEVICE_HOME_LT},
                               {"RT", DEVICE_HOME_RT},
                               {"RB", DEVICE_HOME_RB},
                               {"Center", DEVICE_HOME_CENTER}};
// "Other" has no row because it is the fallback in both directions: an unknown word loads as
// DEVICE_MODEL_OTHER, and a value without a row is saved as "Other".
constexpr Word kModelWords[] = {{"Plasma", DEVICE_MODEL_PLASMA},
                                {"Laser", DEVICE_MODEL_LASER},
                                {"Cutter", DEVICE_MODEL_CUTTER},
                                {"LogEngraver", DEVICE_MODEL_LOG_ENGRAVER}};

// The list of choices in parentheses belongs to the key itself, so adding a model must not alter
// this text or existing files lose their setting.
constexpr const char* kModelKey = "Model(Plasma/Laser/Cutter/LogEngraver/Other)";

// Copies text into a field of `size` bytes: at most size - 1 bytes, never ending inside a double-byte
// character, then a terminating zero.
void CopyText(char* to, size_t size, const char* from) {
    size_t length = 0;
    for (size_t i = 0; from[i] != '\0';) {
        // A lead byte directly before the terminator counts as one byte, so the scan cannot step
        // over the end of the text.
        const size_t step = IsDBCSLeadByte(BYTE(from[i])) && from[i + 1] != '\0' ? 2 : 1;
        // One byte is kept back for the terminator. With size 4 and a text of "ab" plus a
        // double-byte character, i is 2 and step is 2; 4 exceeds 3, so only "ab" is copied.
        if (i + step > size - 1)
            break;
        i += step;
        length = i;
    }
    memcpy(to, from, length);
    to[length] = '\0';
}

template <size_t N> void CopyText(char (&to)[N], const char* from) {
    CopyText(to, N, from);
}

CString Trimmed(CString text) {
    text.Trim();
    return text;
}

int ReadInt(const CString& text) {
    // Text without a leading number gives 0. The value is parsed wide and then clamped, so
    // "4294967297" becomes INT32_MAX rather than wrapping round to 1.
    const long long value = std::strtoll(text, nullptr, 10);
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int(value);
}

CString FormatNumber(const char* format, double value) {
    CString text;
    text.Format(format, value);
    return text;
}

CString FormatInt(int value) {
    CString text;
    text.Format("%d", value);
    return text;
}

} // namespace

CDevice& CDevice::operator=(const CDevice& other) {
    if (this == &other)
        return *this;
    // The buffers are copied at full size, which is possible because both sides have the same
    // fixed arrays. m_szFilePath is left out, so later key reads on this object still go to its
    // own file.
    memcpy(m_szName, other.m_szName, sizeof m_szName);
    memcpy(m_szControllerModel, other.m_szControllerModel, sizeof m_szControllerModel);
    memcpy(m_szInitialString, other.m_szInitialString, sizeof m_szInitialString);
    memcpy(m_szEndString, other.m_szEndString, sizeof m_szEndString);
    memcpy(m_szDescription, other.m_szDescription, sizeof m_szDescription);
    m_nCommandSet = other.m_nCommandSet;
    m_nHomeCorner = other.m_nHomeCorner;
    m_nZDir = other.m_nZDir;
    for (const NumberKey& number : kNumberKeys)
        this->*number.member = other.*number.member;
    m_nArcSupport = other.m_nArcSupport;
    m_n2D3DType = other.m_n2D3DType;
    m_nModel = other.m_nModel;
    m_nRotateAxis = other.m_nRotateAxis;
    m_nSpindles = other.m_nSpindles;
    m_dPCR = other.m_dPCR;
    return *this;
}

bool CDevice::SetPathOf(const CString& name) {
    // Cleared first, so a rejected name leaves an empty path instead of the previous profile's.
    // ReadProfileKey and BackupProfile take an empty path to mean that there is no file.
    m_szFilePath[0] = '\0';
    CString folder = GetModuleFolder();
    if (!folder.IsEmpty() && folder.Right(1) != "\\" && folder.Right(1) != "/")
        folder += '\\';
    CString path;
    if (!winport::SafeJoinPath(folder + "Devices", name + ".pam", path) ||
        path.GetLength() >= kProfilePathSize)
        return false;
    // The length was checked to be below kProfilePathSize, so the text and its terminating zero,
    // the extra byte, fit the field.
    memcpy(m_szFilePath, path.GetString(), size_t(path.GetLength()) + 1);
    return true;
}

CString CDevice::ReadProfileKey(const CString& section, const CString& key, const CString& defaultValue) {
    // Without a file the default is cut to 259 characters, the same limit the buffer below sets
    // for values that are read.
    if (m_szFilePath[0] == '\0')
        return defaultValue.Left(kProfileValueBuffer - 1);
    char buffer[kProfileValueBuffer];
    GetPrivateProfileString(section, key, defaultValue, buffer, sizeof buffer, m_szFilePath);
    return CString(buffer);
}

BOOL CDevice::WriteProfileKey(const CString& file, const CString& section, const CString& key,
                              const CString& value) {
    return !file.IsEmpty() && WritePrivateProfileString(section, key, value, file);
}

int CDevice::LoadProfile(CString name) {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    if (!SetPathOf(name))
        return 0;
    // Checked before any field is assigned. A file that is missing or has no ID gives the empty
    // default, which does not match, and the load ends here.
    if (ReadProfileKey("File", "ID", "") != kProfileId)
        return 0;

    CopyText(m_szName, ReadProfileKey("Device", "Name", ""));
    CopyText(m_szControllerModel, ReadProfileKey("Device", "ControllerModel", "V5"));
    CopyText(m_szDescription, ReadProfileKey("Device", "Description", ""));
    CopyText(m_szInitialString, ReadProfileKey("Device", "InitialString", "IN;ZZ2;SP1"));
    CopyText(m_szEndString, ReadProfileKey("Device", "EndString", ""));

    // Spaces and case are ignored here. A word that is neither G nor HPGL leaves m_nCommandSet at
    // the value it had before the load.
    CString word = Trimmed(ReadProfileKey("Device", "CommandSet", "G"));
    word.MakeUpper();
    if (word == "G")
        m_nCommandSet = DEVICE_COMMANDS_G;
    else if (word == "HPGL")
        m_nCommandSet = DEVICE_COMMANDS_HPGL;

    word = Trimmed(ReadProfileKey("Device", "XYHome", "LB"));
    // A word without a match leaves the corner unchanged, unlike the model below, which is set to
    // DEVICE_MODEL_OTHER before its search.
    for (const Word& home : kHomeWords)
        if (word == home.text)
            m_nHomeCorner = home.value;

    // Any word other than "Up" counts as down, while a missing key counts as up through the
    // default.
    m_nZDir = Trimmed(ReadProfileKey("Device", "ZDir", "Up")).CompareNoCase("Up") == 0 ? 1 : 0;
    m_nArcSupport = ReadInt(ReadProfileKey("Device", "ArcSupport", "0"));

    // The texts go through strtod, so one that does not start with a number gives 0, not the
    // default; the default only stands in for a missing key.
    for (const NumberKey& number : kNumberKeys)
        this->*number.member =
            std::strtod(ReadProfileKey(number.section, number.key, number.defaultValue), nullptr);
    // Keeps the lower bound of 1 for a missing, zero, negative or unreadable ParamN.
    if (m_dParamN < 1)
        m_dParamN = 1;

    m_n2D3DType = Trimmed(ReadProfileKey("Device", "2D_3D_type", "3D")).CompareNoCase("2D") == 0 ? 1 : 0;
    word = Trimmed(ReadProfileKey("Device", kModelKey, "Other"));
    m_nModel = DEVICE_MODEL_OTHER;
    for (const Word& model : kModelWords)
        if (word.CompareNoCase(model.text) == 0)
            m_nModel = model.value;
    m_nRotateAxis =
        Trimmed(ReadProfileKey("LogEngraving", "RotateAxis", "X")).CompareNoCase("Y") == 0 ? 1 : 0;
    m_dPCR = std::strtod(ReadProfileKey("LogEngraving", "PCR", "20000"), nullptr);
    m_nSpindles = ReadInt(ReadProfileKey("Device", "Spindles", "1"));

    // Runs last because SaveProfile writes the whole object, so the other fields must already hold
    // what the file said. The name has to be filled in first, since the save derives its path from
    // it.
    if (m_szName[0] == '\0') {
        CopyText(m_szName, name);
        // A failed save is told to the user by SaveProfile; the profile read stays in use.
        if (!SaveProfile())
            TRACE("profile %s read but not saved\n", (const char*)name);
    }
    return 1;
}

namespace {

// Tells the user that the profile file could not be saved, with the cause GetLastError gives.
void TellUnsavedProfile(const CString& file, DWORD error) {
    const bool english = g_Language == 1;
    CString cause;
    // The two common causes get a plain sentence; other codes are shown as a number, so the user
    // still has something to report.
    if (error == ERROR_ACCESS_DENIED)
        cause =
            english ? "it is read-only or may not be written" : winport::Utf8ToAcp("文件只读或不允许写入");
    else if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)
        cause = english ? "the disk is full" : winport::Utf8ToAcp("磁盘已满");
    else
        cause.Format(english ? "error %lu" : winport::Utf8ToAcp("错误 %lu"), error);
    CString message;
    message.Format(english ? "The device profile %s could not be saved: %s. It was left as it was."
                           : winport::Utf8ToAcp("设备配置文件【%s】无法保存：%s。文件保持原样。"),
                   (LPCTSTR)file, (LPCTSTR)cause);
    AfxMessageBox(message, MB_OK | MB_ICONERROR);
}

} // namespace

BOOL CDevice::SaveProfile() {
    // The path is rebuilt from the name field at each save, so a profile whose name was changed
    // goes to the file of the new name, and the older file stays where it is.
    if (!SetPathOf(m_szName) || m_szFilePath[0] == '\0') { // a name no profile file can have
        TellUnsavedProfile(CString(m_szName), ERROR_INVALID_NAME);
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    const CString target(m_szFilePath);
    if (SaveProfileTo(target))
        return TRUE;
    // Taken before the message box, which can itself change the last error, and set again
    // afterwards for the caller.
    const DWORD error = GetLastError();
    TellUnsavedProfile(target, error);
    SetLastError(error);
    return FALSE;
}

BOOL CDevice::SaveProfileTo(const CString& target) {
    // The keys go to a copy of the profile in a folder of this save's own, which then replaces the profile
    // whole through CopyFile (the file a link names, a read-only profile kept, its rights kept), so two
    // saves of one profile never write into one copy. From the copy to the replace the profile's folder is
    // held (winport::FolderLock, the lock every changer of a file there takes), so a change another
    // program makes meanwhile is neither missed by the copy nor undone by the replace.
    winport::FolderLock lock;
    // Take reports failure as a non-zero errno value, translated here because callers of this
    // method look at GetLastError.
    if (const int err = lock.Take(winport::NativePath(target))) {
        SetLastError(winport::ErrorFromErrno(err));
        return FALSE;
    }
    char temp[MAX_PATH] = {};
    std::string folder = GetTempPath(MAX_PATH, temp) ? winport::NativePath(temp) : std::string();
    if (folder.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (folder.back() != '/')
        folder += '/';
    folder += "pam-XXXXXX";
    // mkdtemp replaces the six X characters inside folder itself, so from here on folder names the
    // directory really created, the one done removes.
    if (!mkdtemp(folder.data())) {
        winport::SetLastErrorFromErrno();
        return FALSE;
    }
    const CString work = winport::WindowsPath(folder + "/profile.pam");
    // Clears the work copy away, keeping the last error of the save.
    const auto done = [&](BOOL saved) {
        // DeleteFile and rmdir can overwrite the last error, so the cause of a failed save is put
        // aside before the clean-up and restored after it.
        const DWORD error = GetLastError();
        DeleteFile(work);
        rmdir(folder.c_str());
        SetLastError(error);
        return saved;
    };
    // Starting from the existing file keeps sections and keys that this class does not write. A
    // profile without a file yet starts from nothing, and the first key write creates the work
    // copy.
    if (PathFileExists(target) && !CopyFile(target, work, FALSE))
        return done(FALSE);
    // Once a write fails, ok stays false and the remaining writes are skipped, so the last error
    // is still that of the first failure when done reads it.
    bool ok = true;
    ok = ok && WriteProfileKey(work, "File", "ID", kProfileId);
    ok = ok && WriteProfileKey(work, "Device", "Name", m_szName);
    ok = ok && WriteProfileKey(work, "Device", "ControllerModel", m_szControllerModel);
    ok = ok && WriteProfileKey(work, "Device", "Description", m_szDescription);
    ok = ok && WriteProfileKey(work, "Device", "InitialString", m_szInitialString);
    ok = ok && WriteProfileKey(work, "Device", "EndString", m_szEndString);
    // A command set that is neither of the two writes no key, which leaves the one in the copied
    // file as it was.
    if (m_nCommandSet == DEVICE_COMMANDS_G)
        ok = ok && WriteProfileKey(work, "Device", "CommandSet", "G");
    else if (m_nCommandSet == DEVICE_COMMANDS_HPGL)
        ok = ok && WriteProfileKey(work, "Device", "CommandSet", "HPGL");
    // Likewise, a corner without a word in the table leaves the XYHome key of the copy untouched.
    for (const Word& home : kHomeWords)
        if (m_nHomeCorner == home.value)
            ok = ok && WriteProfileKey(work, "Device", "XYHome", home.text);
    ok = ok && WriteProfileKey(work, "Device", "ZDir", m_nZDir == 1 ? "Up" : "Down");
    ok = ok && WriteProfileKey(work, "Device", "ArcSupport", FormatInt(m_nArcSupport));
    // Each number is written in its row's format: 1016 steps per inch becomes "1016.00000000", and
    // a ParamN of 2.6 is rounded to "3".
    for (const NumberKey& number : kNumberKeys)
        ok = ok && WriteProfileKey(work, number.section, number.key,
                                   FormatNumber(number.format, this->*number.member));
    ok = ok && WriteProfileKey(work, "Device", "Spindles", FormatInt(m_nSpindles));
    ok = ok && WriteProfileKey(work, "Device", "2D_3D_type", m_n2D3DType == 1 ? "2D" : "3D");
    // Starts at the fallback, so a model value without a row is still written as a valid word.
    const char* model = "Other";
    for (const Word& word : kModelWords)
        if (m_nModel == word.value)
            model = word.text;
    ok = ok && WriteProfileKey(work, "Device", kModelKey, model);
    ok = ok && WriteProfileKey(work, "LogEngraving", "RotateAxis", m_nRotateAxis == 1 ? "Y" : "X");
    ok = ok && WriteProfileKey(work, "LogEngraving", "PCR", FormatNumber("%.3f", m_dPCR));
    // The target is touched only when all the keys are in the work copy. CopyFile's result then
    // decides the outcome, and done clears the work folder in either case.
    return done(ok && CopyFile(work, target, FALSE));
}

void CDevice::ResetProfile() {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    m_szName[0] = m_szControllerModel[0] = m_szInitialString[0] = m_szEndString[0] = m_szDescription[0] =
        '\0';
    m_nCommandSet = DEVICE_COMMANDS_G;
    m_nHomeCorner = DEVICE_HOME_LB;
    m_nZDir = 1;
    // ParamN, CornerSpeed and CornerUP keep their values through a reset; IsSameProfile leaves out
    // the same three.
    for (const NumberKey& number : kNumberKeys)
        if (number.member != &CDevice::m_dParamN && number.member != &CDevice::m_dCornerSpeed &&
            number.member != &CDevice::m_dCornerUP)
            this->*number.member = 0;
    m_nArcSupport = m_n2D3DType = m_nModel = m_nRotateAxis = 0;
    m_nSpindles = 1;
    m_dPCR = kPcrDefault;
}

void CDevice::InitProfile(const CString& name) {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    // A name that SetPathOf rejects leaves the path empty, and key reads then return their
    // defaults. ResetProfile does not touch the path, so the one set here survives it.
    SetPathOf(name);
    ResetProfile();
}

bool CDevice::IsSameProfile(const CDevice& other) const {
    // Texts that differ only in case count as equal, in line with the lookup of profiles by name.
    const auto sameText = [](const char* a, const char* b) { return CString(a).CompareNoCase(b) == 0; };
    if (!sameText(m_szName, other.m_szName) || !sameText(m_szControllerModel, other.m_szControllerModel) ||
        !sameText(m_szInitialString, other.m_szInitialString) ||
        !sameText(m_szEndString, other.m_szEndString) || !sameText(m_szDescription, other.m_szDescription))
        return false;
    if (m_nCommandSet != other.m_nCommandSet || m_nHomeCorner != other.m_nHomeCorner ||
        m_nZDir != other.m_nZDir || m_nArcSupport != other.m_nArcSupport ||
        m_n2D3DType != other.m_n2D3DType || m_nModel != other.m_nModel ||
        m_nRotateAxis != other.m_nRotateAxis || !Unchanged(m_dPCR, other.m_dPCR))
        return false;
    for (const NumberKey& number : kNumberKeys) {
        if (number.member == &CDevice::m_dParamN || number.member == &CDevice::m_dCornerSpeed ||
            number.member == &CDevice::m_dCornerUP)
            continue; // the acceleration extras do not make two profiles differ
        if (!Unchanged(this->*number.member, other.*number.member))
            return false;
    }
    return true;
}

void CDevice::ReadProfileList(const CString& section, const CString& key, const CString& defaultValue,
                              CStringArray& list) {
    list.RemoveAll();
    const CString value = Trimmed(ReadProfileKey(section, key, defaultValue));
    if (value.IsEmpty())
        return;
    int start = 0;
    for (;;) {
        // The position found is relative to start, not to the whole value. For "a: b,c" start runs
        // 0, 2, 5 and the pieces are "a", "b" and "c"; a separator at the end, as in "a,", adds an
        // empty last piece.
        const int end = value.Mid(start).FindOneOf(":,");
        CString piece = end < 0 ? value.Mid(start) : value.Mid(start, end);
        if (start > 0)
            piece.TrimLeft();
        list.Add(piece);
        if (end < 0)
            break;
        start += end + 1;
    }
}

void CDevice::BackupProfile() {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    if (m_szFilePath[0] == '\0')
        return;
    const CString backup = CString(m_szFilePath) + ".bak";
    // MoveFile does not replace an existing file, so an older backup has to go first. m_szFilePath
    // keeps naming the original path, where no file remains after the move until one is saved
    // there again.
    DeleteFile(backup);
    MoveFile(m_szFilePath, backup);
}

double CDevice::GetCurveCoeff(double radius) const {
    if (radius >= m_dKRThreshold)
        return m_dCoeff;
    // A threshold of 0 or below leaves no rising part to interpolate (and nothing to divide by).
    if (m_dKRThreshold <= 0)
        return m_dMinK;
    // With MinK 2, Coeff 17 and a threshold of 20, radius 10 gives 2 + 10 * 15 / 20 = 9.5. The
    // lower bound takes effect for a negative radius or where Coeff is smaller than MinK.
    const double coeff = m_dMinK + radius * (m_dCoeff - m_dMinK) / m_dKRThreshold;
    return coeff < m_dMinK ? m_dMinK : coeff;
}

void LoadDeviceProfiles() {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    // A reload starts again from slot 0 and overwrites the entries in place.
    g_nDevices = 0;
    const CString pattern = GetModuleFolder() + "Devices\\*.pam";
    MakeDirectoryPath(pattern);
    CFileFind find;
    BOOL more = find.FindFile(pattern);
    // FindNextFile must run before the details of the first file can be read, and its result tells
    // whether a further file follows, so the file just fetched is still handled when more turns
    // false. Files beyond kMaxDevices are not loaded.
    while (more && g_nDevices < kMaxDevices) {
        more = find.FindNextFile();
        // Folders and empty files take no slot. Nor does a file that LoadProfile refuses, because
        // g_nDevices advances only after a success and the next file reuses the slot.
        if (find.IsDirectory() || find.GetLength() == 0)
            continue;
        // The name without its ".pam": "A.old.pam" is the profile "A.old", never a second load of A.pam.
        if (g_Devices[g_nDevices].LoadProfile(find.GetFileTitle()))
            ++g_nDevices;
    }
}

int FindDeviceProfile(CString name, CDevice& device) {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    for (int i = 0; i < g_nDevices; ++i) {
        if (name.CompareNoCase(g_Devices[i].m_szName) == 0) {
            // The copy is made under the lock, so the caller can go on working with device after
            // the table changes. device keeps its own file path.
            device = g_Devices[i];
            return 1;
        }
    }
    return 0;
}

BOOL SaveDeviceProfiles() {
    CSingleLock hold(&g_DevicesMutex, TRUE);
    BOOL all = TRUE;
    // SaveProfile stands first in the condition, so a failure does not stop the later profiles
    // from being saved; all only remembers that one occurred.
    for (int i = 0; i < g_nDevices; ++i)
        all = g_Devices[i].SaveProfile() && all;
    return all;
}

int IsDeviceProfileName(CString text) {
    // For "Mill@3" the name looked up is "Mill"; a text without '@' is compared whole.
    const int at = text.Find('@');
    const CString name = at >= 0 ? text.Left(at) : text;
    CSingleLock hold(&g_DevicesMutex, TRUE);
    for (int i = 0; i < g_nDevices; ++i)
        if (name.CompareNoCase(g_Devices[i].m_szName) == 0)
            return 1;
    return 0;
}
