// Writing a job file. A write that fails (a full disk, a drive taken away) ends in a class-library
// exception from Write, Seek or Close, a calculation the job needs that fails in a standard exception; the
// job outputs catch both here. The unfinished file is closed and
// removed, so no part of a job is left to be sent, copied or taken for a whole one, and the user is told
// what failed.
#pragma once

#include "winport.h"

#include <exception>

namespace jobwrite {

// The words for a job file that could not be written.
inline constexpr const char* kJobNotWritten =
    "The job file could not be written. Nothing was sent or copied.";

// The text for the user: what was not written, then the cause (the file and what went wrong).
inline CString FailureText(const char* what, CException* e) {
    CString text(what);
    char cause[512] = {};
    if (e && e->GetErrorMessage(cause, sizeof cause) && cause[0])
        text += CString("\n") + cause;
    return text;
}

// Runs make() and gives its result; when it throws, `cause` takes the reason (on a line of its own, to
// follow a message) and `failed` is given instead.
template <class Make, class Result> Result Attempt(Make make, Result failed, CString& cause) {
    try {
        return make();
    } catch (CException* e) {
        cause = FailureText("", e);
        e->Delete();
        return failed;
    } catch (const std::exception& e) {
        cause = CString("\n") + e.what();
        return failed;
    }
}

// Runs write(); when it throws, the user is shown `what` with the cause and false is returned.
template <class Write> bool Guarded(const char* what, Write write) {
    try {
        write();
        return true;
    } catch (CException* e) {
        const CString text = FailureText(what, e);
        e->Delete();
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    } catch (const std::exception& e) {
        // A calculation the job needed failed (a place the region work cannot hold): told, with its reason.
        AfxMessageBox(CString(what) + "\n" + e.what(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
}

// A job file being written: unless Keep is called, it is closed and removed when this ends, which is also
// when a write that failed leaves the function.
class UnfinishedJob {
public:
    UnfinishedJob(CFile& file, const char* name) : m_file(file), m_name(name) {}
    ~UnfinishedJob() {
        if (m_kept)
            return;
        m_file.Abort();
        if (!m_name.IsEmpty())
            ::DeleteFile(m_name);
    }
    UnfinishedJob(const UnfinishedJob&) = delete;
    UnfinishedJob& operator=(const UnfinishedJob&) = delete;
    void Keep() { m_kept = true; }

private:
    CFile& m_file;
    CString m_name; // empty: the file removes itself (a CSaveFile)
    bool m_kept = false;
};

} // namespace jobwrite
