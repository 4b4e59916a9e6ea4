// The command values the device panel puts into a tagCMDPARA record (cmdpara.h), and the directions of
// its move buttons and keys. Bytes a command does not name carry nothing.
//
//   bCmd  bSubCmd          other fields                                        meaning
//   1     31               bAxis = the byte after the Z-axis word, lX = word   write the Z-axis configuration
//   2     parameter id     -                                                   query one device parameter
//   3     1                axis, direction, lX = pulses                        move by a distance
//   3     2                axis, direction, lX = round(speed x 100)            move continuously
//   3     3                - (slot machine: bAxis = 1)                         go home
//   3     6                bAxis = axis, lX = pulses                           test rotation
//   3     10               lX, lY, lZ = pulses for X, Y, Z                     shift the origin
//   5     14               -                                                   device update over USB
//   6     -                -                                                   stop the continuous move
//   7     1, 8 or 9        bAxis = 0 on sending                                set the XY origin (plain,
//   Shift, Ctrl) 7     2                -                                                   set the Z origin
//   7     3                -                                                   set the origin here
//   7     4                bAxis = slot index, nStyle = choice                 store the origin in a slot
//   7     5                bAxis = slot index                                  recall an origin from a slot
//   17    -                bAxis tool (0 slot, 1 press, 2 cut), nStyle 0 on / 1 off, lX = 10   slot tool
#pragma once

#include "cmdpara.h"

enum : uint8_t {
    CMD_WRITE_PARA = 1,
    CMD_QUERY_PARA = 2,
    CMD_MOVE = 3,
    CMD_UPDATE = 5,
    CMD_STOP = 6,
    CMD_ORIGIN = 7,
    CMD_SLOT_TOOL = 17,
};

enum : uint8_t {
    SUB_ZAXIS_WORD = 31, // with CMD_WRITE_PARA
    SUB_MOVE_DIST = 1,   // with CMD_MOVE
    SUB_MOVE_CONTINUOUS = 2,
    SUB_MOVE_HOME = 3,
    SUB_MOVE_TEST = 6,
    SUB_MOVE_SHIFT_ORG = 10,
    SUB_UPDATE_USB = 14, // with CMD_UPDATE
    SUB_ORG_XY = 1,      // with CMD_ORIGIN
    SUB_ORG_Z = 2,
    SUB_ORG_HERE = 3,
    SUB_ORG_STORE = 4,
    SUB_ORG_RECALL = 5,
    SUB_ORG_XY_SHIFT = 8,
    SUB_ORG_XY_CTRL = 9,
};

// Slot machine tools and their states.
enum : uint8_t { SLOT_TOOL_SLOT = 0, SLOT_TOOL_PRESS = 1, SLOT_TOOL_CUT = 2 };
enum : uint8_t { SLOT_TOOL_ON = 0, SLOT_TOOL_OFF = 1 };
inline constexpr int32_t SLOT_TOOL_VALUE = 10;

inline tagCMDPARA MakeCmd(uint8_t cmd, uint8_t sub = 0, uint8_t axis = 0, uint8_t style = 0, int32_t x = 0,
                          int32_t y = 0, int32_t z = 0) {
    return tagCMDPARA{cmd, sub, axis, style, x, y, z};
}
