// Data blocks and file transfers inside a session: the block header that leads every data block, the
// transfer record a session carries, and the steps through which the session drives a transfer.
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

inline constexpr WORD FC_PACKET_FILE_MASK = 0xFF00; // sub-type byte of a data packet's type
inline constexpr WORD FC_PACKET_FILE_DATA = 0x030C;

inline constexpr int FC_FILE_DEFERRED_MAX = 10;
inline constexpr int FC_FILE_NAME_SIZE = 128;

// The file transfer of a session; all zero means no transfer (no file name).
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
    FILE* localFile; // null when closed
    int drive;
    DWORD deferredCount;
    DWORD deferred[FC_FILE_DEFERRED_MAX]; // sub-type in the top byte, signed 16-bit code in the low 16 bits
    char fileName[FC_FILE_NAME_SIZE];     // local path, "\" as separator
    char saveAsName[FC_FILE_NAME_SIZE];   // name on the controller
};

struct FC_SESSION;

// Steps the session runs for the transfer. With no file name set each of them does nothing.
bool FCQ_FileIsOpen(const FC_SESSION* session);  // a file name is set and the local file is open
void FCQ_FileTouch(FC_SESSION* session);         // activity tick = now while the file is open
void FCQ_FileDrop(FC_SESSION* session);          // closes the local file and clears the record
void FCQ_FileOnLastAcked(FC_SESSION* session);   // the packet marked last was acknowledged
void FCQ_FileOnCancelError(FC_SESSION* session); // the peer reported a cancelled transfer (ERR -22)
DWORD FCQ_PumpFile(FC_SESSION* session);         // queues file packets; returns the file bytes queued
void FCQ_OnFilePacket(FC_SESSION* session, BYTE* packet); // an accepted, in-order file sub-type packet
