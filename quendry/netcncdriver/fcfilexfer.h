// Data blocks and file transfers inside a session: the block header that leads every data block, the
// transfer record a session carries, the operations that start and stop a transfer, and the steps
// through which the session drives it. See fcfilexfer.cpp for the protocol.
#pragma once

#include "winport.h"

#include <cstddef>
#include <cstdio>

#pragma pack(push, 1)
// Leads the payload of a data packet that carries a data block.
struct FC_BLOCK_HEADER {
    DWORD type;      // block type, offset 0
    DWORD xid;       // XID of the controller concerned, offset 4
    DWORD parameter; // offset 8
    DWORD length;    // data bytes that follow, offset 12
};
#pragma pack(pop)
static_assert(sizeof(FC_BLOCK_HEADER) == 16);
static_assert(offsetof(FC_BLOCK_HEADER, type) == 0 && offsetof(FC_BLOCK_HEADER, xid) == 4);
static_assert(offsetof(FC_BLOCK_HEADER, parameter) == 8 && offsetof(FC_BLOCK_HEADER, length) == 12);

// File packets: data packets whose type carries a sub-type in its high byte (sub-type * 256 + 12).
inline constexpr WORD FC_PACKET_FILE_MASK = 0xFF00;
inline constexpr WORD FC_PACKET_FILE_OPEN = 0x010C;      // the open request text with its NUL
inline constexpr WORD FC_PACKET_FILE_OPEN_ACK = 0x020C;  // int32: >= 0 opened, < 0 refused
inline constexpr WORD FC_PACKET_FILE_DATA = 0x030C;      // up to 1024 bytes of file content
inline constexpr WORD FC_PACKET_FILE_CLOSE = 0x040C;     // "%d, FILE[%s]" with its NUL
inline constexpr WORD FC_PACKET_FILE_CLOSE_ACK = 0x050C; // int32 code

inline constexpr int FC_FILE_DEFERRED_MAX = 10;
inline constexpr int FC_FILE_NAME_SIZE = 128;
// The longest name the controller keeps for a file (the open request's save-as field): a drive's name
// counts with its "S:/" or "U:/", so a job name on drive S or U holds at most 124 characters.
inline constexpr int FC_SAVEAS_NAME_MAX = FC_FILE_NAME_SIZE - 1;
inline constexpr int FC_DRIVE_NAME_MAX = FC_SAVEAS_NAME_MAX - 3;
// The longest name a job sent to drive S or U may have: what the delete request names (its text holds the
// drive letter, "," and at most 62 characters, kCncBulkNameMax). A job stored under a longer name could be
// listed, but never deleted again.
inline constexpr int FC_JOB_NAME_MAX = 62;
inline constexpr DWORD FC_FILE_TIMEOUT_MS = 20000; // no file activity for this long ends a transfer
inline constexpr DWORD FC_FILE_DATA_MAX = 1024;    // file bytes in one FILE_DATA packet

// Operations and file states of the record.
enum : int {
    FC_FILE_OP_NONE = 0,
    FC_FILE_OP_GET = 1, // controller file into a local file
    FC_FILE_OP_PUT = 2, // local file to the controller
};
enum : int {
    FC_FILE_STATE_NONE = 0, // no transfer, or an open request being handled
    FC_FILE_STATE_OPENING = 1,
    FC_FILE_STATE_OPENED = 2,
    FC_FILE_STATE_TRANSFERRING = 3,
    FC_FILE_STATE_CLOSING = 5,
};

// Drives (the letter after "|" in an open call).
enum : int {
    FC_DRIVE_S = 0, // job store, "S:/name"
    FC_DRIVE_U = 1, // "U:/name"
    FC_DRIVE_F = 2, // flash: base and optional size
    FC_DRIVE_K = 3,
    FC_DRIVE_P = 4,
    FC_DRIVE_B = 5, // base only
};
inline constexpr char FC_DRIVE_LETTERS[] = "SUFKPB"; // indexed by drive code
inline constexpr DWORD FC_FLASH_BASE_CLOCK = 0xF000; // drive K at this base carries the local clock
inline constexpr DWORD FC_FLASH_BASE_NONE = 0xFFFFFFFF;

// Result codes of a transfer.
enum : int {
    FC_FILE_OPENED = 2, // the controller's side opened the file (in FILE_OPEN_ACK)
    FC_FILE_OK = 0,
    FC_FILE_ERROR_NO_SESSION = -5, // no session, a transfer in progress, or the session ended
    FC_FILE_ERROR_NOT_FOUND = -14,
    FC_ERROR_FILE_IN_PROGRESS = -17, // the controller's side is busy with another transfer
    FC_FILE_ERROR_OPEN = -18,
    FC_FILE_ERROR_EMPTY = -19,
    FC_FILE_ERROR_WRITE = -20,
    FC_FILE_ERROR_READ = -21, // reading the local file failed
    FC_FILE_ERROR_CANCELLED = -22,
    FC_FILE_ERROR_TIMEOUT = -23,       // no file activity for FC_FILE_TIMEOUT_MS
    FC_FILE_ERROR_DEFERRED_FULL = -24, // a control entry found the deferred list full
    FC_FILE_ERROR_NAME = -25,          // the controller's name does not fit its field (FCQ_FitsDriveName)
};

// Whether the open request carries `name` (the file's name on drive S or U) whole and as it is: at most
// FC_DRIVE_NAME_MAX characters, and no "[" or "]", which would end or open the request's fields; and whether
// the job stored under it can then be started and deleted: no "*" or "?" and not blanks alone, which the
// start and delete requests would read as a pattern of other jobs (CncNamesOneJob).
bool FCQ_FitsDriveName(const char* name);
// Whether a job sent to drive S or U may be stored under `name`: FCQ_FitsDriveName, and at most
// FC_JOB_NAME_MAX characters, so that a delete can name it after. A file read back from the drive keeps
// FCQ_FitsDriveName alone (a job stored under a longer name before is read back as it is).
bool FCQ_FitsJobName(const char* name);

// Notification codes (wParam of the notify message).
enum : WPARAM {
    FC_NOTIFY_FILE_OPENING = 7, // the peer opened a file on this side
    FC_NOTIFY_FILE_OPENED = 8,
    FC_NOTIFY_FILE_OPEN_FAILED = 9,
    FC_NOTIFY_FILE_TIMEOUT = 10,
    FC_NOTIFY_FILE_CLOSED = 12,
    FC_NOTIFY_FILE_FAILED = 13,
};

// The file transfer of a session; all zero means no transfer (no file name).
namespace winport {
class FileReplacement;
}

struct FC_FILE_XFER {
    int operation;      // 1 GET, 2 PUT, 0 none
    int state;          // 0 none, 1 open requested, 2 opened, 3 transferring, 5 closing
    int result;         // result code of the transfer
    DWORD size;         // bytes of the local file (PUT)
    DWORD bytesSent;    // file bytes queued for sending
    DWORD bytesWritten; // bytes written to the local file (GET)
    DWORD activityTick; // last file activity; 0 = none
    DWORD pumpedBytes;  // file bytes queued since FCQ_Poll last returned them
    DWORD endRead;      // 1 once a read of the local file came up short
    DWORD flashBase;
    DWORD flashSize;
    FILE* localFile;   // null when closed
    char* localBuffer; // stdio buffer of localFile when this side gave it one; freed as it closes
    // A file fetched here (GET this side asked for) is written to a copy beside the local file, which
    // takes the file's place only once the controller closed the transfer without an error; any other end
    // removes it and leaves the file that was there. Null for other transfers.
    winport::FileReplacement* localCopy;
    int drive;
    DWORD deferredCount;
    DWORD deferred[FC_FILE_DEFERRED_MAX]; // oldest first; sub-type in the top byte, signed 16-bit code below
    char fileName[FC_FILE_NAME_SIZE];     // local path, "\" as separator
    char saveAsName[FC_FILE_NAME_SIZE];   // name on the controller
    int peerOpened;                       // 1: the peer asked for this transfer (controller's side)
    int closeStepDone;                    // 1 once the answering side's close step has run
    int failurePosted;                    // 1 once "File Failed" was posted for this transfer
    WORD openSeq;                         // sequence number of the peer's FILE_OPEN (controller's side)
};

struct FC_SESSION;

// Starts a transfer. text: a local path, optionally followed by "|", a drive letter, ":" and a remote
// name (drives S and U) or "base[:size]" in hexadecimal (F, K, P; B takes the base alone). Returns 2
// when the open request waits to be sent, else a negative result code (nothing is left behind); a remote
// name the request cannot carry whole and unchanged (FCQ_FitsDriveName) gives FC_FILE_ERROR_NAME.
int FCQ_UL_OpenFile(FC_SESSION* session, int operation, const char* text);
// Cancels the current transfer: the peer is told (FILE_CLOSE with -22 and three ERR -22 reports), unless
// the open request had not gone out yet.
void FCQ_UL_CancelFile(FC_SESSION* session);
// Closes the local file and clears the record without telling the peer.
void FCQ_UL_AbortFile(FC_SESSION* session);
// True while the file pump has a packet to queue (a deferred control packet, or file data to read) and
// the send ring has room for it: the network thread then turns again without waiting. Otherwise the
// transfer waits on the peer, whose answers wake the thread.
bool FCQ_UL_IsTransferBusy(FC_SESSION* session);
// Copies the transfer's state, result and byte count to the session's lock-free view (state lock held).
void FCQ_PublishFileView(FC_SESSION* session);
int FCQ_UL_GetFileState(FC_SESSION* session);      // -1 without a transfer
int FCQ_UL_GetFileResult(FC_SESSION* session);     // last file result; -1 without a session
long FCQ_UL_GetFileBytesSent(FC_SESSION* session); // -1 without a transfer

// The controller's side: the steps that open and close the file of a transfer the peer asked for.
// Without them the open succeeds and nothing is stored.
struct FC_FILE_REQUEST {
    int operation; // as asked by the peer: GET reads the file, PUT writes it
    int drive;
    DWORD size;
    DWORD flashBase; // FC_FLASH_BASE_NONE when not given
    DWORD flashSize;
    const char* fileName;   // the peer's own name of its file
    const char* saveAsName; // the name on this side, as received: never trusted as a path
    // A step that gives the file a stdio buffer of its own (made with new[]) stores it here: the session
    // frees it once it has closed the file.
    char** buffer;
};
// Returns the file to read (GET) or write (PUT), positioned where the transfer starts, or null to refuse.
typedef FILE* (*FCQ_FILE_OPEN_STEP)(void* context, const FC_FILE_REQUEST& request);
// The peer closed the transfer with code (>= 0: complete). Returns the code for FILE_CLOSE_ACK. Also run
// with a negative code when the transfer ends any other way. The file is closed by the session after.
typedef int (*FCQ_FILE_CLOSE_STEP)(void* context, FILE* file, int code, DWORD bytesWritten);
void FCQ_SetFileSteps(FC_SESSION* session, FCQ_FILE_OPEN_STEP open, FCQ_FILE_CLOSE_STEP close, void* context);

// Steps the session runs for the transfer. With no file name set each of them does nothing.
bool FCQ_FileIsOpen(const FC_SESSION* session);  // a file name is set and the local file is open
void FCQ_FileTouch(FC_SESSION* session);         // activity tick = now while a transfer exists
void FCQ_FileDrop(FC_SESSION* session);          // the session ended: fails a live transfer and clears it
void FCQ_FileOnLastAcked(FC_SESSION* session);   // the packet marked last was acknowledged
// The peer reported a cancelled transfer (ERR -22, its text in report): the transfer ends, unless the
// report names a position of the peer before the open of the transfer this side answers.
void FCQ_FileOnCancelError(FC_SESSION* session, const BYTE* report = nullptr, WORD length = 0);
DWORD FCQ_PumpFile(FC_SESSION* session);         // queues file packets; returns the file bytes queued
void FCQ_OnFilePacket(FC_SESSION* session, BYTE* packet); // an accepted, in-order file sub-type packet
