// The lock every change of a file that is read, changed and written back whole takes (the settings files
// and the registry kept in one), so that two programs or threads changing one file never lose a change.
//
// A change replaces the file (winport::FileReplacement), which on its usual road renames a new file over
// it: a lock on the file would be on the old one, which the next changer no longer finds. So the lock is on
// the folder the file lies in (after its links), which the rename leaves in place: an exclusive flock on a
// descriptor of the folder, opened for reading only. It needs no file beside the file that another user
// could make or hold, and it never meets the locks the layer takes on the file itself (readers' shared
// locks, a write in place's exclusive one). Folders are told apart by device and inode, so every spelling
// of one folder (a link to it or to the file in it, a second mount of it) takes the one lock.
//
// Within a program the lock is re-entrant: a flock on a second descriptor of the folder would wait on the
// first, so the program keeps one table of the folders it holds (by device and inode), each with the one
// descriptor that holds it, the thread that holds it and how many times. That thread takes it again at
// once (a settings write made while a copy of a file beside it is being changed does not wait on itself);
// other threads of the program wait their turn as other programs do. A child process made by fork holds
// none of its parent's folders (its copies of their descriptors are closed in it).
//
// What it does not cover: a file with hard names in two folders changed through both at once, and a file
// system that keeps no locks (it is then changed unlocked by other programs, as the layer's other locks
// are there; the threads of one program still take turns).
#pragma once

#include "winport/wintypes.h"

#include <string>
#include <sys/types.h>

namespace winport {

class WINPORT_API FolderLock {
public:
    // The longest the lock is waited for (on the layer's clock), so that a stuck changer holds no other
    // for ever.
    static constexpr DWORD kWaitMs = 20000;

    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Holds the folder of the file at native exclusively: the folder its links lead to where the file is
    // there, else the folder the name lies in. A lock held before is let go first. 0; EBUSY when another
    // change (another program, or another thread of this one) held it for kWaitMs; or the errno value of
    // opening the folder (which needs only the right to read it). The thread that holds the folder
    // already takes it again at once.
    int Take(const std::string& native);
    bool IsHeld() const { return m_serial != 0; }
    // Whether the file at native (its links followed) lies in the folder held: a changer that learns where
    // a link leads only while it changes the file checks that it holds that folder.
    bool Holds(const std::string& native) const;
    void Release();

private:
    unsigned long long m_serial = 0; // the program's hold this lock counts in; 0: none
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

} // namespace winport
