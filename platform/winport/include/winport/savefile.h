// CSaveFile: the way every settings file and document is saved, so that a failed save never costs the
// file that was there. winport::FileReplacement: the one way the layer replaces a file whole, which
// CSaveFile, CopyFile, the settings files and the downloads share.
#pragma once

#include "winport/file.h"
#include "winport/folderlock.h"

#include <functional>
#include <string>
#include <sys/stat.h>

namespace winport {

// Replaces a file whole, as a careful editor saves, keeping what its user set on it.
//
// What it promises:
// - Of two saves, and of a save and a reader, each sees one version whole: the old bytes or the new.
// - A failed save leaves the file as it was and says so; a save killed at any point leaves a whole version
//   under the file's name or kept aside, which the saver's next save or open puts back.
// - Nothing another user or program can write gives rights, bytes or a path to a save or an open: a write
//   in place is put right only from the saver's own record (kept in a folder of its own that no one else
//   may enter, written and synced before the file changes), only from the kept copy that record names and
//   checked against its digest, and only where every page of the file is still the old bytes or the cut
//   write's new ones and its owner, group and rights are as recorded (less the set-ID bits the write
//   dropped, which alone are given back); no rights are ever added.
// - The saver's own cut write is always put right by its next save or open (same state folder): the old
//   bytes back, or the write finished where all its new bytes are there and its kept copy is gone, or, where
//   the write never changed the file (it holds exactly the old bytes, checked against their digest), the
//   record dropped and the file read. Never is the saver refused for good.
// - Bytes written into the file since a save was cut (another program, a copy over it, a change of its
//   rights) are never written over; such a file, and one another user's save cut, is not read as it is:
//   its open is refused, the user told that a save was cut, where its earlier version waits (a place named
//   only once looked at here: a plain file of that saver's, named for this file; one that cannot be looked
//   at is told as unchecked) and what alone keeps the file refused, to take off to use it as it is: the
//   file's mark, its sign, or the saver's own record (named by its path).
// - Every reader sees a cut write of another user's, whatever the file system: a write in place marks the
//   file ("user.quendry.cutwrite") before its first byte changes, and where the file system keeps no user
//   marks (ramfs, some network shares) it leaves a sign at the file's end instead, past the old bytes and
//   the new, which the cut to the new length at the end of the write takes off. Both are signals only:
//   anyone who may write the file can make or take them off, so a reader only refuses and tells by them,
//   and nothing (rights, bytes, a place to trust) is ever taken from them.
// - Files and folders are told apart by device and inode, never by the spelling of a path.
// What it does not promise:
// - Only writers and readers that go through this layer take its locks and look for the mark or sign;
//   another program writing the file meanwhile is found only after a cut, by the pages it changed.
// - A cut write of another user's save is put right only by that user (from their record); its earlier
//   version waits where that save kept it.
// - Where the file system keeps no marks, a save killed in the instant between making room for the sign and
//   writing it leaves the old bytes whole followed by that room (zero bytes), which other users read so;
//   the saver's own next open cuts the room off.
// - Set-ID bits that a group member's write drops from another owner's file cannot be given back by that
//   member (only the owner and the administrator may).
//
// Begin looks at the target (a native path) and makes the copy the new bytes go to:
// - a symbolic link is followed to the file it names (a dangling one: to the name it holds): that file is
//   replaced, the link stays;
// - a target that exists must be a regular file the process may write: one marked read-only (no owner's
//   write right, the layer's read-only attribute) or that the process may not write is refused with
//   EACCES, a folder with EISDIR, a pipe, device or socket with ENODEV, and it is kept as it is;
// - the copy lies in the target's folder under a name of its own, "<name>.<6 letters>.~sav" (the name cut
//   so that the copy's name stays within the system's limit of 255 bytes), made with an exclusive create,
//   so two saves of one file never share a copy;
// - a file that existed gives the copy its owner, group, extended attributes (its hidden and system marks
//   and access list: exactly the file's, none when it has none, whatever the folder would give a new file)
//   and then its rights, set-ID bits too, after the copy's last byte; where the process may not give the
//   copy the file's group, the group's rights become those of everyone else, so no one gains access; a new
//   file gets newMode less the process's mask.
// Commit writes the copy to disk and renames it over the file, so readers see the old bytes or the new,
// never a mix, and of two saves that meet the file ends as one of them whole. Where a rename would change
// who owns the file (the process writes another user's file through its group rights) or would cut it
// from its other hard links, or the folder does not let the process make the copy beside it, Commit
// instead writes the copy's bytes into the file itself under an exclusive lock, after reserving the room
// they need and keeping the file's present bytes aside, synced ("<name>.<inode>.~old" beside the file, or
// "<device>-<inode>.~old" in the user's own folder "quendry/aside" of $XDG_STATE_HOME or ~/.local/state,
// else "quendry-aside-<uid>" in the temporary folder), with the saver's record of the write
// ("<device>-<inode>.~rec" in that own folder) and the file's mark or sign synced before the file changes
// (the journal: cutjournal.cpp); the aside copy, the mark and the record go only once the file is whole
// and synced. A failed write puts the old bytes back; a save killed
// half-way leaves them aside, and the saver's next save of the file or open of it for reading
// (OpenFileDescriptor, read-only or read-write) writes them back first; where either cannot, the user is
// told where the old version is kept, and it stays there. Readers hold a shared lock, so they never see a
// write in place half-done. The file keeps its owner and links, and two such saves still leave one of them
// whole.
// Discard and destruction remove the copy and leave the target as it was. A copy that a save ended
// half-way (a killed program) left is removed by the next save of the file; old bytes kept aside never
// are. Every call returns 0 or an errno value.
class WINPORT_API FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement() { Discard(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    [[nodiscard]] int Begin(const std::string& native, unsigned newMode = 0666);
    // The copy's descriptor (read and write), -1 when none is open.
    int Descriptor() const { return m_fd; }
    // Hands the descriptor to the caller, who closes it before Commit.
    int TakeDescriptor();
    // The file that is replaced (a link's file) and whether it existed at Begin.
    const std::string& TargetPath() const { return m_target; }
    bool Replaces() const { return m_existed; }
    // The copy's native path, for a writer that changes it by name before Commit; empty when none is left.
    const std::string& CopyPath() const { return m_copy; }
    // noReplace: refuse with EEXIST when a file of the target's name has come into being meanwhile.
    // The copy is gone afterwards, whether or not the commit succeeded.
    [[nodiscard]] int Commit(bool noReplace = false);
    void Discard();

private:
    int WriteInPlace();
    std::string m_target;
    std::string m_copy; // empty when there is no copy
    int m_fd = -1;
    int m_lockFd = -1; // holds the copy's lock until it is renamed or removed
    struct stat m_status {}; // the file's, at Begin
    bool m_existed = false;
    bool m_inPlace = false;
};

// The whole of bytes as the file at native, through a FileReplacement. 0 or an errno value.
[[nodiscard]] WINPORT_API int ReplaceFileWith(const std::string& native, const void* bytes, size_t count, unsigned newMode = 0666);

// For tests: hook is called at each step of a save where a failure or a killed program matters (every
// write of a block into the file or its aside copy, every sync, the naming and removal of the aside copy);
// a non-zero errno value it returns fails that step as the system would. An empty hook ends it.
WINPORT_API void SetSaveStepHookForTests(std::function<int(const char* step)> hook);

} // namespace winport

// A file written beside its target and put in the target's place only when all of it was written: Open
// makes the copy (winport::FileReplacement: a link is written through, a read-only target is refused, the
// target's rights are kept) for reading and writing (the open flags are not used), Close flushes it and puts
// it in the target's place (throwing CFileException* when any step fails, the copy removed), and Abort or
// destruction without Close removes it. Either way a failed save leaves the old target as it was, and the
// caller learns of it from the exception of Open, Write or Close. GetFilePath and the exceptions name the
// target.
//
// A change to part of a file (OpenCopy) is a read, change and replace of a file other programs may change
// too: it runs under the target folder's lock (winport::FolderLock), the one every such changer and every
// settings writer of the folder takes, from before the target's bytes are read into the copy until Close
// or Abort, so a change another program makes meanwhile is neither read half-way nor undone. A lock that
// another changer holds past its time fails OpenCopy (ERROR_BUSY), as does a folder the process may enter
// but not read (it cannot be locked: ERROR_ACCESS_DENIED); the target is then left as it was. A save of a
// whole file (Open) reads nothing: it takes the lock only to put the copy in place, so that it never lands
// between another changer's read and replace (where the folder cannot be locked, it is put in place
// unlocked as before; a lock held past its time fails Close).
class WINPORT_API CSaveFile : public CFile {
    DECLARE_DYNAMIC(CSaveFile)
public:
    CSaveFile() = default;
    ~CSaveFile() override;

    BOOL Open(LPCSTR target, UINT openFlags = 0, CFileException* error = nullptr) override;
    // Open, then the target's present bytes copied in (none when it does not exist), positioned at 0: for
    // a change to part of a file. FALSE when the copy cannot be made.
    BOOL OpenCopy(LPCSTR target, CFileException* error = nullptr);
    void Close() override;
    void Abort() override;
    CString GetTargetPath() const { return m_target; }

private:
    BOOL Begin(LPCSTR target, CFileException* error);
    void Fail(LONG osError, CFileException* error, int cause = -1);
    CString m_target;
    winport::FileReplacement m_replace;
    winport::FolderLock m_lock; // held from OpenCopy until Close or Abort, and by Close around the commit
};
