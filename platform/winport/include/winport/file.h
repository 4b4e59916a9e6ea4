// CFile, CStdioFile and CFileFind on POSIX files, with Windows paths (paths.h).
//
// Opening reports failure by its return value and fills the optional CFileException; the constructor that
// opens throws instead. Read, Write, Seek, SetLength, Flush and Close throw a CFileException* on failure, as
// the class library does; reading at the end of a file is not a failure (it returns fewer bytes). Share
// modes are accepted and not enforced.
//
// Small writes are gathered in a buffer of the object's own and handed to the system in one call, so that
// writers of many short lines or records (G-code, HPGL, move records) cost one system call per buffer
// rather than per piece. The buffer starts at kWriteBufferStart bytes, so that a short file costs no more
// memory than that, and grows up to kWriteBuffer bytes as a long writer fills it: where a system call is
// dear (a virtual machine), calls of tens of kilobytes take more than twice as long as calls of 1 MiB.
// Blocks of half the buffer or more go to the system straight from the caller's memory. GetPosition,
// GetLength and a seek to the end (where the pending bytes reach the end) count the pending bytes without
// writing them; every other operation on the object (Read, other seeks, SetLength, Flush, Close, GetStatus)
// first writes what is pending. Either way the object's view of the file is the one an unbuffered file
// gives; a write that fails throws from the call that writes it (Close included).
// Abort and the destructor write what is pending too but ignore failures. Another object or program sees
// pending bytes only once one of those calls ran.
//
// CStdioFile opens in text mode unless typeBinary is given: writing turns "\n" into CR LF and reading turns
// CR LF back into "\n".
#pragma once

#include "winport/cstring.h"
#include "winport/exceptions.h"
#include "winport/object.h"

#include <cstdio>
#include <string>
#include <vector>

typedef int64_t __time64_t;

struct CFileStatus {
    __time64_t m_ctime; // seconds since 1970, UTC
    __time64_t m_mtime;
    __time64_t m_atime;
    ULONGLONG m_size; // bytes
    BYTE m_attribute; // CFile::Attribute bits
    BYTE m_padding;
    char m_szFullName[MAX_PATH];
};

class WINPORT_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08, directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };
    static const HANDLE hFileNull;

    CFile();
    CFile(LPCSTR fileName, UINT openFlags); // throws CFileException* when the file cannot be opened
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    // One piece of a gathered write.
    struct GatherPiece {
        const void* bytes;
        size_t count;
    };
    // Writes the pieces one after the other, as Write of each in turn would: a file of this class or a
    // CSaveFile (which writes its own descriptor as this class does) hands them to the system together (a
    // few large writes); any other derived file, which may write elsewhere, takes each through its Write.
    virtual void WriteGather(const GatherPiece* pieces, size_t count);
    // As WriteGather, except that a file of this class or a CSaveFile writes only as far as the last
    // multiple of boundary bytes from the file's start that the pieces reach (all of them when they reach
    // none, or when the file has no position), so that a writer of many pieces hands the system whole
    // aligned stretches as a writer of large blocks does. Returns the bytes written; the caller writes the
    // rest later. Any other derived file writes everything.
    virtual size_t WriteGatherTo(const GatherPiece* pieces, size_t count, size_t boundary);
    // Reads count bytes into buffer (fewer only where the file ends), then up to aheadCount further bytes
    // into ahead, as Read of the one and then of the other would, except that the second may stop short
    // anywhere; returns the bytes read in all. A file of this class asks the system once for both where it
    // can; a derived file takes both through its Read.
    virtual UINT ReadScatter(void* buffer, UINT count, void* ahead, UINT aheadCount);
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    virtual void Close();
    virtual void Abort(); // closes and ignores every error

    BOOL GetStatus(CFileStatus& status) const;
    static BOOL GetStatus(LPCSTR fileName, CFileStatus& status);
    static void Rename(LPCSTR oldName, LPCSTR newName); // throws CFileException*
    static void Remove(LPCSTR fileName);                // throws CFileException*

    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual void SetFilePath(LPCSTR path) { m_strFileName = path; }
    BOOL IsOpen() const { return m_fd >= 0; }
    operator HANDLE() const { return m_hFile; }

    HANDLE m_hFile; // the descriptor as a handle value, hFileNull when closed

    static constexpr UINT kWriteBuffer = 1u << 20; // the most bytes gathered before they go to the system
    static constexpr UINT kWriteBufferStart = 1u << 16; // the buffer's first size

protected:
    [[noreturn]] void ThrowErrno(int err) const;
    // Calls readFrom(done) (a system read into the caller's memory from done on) until count bytes are in,
    // the file ends or it fails; a call that a signal broke off is made again. Returns the bytes read.
    template <class ReadCall> UINT ReadUntil(UINT count, ReadCall readFrom);
    // Hands the pending bytes to the system; throws a CFileException* on failure (the bytes are dropped).
    void WritePending() const;
    // Takes a descriptor the caller opened (read and write when canWrite) as this closed file's own.
    void AttachDescriptor(int fd, bool canWrite);
    int m_fd = -1;
    CString m_strFileName;

private:
    void WriteThrough(const char* bytes, size_t count) const;
    ULONGLONG SystemLength() const; // the length the system knows, pending bytes not counted
    mutable std::vector<char> m_pending; // written by Write, not yet handed to the system
    bool m_canWrite = false;             // opened for writing (a write to a read-only file fails at once)
};

class WINPORT_API CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    CStdioFile(LPCSTR fileName, UINT openFlags);
    ~CStdioFile() override;

    BOOL Open(LPCSTR fileName, UINT openFlags, CFileException* error = nullptr) override;
    // One line without its line break; FALSE at the end of the file when nothing was read.
    virtual BOOL ReadString(CString& line);
    // At most maxChars - 1 characters, the "\n" kept; nullptr at the end of the file.
    virtual LPSTR ReadString(LPSTR buffer, UINT maxChars);
    virtual void WriteString(LPCSTR text);

    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG length) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

    FILE* m_pStream = nullptr;

private:
    int GetChar(); // next byte with CR LF read as "\n", EOF at the end
    bool m_text = true;
};

// Lists the entries of a folder that match a pattern with '*' and '?' (ASCII letters case-insensitive),
// sorted by name; "." and ".." are listed as on Windows, IsDots tells them apart.
class WINPORT_API CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    BOOL FindFile(LPCSTR pattern = nullptr, DWORD unused = 0);
    // Moves to the next entry; FALSE when that entry is the last one (it is still valid).
    BOOL FindNextFile();
    void Close();

    CString GetFileName() const;
    CString GetFilePath() const;
    CString GetFileTitle() const;
    CString GetRoot() const { return m_root; }
    ULONGLONG GetLength() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const { return FALSE; }
    BOOL IsArchived() const { return !IsDirectory(); }
    BOOL IsNormal() const { return FALSE; }
    BOOL GetLastWriteTime(__time64_t& time) const;

private:
    struct Entry {
        CString name; // code page 936
        bool directory;
        bool readOnly;
        ULONGLONG size;
        __time64_t mtime;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;     // entries handed out so far
    CString m_root;        // the pattern's folder, Windows form, no trailing backslash
    const Entry* Current() const { return m_next > 0 && m_next <= m_entries.size() ? &m_entries[m_next - 1] : nullptr; }
};
