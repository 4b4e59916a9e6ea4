// Record files of named parameter sets: a small header that names the payload length, then records of
// an int32 index, a NUL-padded 64-byte name and the payload, which the caller reads and writes field by
// field at the position this class gives. Layout in README.md.
//
// Use: SetRecParaFileName, SetRecParaLength, OpenRecParaFile into the caller's CFile, then the record
// calls on that file.
//   - a missing file acts as an empty one; AddNewRec creates it;
//   - a file written with another payload length, or one that is not a record file, reads as empty and is
//     left untouched: adding to it does nothing;
//   - a last record cut short is ignored (and dropped when the file is next changed).
//
// Saving: a caller that changes the file (AddNewRec, a record written after MoveToCurrRec, RemoveRec)
// passes a CSaveFile. OpenRecParaFile then opens a copy of the file beside it, every change goes to that
// copy, and the caller's Close puts the copy in the file's place; a save that fails at any step (the copy,
// a write, the Close, which throw CFileException*) leaves the file as it was, and a save file closed
// without Close (Abort, destruction) is thrown away. A plain CFile is changed in place.
//
// Where a call cannot give the caller a record to read or write (AddNewRec on such a file, MoveToCurrRec
// for an index not in the file), the caller's file is left open on a scratch file that is thrown away, so
// the caller's reads get nothing and its writes change nothing; a save file is aborted instead (its copy
// dropped, the file untouched), so writes to it throw and its Close does nothing.
#pragma once

#include "ingestor_api.h"
#include "winport.h"
#include "winport/savefile.h"

#include <cstddef>
#include <cstdint>

inline constexpr int RECPARA_NAME_LENGTH = 64; // bytes of the name field, NUL-padded
inline constexpr int RECPARA_MAX_INDEX = 65535;
inline constexpr int RECPARA_MAX_LENGTH = 1 << 20; // largest payload length accepted

// File header, 16 bytes.
struct tagRECPARAFILEHEAD {
    char szMagic[8];       // "RECPARA1", offset 0
    uint32_t dwRecLength;  // payload bytes of every record, offset 8
    uint32_t dwReserved;   // 0, offset 12
};
static_assert(sizeof(tagRECPARAFILEHEAD) == 16);
static_assert(offsetof(tagRECPARAFILEHEAD, dwRecLength) == 8);

// Head of every record, 68 bytes; the payload follows.
struct tagRECPARAHEAD {
    int32_t nIndex;                    // offset 0
    char szName[RECPARA_NAME_LENGTH];  // NUL-padded, at most 63 characters, offset 4
};
static_assert(sizeof(tagRECPARAHEAD) == 68);
static_assert(offsetof(tagRECPARAHEAD, szName) == 4);

class INGESTOR_API CFileRecPara {
public:
    CFileRecPara();
    ~CFileRecPara();

    void SetRecParaFileName(LPCSTR path);
    // Payload bytes of each record; outside 0 .. RECPARA_MAX_LENGTH every file reads as empty.
    void SetRecParaLength(int length);
    CString GetRecParaFileName() const { return m_strFileName; }
    int GetRecParaLength() const { return m_nRecLength; }

    // Opens the file into file (closing what file held) for reading and writing, or for reading when it
    // cannot be written; a CSaveFile gets a copy of the file to change (see above). FALSE when it does not
    // exist or cannot be opened (or copied): file is then closed.
    BOOL OpenRecParaFile(CFile& file);
    // TRUE when the open file is a record file of the set payload length, or empty: one that the record
    // calls read and change. FALSE for one without the header or of another length (damaged, or not a
    // record file), and for a file that is not open or cannot be read.
    BOOL IsRecParaFile(CFile& file);
    // Every record in file order: its name and its index. Returns the number of records.
    int GetRecNameIndexArray(CFile& file, CStringArray& names, CWordArray& indices);
    // Positions file at the start of the record with this index. FALSE when there is none (see above).
    BOOL MoveToCurrRec(CFile& file, int index);
    // Appends a record with a new index and an empty name and payload, leaves file at its start and
    // returns its index: one above the highest in use, or the lowest free one when that would pass
    // RECPARA_MAX_INDEX. -1 when nothing could be added (see above).
    int AddNewRec(CFile& file);
    // Removes the record with this index; the others keep theirs. FALSE when there is none, or when the
    // removal failed (a save file is then aborted).
    BOOL RemoveRec(CFile& file, int index);

private:
    CString m_strFileName;
    int m_nRecLength;
};

// Turns a bare record-file name into its full path, in place: the folder of the dialog-parameter file
// (the program folder, then the language folder that system parameter block 10 names). A name that could
// leave that folder (absolute, with a drive, "..", or characters that names cannot hold) becomes empty,
// so nothing is opened.
INGESTOR_API void GetUserRecFileName(CString& name);
