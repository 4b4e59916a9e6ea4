// Files of a fixed head followed by numbered slots of one record type, shared by the settings files that
// keep their records that way. The head's nSlots counts the slots; a head that announces a negative count,
// or more slots than the file holds, reads as the whole slots that are there (never more than MaxSlots).
// Which slots are free is the file kind's own rule (IsFree).
//
// Reading works on the file itself; changes go through a copy (CopyOnWriteFile) that Commit puts in place.
// An operation that fails half-way, or a save that cannot be completed, leaves the old file as it was.
#pragma once

#include "winport.h"
#include "winport/folderlock.h"
#include "winport/savefile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace sharedui {

// The text of a fixed-size name field, which need not be zero-terminated.
template <size_t N> CString FieldText(const char (&field)[N]) {
    return CString(field, (int)strnlen(field, N));
}

// A settings file read in place and changed through a copy: BeginWrite copies it into a new file beside it
// (CSaveFile) where the rest of the operation reads and writes, and Commit puts that copy in place. Until
// Commit the old file is untouched, so an operation that fails half-way leaves it as it was.
//
// Other programs change the same files (the device panel and the design program both keep the device
// list), so the whole operation, from its first read (a free slot chosen) to the copy put in place, runs
// under the folder's lock (winport::FolderLock), the one every changer and settings writer of the folder
// takes: two programs adding at once each find the other's slot taken. A folder that cannot be locked (held
// past its time by another changer, or one the process may enter but not read) is still read, but no
// change is made to it: BeginWrite throws.
class CopyOnWriteFile {
public:
    BOOL Open(const CString& path) {
        m_path = path;
        m_lockError = path.IsEmpty() ? ENOENT : m_lock.Take(winport::NativePath(path));
        return m_file->Open(path, CFile::modeRead);
    }
    CFile* operator->() { return m_file.get(); }
    void BeginWrite() {
        if (m_writing)
            return;
        if (m_lockError)
            CFileException::ThrowErrno(m_lockError, m_path);
        auto copy = std::make_unique<CSaveFile>();
        CFileException error;
        if (!copy->OpenCopy(m_path, &error))
            CFileException::ThrowOsError(error.m_lOsError, m_path);
        copy->Seek((LONGLONG)m_file->GetPosition(), CFile::begin);
        m_file->Close();
        m_file = std::move(copy);
        m_writing = true;
    }
    // Puts the changed copy in place; nothing to do when nothing changed. Throws CFileException*.
    void Commit() {
        if (m_writing)
            m_file->Close();
        m_writing = false;
    }

private:
    winport::FolderLock m_lock; // declared first: let go only after the copy is put in place or dropped
    std::unique_ptr<CFile> m_file = std::make_unique<CFile>();
    CString m_path;
    int m_lockError = 0;
    bool m_writing = false;
};

template <class Head, class Rec, bool (*IsFree)(const Rec&), int MaxSlots = INT32_MAX> class SlotFile {
public:
    // Opens the file and reads its head. FALSE when either fails.
    BOOL Open(const CString& path) {
        if (!m_file.Open(path))
            return FALSE;
        if (m_file->Read(&m_head, sizeof m_head) != sizeof m_head)
            return FALSE;
        const ULONGLONG held = std::min<ULONGLONG>((m_file->GetLength() - sizeof m_head) / sizeof(Rec), MaxSlots);
        m_slots = (int)(m_head.nSlots < 0 ? held : std::min<ULONGLONG>((ULONGLONG)m_head.nSlots, held));
        return TRUE;
    }
    int Slots() const { return m_slots; }
    bool InRange(int id) const { return id >= 0 && id < m_slots; }
    Head& HeadRecord() { return m_head; }

    BOOL Read(int slot, Rec& rec) {
        Seek(slot);
        return m_file->Read(&rec, sizeof rec) == sizeof rec;
    }
    void Write(int slot, const Rec& rec) {
        m_file.BeginWrite();
        Seek(slot);
        m_file->Write(&rec, sizeof rec);
    }
    void WriteHead() {
        m_file.BeginWrite();
        m_file->SeekToBegin();
        m_file->Write(&m_head, sizeof m_head);
    }
    // The first free slot, or the slot number just past the last one.
    int FreeSlot() {
        Rec rec;
        for (int slot = 0; slot < m_slots; ++slot)
            if (Read(slot, rec) && IsFree(rec))
                return slot;
        return m_slots;
    }
    // Counts the slots up to and including slot (written before) in the head; a head that did not say
    // how many slots there are now counts every slot read.
    void Grow(int slot) {
        m_slots = std::max(m_slots, slot + 1);
        if (m_head.nSlots == m_slots)
            return;
        m_head.nSlots = m_slots;
        WriteHead();
    }
    // Puts the changed file in place (nothing to do when nothing changed). Throws CFileException*.
    void Commit() { m_file.Commit(); }

protected:
    void Seek(int slot) {
        m_file->Seek((LONGLONG)sizeof m_head + (LONGLONG)slot * (LONGLONG)sizeof(Rec), CFile::begin);
    }
    void BeginWrite() { m_file.BeginWrite(); }

    CopyOnWriteFile m_file;
    Head m_head{};
    int m_slots = 0;
};

// Runs work on a newly opened File and puts what it changed in place; a file that cannot be opened, or a
// file error (the file then left as it was), gives failed.
template <class File, class Result, class Work>
Result WithOpenFile(const CString& path, Result failed, Work work) {
    try {
        File file;
        if (!file.Open(path))
            return failed;
        const Result result = work(file);
        file.Commit();
        return result;
    } catch (CException* e) {
        e->Delete();
        return failed;
    }
}

} // namespace sharedui
