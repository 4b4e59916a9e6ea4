// Files of a fixed head followed by numbered slots of one record type, shared by the settings files that
// keep their records that way. The head's nSlots counts the slots; a head that announces a negative count,
// or more slots than the file holds, reads as the whole slots that are there. Which slots are free is the
// file kind's own rule (IsFree).
#pragma once

#include "winport.h"

#include <algorithm>
#include <cstring>

namespace sharedui {

// The text of a fixed-size name field, which need not be zero-terminated.
template <size_t N> CString FieldText(const char (&field)[N]) {
    return CString(field, (int)strnlen(field, N));
}

template <class Head, class Rec, bool (*IsFree)(const Rec&)> class SlotFile {
public:
    // Opens the file for reading and writing and reads its head. FALSE when either fails.
    BOOL Open(const CString& path) {
        if (!m_file.Open(path, CFile::modeReadWrite))
            return FALSE;
        if (m_file.Read(&m_head, sizeof m_head) != sizeof m_head)
            return FALSE;
        const ULONGLONG held = (m_file.GetLength() - sizeof m_head) / sizeof(Rec);
        m_slots =
            (int)std::clamp<long long>(m_head.nSlots, 0, (long long)std::min<ULONGLONG>(held, INT32_MAX));
        return TRUE;
    }
    int Slots() const { return m_slots; }
    bool InRange(int id) const { return id >= 0 && id < m_slots; }
    Head& HeadRecord() { return m_head; }

    BOOL Read(int slot, Rec& rec) {
        Seek(slot);
        return m_file.Read(&rec, sizeof rec) == sizeof rec;
    }
    void Write(int slot, const Rec& rec) {
        Seek(slot);
        m_file.Write(&rec, sizeof rec);
    }
    void WriteHead() {
        m_file.SeekToBegin();
        m_file.Write(&m_head, sizeof m_head);
    }
    // The first free slot, or the slot number just past the last one.
    int FreeSlot() {
        Rec rec;
        for (int slot = 0; slot < m_slots; ++slot)
            if (Read(slot, rec) && IsFree(rec))
                return slot;
        return m_slots;
    }
    // Counts one more slot (written at the end before) in the head.
    void Grow() {
        m_head.nSlots = ++m_slots;
        WriteHead();
    }

protected:
    void Seek(int slot) {
        m_file.Seek((LONGLONG)sizeof m_head + (LONGLONG)slot * (LONGLONG)sizeof(Rec), CFile::begin);
    }

    CFile m_file;
    Head m_head{};
    int m_slots = 0;
};

// Runs work on a newly opened File; a file that cannot be opened, or a file error, gives failed.
template <class File, class Result, class Work>
Result WithOpenFile(const CString& path, Result failed, Work work) {
    try {
        File file;
        if (!file.Open(path))
            return failed;
        return work(file);
    } catch (CException* e) {
        e->Delete();
        return failed;
    }
}

} // namespace sharedui
