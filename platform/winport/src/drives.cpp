/*
 * Answers the Win32 drive and volume queries on Linux by mapping drive letters to native folders
 * and looking up the mount beneath each. Letters live in winport's drive roots; two maps here
 * record which were set up as fakes and which were handed to media mounts. GetLogicalDrives and
 * GetDriveType first resync the media letters with the mount table, while GetVolumeInformation
 * takes the letters as they stand. For a letter with a fake entry, the stored type, serial and
 * label replace what the mount would give.
 */
#include "winport/drives.h"

#include "winport/lasterror.h"
#include "winport/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct FakeDrive {
    UINT type;
    DWORD serial;
    std::string label;
    bool hasFreeBytes = false; // SetFakeDriveFreeSpace
    ULONGLONG freeBytes = 0;
};

struct Mount {
    std::string device, point, type;
};

// Not recursive, so RefreshMediaDrives, which locks it itself, must be called before a caller
// takes it.
std::mutex g_lock;
std::map<char, FakeDrive> g_fake;          // under g_lock
std::map<char, std::string> g_mediaDrives; // letters given to media mounts, under g_lock

// /proc/self/mounts escapes blanks and a few other bytes as \ooo.
std::string Unescape(const char* s) {
    std::string out;
    for (; *s; ++s) {
        // The digit tests run left to right and stop at the terminating NUL, so a short tail such
        // as "\0" is copied as it is. For "\040" the sum is 0*64 + 4*8 + 0 = 32, a blank.
        if (s[0] == '\\' && isdigit(s[1]) && isdigit(s[2]) && isdigit(s[3])) {
            out += char((s[1] - '0') * 64 + (s[2] - '0') * 8 + (s[3] - '0'));
            s += 3;
        } else
            out += *s;
    }
    return out;
}

std::vector<Mount> Mounts() {
    std::vector<Mount> out;
    FILE* f = fopen("/proc/self/mounts", "re");
    if (!f)
        return out;
    char dev[512], point[1024], type[64];
    // Fields are split while blanks are still escaped, so a mount point with a blank in its name
    // stays one field; unescaping comes after. The last conversion drops the rest of the line and
    // does not count towards the 3.
    while (fscanf(f, "%511s %1023s %63s %*[^\n]", dev, point, type) == 3)
        out.push_back({Unescape(dev), Unescape(point), type});
    fclose(f);
    return out;
}

bool IsMediaMount(const std::string& point) {
    return point.rfind("/media/", 0) == 0 || point.rfind("/run/media/", 0) == 0;
}

// The mount that holds a native path: the longest mount point that is a prefix of it.
Mount MountOf(const std::string& path) {
    char resolved[PATH_MAX];
    // Mount points are real paths, so links are resolved first; a path that cannot be resolved is
    // compared as given.
    std::string p = realpath(path.c_str(), resolved) ? resolved : path;
    Mount best{"", "/", ""};
    size_t bestLen = 0;
    for (const auto& m : Mounts()) {
        const std::string& mp = m.point;
        // The character after the prefix must be a slash, or "/media/a" would claim "/media/ab".
        // "/" is exempt because its own slash is already part of the prefix.
        bool prefix = p == mp || (p.rfind(mp, 0) == 0 && (mp == "/" || p[mp.size()] == '/'));
        // On equal length the later entry wins, which is the mount placed over an earlier one at
        // the same point.
        if (prefix && mp.size() >= bestLen) {
            best = m;
            bestLen = mp.size();
        }
    }
    return best;
}

// Gives the free letters from D: on to media mounts, and takes back the letters of media now gone.
void RefreshMediaDrives() {
    std::vector<std::string> media;
    for (const auto& m : Mounts())
        if (IsMediaMount(m.point))
            media.push_back(m.point);
    std::lock_guard<std::mutex> g(g_lock);
    for (auto it = g_mediaDrives.begin(); it != g_mediaDrives.end();) {
        bool present = false;
        for (const auto& p : media)
            present = present || p == it->second;
        // An entry is dropped when its mount is gone or when its letter has since been pointed
        // elsewhere. The root is cleared only in the first case and only if it is still the one
        // set here, so a root set by other code survives. The comparison adds "/" because roots
        // are expected to end in one.
        if (!present || winport::GetDriveRoot(it->first) != it->second + "/") {
            if (!present && winport::GetDriveRoot(it->first) == it->second + "/")
                winport::SetDriveRoot(it->first, nullptr);
            it = g_mediaDrives.erase(it);
        } else
            ++it;
    }
    for (const auto& p : media) {
        bool known = false;
        for (const auto& [letter, point] : g_mediaDrives)
            known = known || point == p;
        if (known)
            continue;
        // A mount that finds no free letter is left out and tried again at the next refresh.
        for (char letter = 'D'; letter <= 'Y'; ++letter)
            if (winport::GetDriveRoot(letter).empty()) {
                winport::SetDriveRoot(letter, p.c_str());
                g_mediaDrives[letter] = p;
                break;
            }
    }
}

// The drive letter of a root text, or 0.
char LetterOf(LPCSTR root) {
    std::string r;
    if (root)
        r = root;
    else {
        char cwd[PATH_MAX];
        r = getcwd(cwd, sizeof cwd) ? std::string(winport::WindowsPath(cwd)) : std::string();
    }
    if (r.size() < 2 || r[1] != ':' || !isalpha(static_cast<unsigned char>(r[0])))
        return 0;
    // A given root may only be "D:", "D:\" or "D:/"; anything longer yields 0. The current
    // directory, used for a null root, is a full path, so only its first two characters matter.
    if (r.size() > 2 && !(r.size() == 3 && (r[2] == '\\' || r[2] == '/')) && root)
        return 0;
    return char(toupper(static_cast<unsigned char>(r[0])));
}

// The file system type is tested before the mount point, so an iso9660 disc under /media is a
// CD-ROM and not a removable drive. Whatever matches nothing counts as fixed.
UINT TypeOfMount(const Mount& m) {
    static const char* remote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "afs"};
    static const char* cdrom[] = {"iso9660", "udf"};
    for (const char* t : remote)
        if (m.type == t)
            return DRIVE_REMOTE;
    for (const char* t : cdrom)
        if (m.type == t)
            return DRIVE_CDROM;
    if (m.type == "ramfs")
        return DRIVE_RAMDISK;
    if (IsMediaMount(m.point))
        return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// The serial number Windows shows for a FAT or exFAT volume is its UUID "XXXX-XXXX"; other file
// systems fold their file-system id.
DWORD SerialOf(const Mount& m, const std::string& folder) {
    char device[PATH_MAX];
    if (!m.device.empty() && realpath(m.device.c_str(), device)) {
        if (DIR* d = opendir("/dev/disk/by-uuid")) {
            DWORD serial = 0;
            bool found = false;
            while (dirent* e = readdir(d)) {
                std::string link = std::string("/dev/disk/by-uuid/") + e->d_name;
                char target[PATH_MAX];
                if (e->d_name[0] == '.' || !realpath(link.c_str(), target) || strcmp(target, device) != 0)
                    continue;
                unsigned hi, lo;
                char tail;
                // The trailing %c must fail to match, so exactly 2 conversions means nothing
                // follows the second group. "1A2B-3C4D" gives 0x1A2B3C4D.
                if (strlen(e->d_name) == 9 && sscanf(e->d_name, "%4x-%4x%c", &hi, &lo, &tail) == 2) {
                    serial = DWORD(hi << 16 | lo);
                    found = true;
                }
                // The first link that leads to the device settles the search; if its name has
                // another form, the file-system id below is used.
                break;
            }
            closedir(d);
            if (found)
                return serial;
        }
    }
    struct statfs sf;
    if (statfs(folder.c_str(), &sf) != 0)
        return 0;
    int id[2];
    memcpy(id, &sf.f_fsid, sizeof id);
    return DWORD(id[0]) ^ DWORD(id[1]);
}

std::string FileSystemName(const std::string& type) {
    if (type == "vfat" || type == "msdos")
        return "FAT32";
    if (type == "exfat")
        return "exFAT";
    if (type == "ntfs" || type == "ntfs3" || type == "fuseblk")
        return "NTFS";
    std::string out = type;
    for (char& c : out)
        c = char(toupper(static_cast<unsigned char>(c)));
    return out;
}

// Text that does not fit is cut and still terminated; a null buffer or zero size is skipped.
void CopyText(const std::string& text, LPSTR buffer, DWORD size) {
    if (buffer && size)
        snprintf(buffer, size, "%s", text.c_str());
}

} // namespace

DWORD GetLogicalDrives() {
    RefreshMediaDrives();
    DWORD mask = 0;
    // Bit 0 stands for A, so C and D alone give binary 1100, or 12.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (!winport::GetDriveRoot(letter).empty())
            mask |= 1u << (letter - 'A');
    return mask;
}

DWORD GetLogicalDriveStrings(DWORD size, LPSTR buffer) {
    DWORD mask = GetLogicalDrives();
    std::string all;
    for (int i = 0; i < 26; ++i)
        if (mask & (1u << i)) {
            all += char('A' + i);
            all += ":\\";
            all += '\0';
        }
    // Each drive takes 4 bytes and one more NUL ends the list. With C and D, needed is 9; success
    // returns 8, without that last NUL, and a null or short buffer returns 9 with nothing written.
    DWORD needed = DWORD(all.size()) + 1;
    if (!buffer || size < needed)
        return needed;
    memcpy(buffer, all.data(), all.size());
    buffer[all.size()] = 0;
    return DWORD(all.size());
}

UINT GetDriveType(LPCSTR root) {
    char letter = LetterOf(root);
    if (!letter)
        return DRIVE_NO_ROOT_DIR;
    RefreshMediaDrives();
    {
        // The fake entry is looked up before the folder is checked, so its type is returned even
        // if the folder does not exist.
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_fake.find(letter);
        if (it != g_fake.end())
            return it->second.type;
    }
    std::string folder = winport::GetDriveRoot(letter);
    struct stat st;
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DRIVE_NO_ROOT_DIR;
    return TypeOfMount(MountOf(folder));
}

BOOL GetVolumeInformation(LPCSTR root, LPSTR volumeName, DWORD volumeNameSize, LPDWORD serialNumber,
                          LPDWORD maxComponentLength, LPDWORD fileSystemFlags, LPSTR fileSystemName,
                          DWORD fileSystemNameSize) {
    char letter = LetterOf(root);
    std::string folder = letter ? winport::GetDriveRoot(letter) : std::string();
    struct stat st;
    // Unlike in GetDriveType, a fake drive must have an existing folder here too, since this test
    // precedes the lookup.
    if (folder.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    Mount m = MountOf(folder);
    std::string label;
    DWORD serial;
    std::string fsName = FileSystemName(m.type);
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = g_fake.find(letter);
        if (it != g_fake.end()) {
            serial = it->second.serial;
            label = it->second.label;
            fsName = "FAT32";
        } else
            serial = SerialOf(m, folder);
    }
    CopyText(label, volumeName, volumeNameSize);
    if (serialNumber)
        *serialNumber = serial;
    if (maxComponentLength)
        *maxComponentLength = 255;
    if (fileSystemFlags)
        *fileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
    CopyText(fsName, fileSystemName, fileSystemNameSize);
    return TRUE;
}

namespace winport {

void SetFakeDrive(char letter, const char* nativeFolder, UINT type, DWORD serialNumber, const char* label) {
    letter = char(toupper(static_cast<unsigned char>(letter)));
    winport::SetDriveRoot(letter, nativeFolder);
    std::lock_guard<std::mutex> g(g_lock);
    // Replaces the whole entry, so a free-space figure set earlier for this letter is forgotten.
    g_fake[letter] = FakeDrive{type, serialNumber, label ? label : ""};
    // The letter no longer belongs to a media mount; if that mount is still present, the next
    // refresh looks for another letter for it.
    g_mediaDrives.erase(letter);
}

void RemoveFakeDrive(char letter) {
    letter = char(toupper(static_cast<unsigned char>(letter)));
    // With its root cleared, a letter from D to Y can go to a media mount at the next refresh.
    winport::SetDriveRoot(letter, nullptr);
    std::lock_guard<std::mutex> g(g_lock);
    g_fake.erase(letter);
}

// Has an effect only after SetFakeDrive for the same letter. The separate flag lets 0 stand for a
// full drive and not for an unset figure.
void SetFakeDriveFreeSpace(char letter, ULONGLONG freeBytes) {
    letter = char(toupper(static_cast<unsigned char>(letter)));
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_fake.find(letter);
    if (it == g_fake.end())
        return;
    it->second.hasFreeBytes = true;
    it->second.freeBytes = freeBytes;
}

// On false, freeBytes is left untouched.
bool GetFakeDriveFreeSpace(char letter, ULONGLONG& freeBytes) {
    letter = char(toupper(static_cast<unsigned char>(letter)));
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_fake.find(letter);
    if (it == g_fake.end() || !it->second.hasFreeBytes)
        return false;
    freeBytes = it->second.freeBytes;
    return true;
}

} // namespace winport
