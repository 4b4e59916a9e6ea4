// CSaveFile: the way every settings file and document is saved, so that a failed save never costs the
// file that was there.
#pragma once

#include "winport/file.h"

// A file written beside its target and put in the target's place only when all of it was written: Open
// creates "<target>.~sav" for reading and writing (the open flags are not used), Close flushes it and
// renames it over the target (throwing CFileException* when any step fails, the temporary file removed),
// and Abort or destruction without Close removes it. Either way a failed save leaves the old target as
// it was, and the caller learns of it from the exception of Write or Close. GetFilePath and the exceptions
// name the target.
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
    void RemoveTemp();
    CString m_target;
    CString m_temp; // empty when no temporary file is left to remove
};
