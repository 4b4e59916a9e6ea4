// What the two halves of replacing a file share, inside the layer: the helpers of a replacement (file.cpp)
// that the journal of a write in place uses, and what that journal (cutjournal.cpp) gives the replacement
// and the readers.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace winport::detail {

// ---- replacing a file whole (file.cpp)

// 0, or the errno value a test makes this step fail with.
int Step(const char* what);
// flock within the longest wait; EBUSY when the file stayed locked. A file system without locks is used
// unlocked.
int LockWithin(int fd, int op);
// The file a chain of symbolic links ends at (a dangling link: the name it holds); the path itself when it
// is no link. 0 or an errno value.
int FollowLinks(std::string& path);
// The folder part of a native path ("" or ending in '/') and the name, cut on a character so that the
// name followed by `tagged` more bytes stays within the system's limit of 255 bytes.
void SplitForCopy(const std::string& target, size_t tagged, std::string& folder, std::string& name);
// Gives the copy at fd (native path copy) the owner, group, extended attributes and rights (as keep) of
// the file `from` (status st).
void GiveAccess(int fd, const std::string& copy, const std::string& from, const struct stat& st, mode_t keep);
// Removes the copies that saves of this file left when they were ended half-way.
void RemoveLeftCopies(const std::string& folder, const std::string& name);
// Makes "<where><base>.<6 letters>.~sav" with an exclusive create, locked through a descriptor of its own.
int MakeLockedCopy(const std::string& where, const std::string& base, mode_t mode, std::string& path, int& fd,
                   int& lock);
int WriteAll(int fd, const char* bytes, size_t count, off_t at);
int SyncFile(int fd);
int SyncFolderOf(const std::string& path);

// ---- the journal of a write in place (cutjournal.cpp)

// The mark a write in place puts on the file while it is under way.
inline constexpr const char* kCutMark = "user.quendry.cutwrite";
// The folders of this user's own where old bytes and records wait, in the order they are tried.
std::vector<std::string> AsideFolders();
// "<device>-<inode>": the name old bytes kept in the user's own folder take.
std::string AsideName(const struct stat& st);
// "<device>-<inode>.~rec": the saver's record of a write in place of that file.
std::string RecordName(dev_t dev, ino_t ino);
// Puts right a cut write in place of the file at target (links followed; when reader is an open descriptor
// of it, that very file), under its exclusive lock. 0 when the file is whole (or there was nothing to do);
// EBUSY while a save of it is at work; else an errno value, the user told.
int MendCutWrite(const std::string& target, int reader = -1);
// A reader's wait for a whole file (fd, opened as native): 0 or an errno value, the user told.
int WaitUntilWhole(int fd, const char* native, bool keepLock);

} // namespace winport::detail
