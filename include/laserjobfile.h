// Laser jobs as controller data files: the writing helpers that every laser path shares, the mode and
// layer trailer of a job, and the direct output of a simple polyline job to a USB controller.
//
// A job file is the header and speed tables of the start writer, the paths' 16-byte records, the end
// record, then the trailer: 16 mode entries of 24 bytes (the first bytes of each of the document's laser
// modes) and 16 layer entries of three 16-bit words {layer number, block, index}, where block and index
// locate the layer's last record in blocks of 1024 (USB) or 512 (network) records.
#pragma once

#include "3ddpoint.h"
#include "dpoint.h"
#include "movestruct.h"
#include "toolroute_api.h"
#include "winport.h"

class CUSBDevCnnt;

// Header fields of a laser job, byte offsets in the 512-byte header.
inline constexpr int LASER_HDR_START_MARK = 390; // uint16: 1 once a start position is set (direct jobs)
inline constexpr int LASER_HDR_START_X = 392;    // int32: start x, pulses
inline constexpr int LASER_HDR_START_Y = 396;    // int32: start y, pulses
inline constexpr int LASER_HDR_START_Z = 400;    // int32: start z, pulses (machine jobs)
inline constexpr int LASER_HDR_DEPTH = 354;     // uint16: the job's depth in third-axis pulses (machine jobs)
inline constexpr int LASER_HDR_MODE_BITS = 426; // uint16: the mode group indices used, one bit each
inline constexpr int LASER_HDR_MODE_ZERO = 428; // 4 zero bytes
inline constexpr int LASER_HDR_RECORDS = 464;   // uint32: 16-byte records after the head
inline constexpr int LASER_HDR_RUN_TIME = 468;  // uint32: the simulated running time, s
inline constexpr int LASER_HDR_SPARE = 472;     // uint32: zero
inline constexpr int LASER_HDR_CUT_DIST = 476;  // int32: work distance of the paths that do not sweep, mm
inline constexpr int LASER_HDR_SWEEP_DIST = 480; // int32: work distance of the sweep paths, mm

// The trailer.
inline constexpr int LASER_TRAILER_ENTRIES = 16;
inline constexpr int LASER_TRAILER_MODE_BYTES = 24;
inline constexpr int LASER_TRAILER_LAYER_AT = LASER_TRAILER_ENTRIES * LASER_TRAILER_MODE_BYTES; // 384
inline constexpr int LASER_TRAILER_BYTES = LASER_TRAILER_LAYER_AT + LASER_TRAILER_ENTRIES * 6;  // 480
inline constexpr int LASER_TRAILER_NET_AT = 512; // network files: in the block the header writer reserved
inline constexpr int LASER_TRAILER_ALIGN = 512;  // USB files: behind zero bytes up to a multiple of this
inline constexpr int LASER_LAYER_BLOCK_USB = 1024;
inline constexpr int LASER_LAYER_BLOCK_NET = 512;
// A layer entry's block is a 16-bit word: a layer can end no later than record 65 536 x 1024 (USB,
// 67 108 864 records) or 65 536 x 512 (network, 33 554 432), counted from the first record after the head.
inline constexpr uint32_t LASER_LAYER_TABLE_BLOCKS = 65536;
// The records from the head up to and including a layer's last one that the layer table can state with
// `blocks` blocks of the file's kind; the job writer refuses a job whose layer ends later (nothing is kept).
inline constexpr uint64_t LaserLayerTableReach(int network, uint32_t blocks = LASER_LAYER_TABLE_BLOCKS) {
    return (uint64_t)blocks * (uint64_t)(network ? LASER_LAYER_BLOCK_NET : LASER_LAYER_BLOCK_USB);
}
// The blocks the job writer takes the layer table to hold: LASER_LAYER_TABLE_BLOCKS, or fewer where a test
// lowers it so that a small job reaches the table's end (0 sets it back).
TOOLROUTE_API void SetLaserLayerTableBlocks(uint32_t blocks);

// The speeds a job writes in tenths of a mm/s into a 16-bit word (the cut and drill paths' head record,
// the job header's largest cut and sweep speeds) and the length word of the cut and drill head records
// (tenths of a mm) hold 0 to 6553.5. A laser job with a path whose stored value lies outside is refused
// before anything is written, naming the path, the field and the range; the laser pages hold the same.
inline constexpr double LASER_SPEED_WORD_MOST = 6553.5;  // mm/s
inline constexpr double LASER_LENGTH_WORD_MOST = 6553.5; // mm
// The network rotary cut's head record holds its gap in hundredths of a mm in 16 bits.
inline constexpr double LASER_ROTARY_GAP_WORD_MOST = 655.35; // mm

// Records written with one file write at most: the most that a file gathers into one system call (1 MiB).
inline constexpr INT_PTR MOVE_LINE_WRITE_CHUNK = CFile::kWriteBuffer / sizeof(tagNEWMOVELINE);

// Writes the records at the file's position in writes of at most MOVE_LINE_WRITE_CHUNK records; returns
// the bytes handed to the file (16 a record). A failed write throws a CFileException*, from this call or,
// for bytes the file still holds, from its next flush, seek, read or close.
TOOLROUTE_API ULONG WriteRealMoveLine(CFile& file, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines);
// XORs every record into the 16-byte check and raises maxSpeedIndex to the largest speed-table index
// (checkfold.h: at memory speed).
TOOLROUTE_API void GetVerifyData(char* check, CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines,
                                 int& maxSpeedIndex);
// WriteRealMoveLine and GetVerifyData together: the same bytes, check and maxSpeedIndex as the two calls.
// Records from kFoldAlongsideBytes (checkfold.h) on are folded on a thread of their own while they are
// written, so that the check costs the job no time of its own; shorter ones are folded first.
TOOLROUTE_API ULONG WriteFoldedMoveLines(CFile& file, char* check,
                                         CArray<tagNEWMOVELINE, tagNEWMOVELINE&>& lines, int& maxSpeedIndex);

// Direct output to a USB controller: the polylines (counts gives the points of each, one after the other
// in points) are written into a temporary job file, copied onto the controller's disk as "test1.dat" and
// started; the call returns 1 once the controller reports the job finished. Messages of the calling
// thread are dispatched while it waits. It returns 0 without a connection, when the controller does not
// deliver its parameters or does not take the file within their bounds, when the link or the device is
// lost, and when the temporary file cannot be made. The temporary file is removed in every case.
inline constexpr DWORD DIRECT_PARA_WAIT_MS = 5000;      // for the controller's parameters
inline constexpr DWORD DIRECT_TRANSFER_WAIT_MS = 10000; // for the controller to take the file
inline constexpr DWORD DIRECT_POLL_MS = 100;
TOOLROUTE_API long LaserDrctOutPath(CUSBDevCnnt* cnnt, HWND window, CArray<CDPoint, CDPoint>& points,
                                    CWordArray& counts, float speedLimit, float power);
// The machine-tool form has no job format to send yet: it sends nothing and returns 0.
TOOLROUTE_API long MachineDrctOutPath(CUSBDevCnnt* cnnt, HWND window, CArray<C3DDPoint, C3DDPoint&>& points,
                                      CWordArray& counts, CArray<double, double>& speeds);
