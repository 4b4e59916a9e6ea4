// The frame of a controller data file: a 512-byte header of 16-bit little-endian words, the pulse-period
// and repeat-count tables behind it, a body of 16-byte records and one 16-byte end record.
//
// Word n lies at byte 2n; a 32-bit value at words n, n+1 has its low half in word n.
#pragma once

#include <cstdint>

// File kinds, word 0. Readers take 768 or more as the network layout.
constexpr uint16_t CTRL_FILE_MACHINE = 101;
constexpr uint16_t CTRL_FILE_USB = 357;
constexpr uint16_t CTRL_FILE_NET = 768;

constexpr int CTRL_HEADER_SIZE = 512;
constexpr int CTRL_HEADER_WORDS = CTRL_HEADER_SIZE / 2;
constexpr int CTRL_RECORD_SIZE = 16;
constexpr uint16_t CTRL_END_MARK = 0xFFFF; // first word of the end record

// The tag of words 1 to 8, one character a word.
constexpr char CTRL_FILE_TAG[] = "QAWN0815";
constexpr int CTRL_FILE_TAG_LEN = 8;

// Table blocks: USB and machine-tool files hold up to 2048 16-bit entries per table, network files 1024.
constexpr int CTRL_USB_TABLE_ENTRIES = 2048;
constexpr int CTRL_NET_TABLE_ENTRIES = 1024;
constexpr int CTRL_USB_TABLE_BYTES = CTRL_USB_TABLE_ENTRIES * 2;
constexpr int CTRL_NET_TABLE_BYTES = CTRL_NET_TABLE_ENTRIES * 2;

// Bytes before the first body record.
constexpr int CTRL_USB_LASER_START = 16896; // header, 4 tables of 4096 bytes
constexpr int CTRL_NET_LASER_START = 9216;  // header, 512 reserved bytes, 4 tables of 2048 bytes
constexpr int CTRL_MACHINE_START = 8704;    // header, 2 tables of 4096 bytes
constexpr int CTRL_USB_SLOT_START = 8704;   // header, 2 tables of 4096 bytes
constexpr int CTRL_NET_SLOT_START = 5120;   // header, 512 reserved bytes, 2 tables of 2048 bytes

// Header words.
enum CtrlHeaderWord {
    CTRL_W_KIND = 0,
    CTRL_W_TAG = 1,           // 1-8
    CTRL_W_RECT = 73,         // 73-76: work rectangle left, right, top, bottom, whole mm
    CTRL_W_VALUE1 = 77,       // first caller value x 100 + 50
    CTRL_W_VALUE2 = 78,       // second caller value x 100 + 50
    CTRL_W_TABLE_COUNT = 79,  // entries of the first period table in the file
    CTRL_W_JUMP_INDEX = 80,   // table index of the jump speed
    CTRL_W_WORK_INDEX = 81,   // table index of the work speed; the end writers overwrite it
    CTRL_W_AXIS2_PULSES = 88, // 88-89: int32, the axis-2 distance in pulses
    CTRL_W_NAME = 90,         // name text from byte 180, zero-terminated, ending before word 158
    CTRL_W_END_FLAG = 158,    // 6 once the end writer has run
    CTRL_W_CHECK = 159,       // 159-166: the 16-byte check
    CTRL_W_END_VALUE2 = 171,
    CTRL_W_END_VALUE3 = 172,
    CTRL_W_END_VALUE4 = 173,
    CTRL_W_END_RECT = 179, // 179-182: the end writer's work rectangle
    CTRL_W_END_LAST = 194,
};

// The work rectangle's words (CTRL_W_RECT, CTRL_W_END_RECT) hold signed whole millimetres.
constexpr int CTRL_RECT_EDGE_LEAST = -32768;
constexpr int CTRL_RECT_EDGE_MOST = 32767;

// The name field: bytes 180 to 315, so at most 135 characters and the terminating zero.
constexpr int CTRL_NAME_OFFSET = 2 * CTRL_W_NAME;
constexpr int CTRL_NAME_MAX = 2 * CTRL_W_END_FLAG - CTRL_NAME_OFFSET - 1;
static_assert(CTRL_NAME_MAX == 135);

constexpr uint16_t CTRL_END_FLAG_VALUE = 6;

// Clocks of the pulse periods: USB and machine-tool tables count 16 MHz ticks, network tables microseconds.
constexpr int CTRL_USB_CLOCK = 16000000;
constexpr int CTRL_NET_CLOCK = 1000000;
