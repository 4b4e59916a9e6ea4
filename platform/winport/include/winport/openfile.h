// Opening a file a user named, and reading one whole.
//
// A name the user chose may be a named pipe, a device, a socket or a folder, and opening one must neither
// wait for ever nor read without end. Every open of the layer (CFile, CStdioFile, CreateFile, CopyFile,
// the settings files) goes through OpenFileDescriptor: a file opened for reading must be a regular file;
// one opened for writing must not be a pipe or a socket. Anything else is refused with ERROR_BAD_FILE_TYPE
// (CFileException cause invalidFile); a folder with ERROR_ACCESS_DENIED, as before. Code that opens files
// by itself uses OpenFileStream in place of fopen. A file read into memory whole is held to a limit with
// ReadWholeFile, which also turns memory that runs out into a result.
#pragma once

#include "winport/cstring.h"
#include "winport/wintypes.h"

#include <cstdio>
#include <string>

#ifndef ERROR_BAD_FILE_TYPE
#define ERROR_BAD_FILE_TYPE 222u // the name is a pipe, a device or a socket, not a file
#endif

namespace winport {

// open(2) of a native path for a file a user may have named. The open itself never waits (O_NONBLOCK while
// opening, taken off afterwards), and the check is made on the opened descriptor, so a name swapped for a
// pipe between a look and the open cannot slip through: for reading only, anything but a regular file is
// refused; for writing, a pipe or a socket is (a device such as /dev/null may still be written). A refusal
// closes the descriptor and returns -1 with errno ENODEV; a folder gives -1 with errno EISDIR. An open that
// reads a regular file (read-only, or read-write without truncating it) first waits for a save that writes
// into the file itself, and puts right one of the user's own that was cut off; a file such a save left
// half-written (marked, or where the file system keeps no marks, signed at its end) that this user cannot
// put right (another user's save, a file changed since) is not read: -1 with errno EIO (or EACCES where
// the file may not be written here), the user told where the earlier version waits and how to use the
// file as it is. A read-only descriptor holds a shared lock on the file while it is open.
WINPORT_API int OpenFileDescriptor(const char* native, int flags, unsigned mode = 0666);

// fopen(native, mode) through OpenFileDescriptor ("r", "rb", "r+b", "w", "wb", "w+b", "a", "ab", ...): nullptr
// with errno set when the file cannot be opened or is refused.
WINPORT_API FILE* OpenFileStream(const char* native, const char* mode);

// What ReadWholeFile found.
enum class WholeFile {
    Read,      // out holds every byte of the file
    NotOpened, // missing, not readable, or a read failed
    NotAFile,  // a folder, a pipe, a device or a socket: nothing was read from it
    TooLarge,  // more than the limit's bytes, at the open or while it was read (nothing is kept)
    NoMemory,  // memory for the bytes ran out (nothing is kept)
};

// Reads the whole file at a Windows path into out when it has no more than limit bytes; a file that grows
// while it is read is held to the limit too. Never throws: running out of memory is a result. out is empty
// unless the result is Read.
WINPORT_API WholeFile ReadWholeFile(LPCSTR path, std::string& out, ULONGLONG limit);
// The same for a native path. Both leave errno as the failure left it (ENOENT for a missing file).
WINPORT_API WholeFile ReadWholeNativeFile(const char* native, std::string& out, ULONGLONG limit);

// For a reader that opens the file by its name and reads it piece by piece: Read when the path names a
// regular file of at most limit bytes, else NotAFile, TooLarge or NotOpened (nothing is read). A reader
// whose own open refuses what is no file (CFile, OpenFileStream) stays safe if the name changes after.
WINPORT_API WholeFile CheckFileToRead(LPCSTR path, ULONGLONG limit);

// The reason a refused file gives, to follow "<path> was not read: " or the like: "it could not be read",
// "it is not a file but a folder, a pipe or a device", "it is larger than <limit as 256 MiB, 16 KiB or 100
// bytes>, the most <what> reads", "it needs more memory than there is". Empty for Read.
WINPORT_API CString WholeFileRefusal(WholeFile result, ULONGLONG limit, LPCSTR what = "this program");

// For tests: while set, the memory ReadWholeFile asks for is refused as if it had run out.
WINPORT_API void FailWholeFileMemoryForTests(bool fail);

} // namespace winport
