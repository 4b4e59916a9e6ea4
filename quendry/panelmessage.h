// Messages of the panel queues: each queue slot carries one PANEL_MSG, a 4-byte head (code and payload
// length, little-endian) and its payload. The panel writes commands into "PanelTx_<job>"; the station
// answers and reports through "PanelRx_<job>".
#pragma once

#include "sharedmemoryqueue.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kPanelMsgHeadSize = 4;
inline constexpr int kPanelMsgPayloadMax = int(kQueueMessageMax) - kPanelMsgHeadSize; // 248 bytes
inline constexpr int kPanelCommandTake = 254; // bytes the station takes of one command

#pragma pack(push, 1)
struct PANEL_MSG {
    uint16_t code;                        // offset 0
    uint16_t length;                      // offset 2, payload bytes
    uint8_t payload[kPanelMsgPayloadMax]; // offset 4: a zero-terminated text, a byte or binary fields
};
#pragma pack(pop)
static_assert(sizeof(PANEL_MSG) == kQueueMessageMax);
static_assert(offsetof(PANEL_MSG, code) == 0 && offsetof(PANEL_MSG, length) == 2);
static_assert(offsetof(PANEL_MSG, payload) == kPanelMsgHeadSize);

// Commands, panel to station.
enum : uint16_t {
    PANEL_CMD_ATTACH = 1,
    PANEL_CMD_DETACH = 2,
    PANEL_CMD_START = 3,
    PANEL_CMD_STOP = 4,
    PANEL_CMD_PAUSE = 6,
    PANEL_CMD_RESUME = 7,
    PANEL_CMD_TOOL_OK = 8,
    PANEL_CMD_EXIT = 9,
    PANEL_CMD_LANGUAGE = 10,
    PANEL_CMD_SHOW = 11,
    PANEL_CMD_Z_ADJUST = 12,
    PANEL_CMD_PARAM = 13,
    PANEL_CMD_ROM_PARAM = 15,
    PANEL_CMD_FORCE_2D = 16,
    PANEL_CMD_SIMULATE_TIME = 17,
};

// Replies, station to panel.
enum : uint16_t {
    PANEL_REPLY_JOB_STATE = 20, // the job-state text with its terminator
    PANEL_REPLY_PROGRESS = 21,  // two 32-bit: progress figure, total figure
    PANEL_REPLY_JOB_ITEMS = 25, // four 32-bit: items done, total items, 0, 0
    PANEL_REPLY_ATTACH = 30,    // one byte: kAttachOpened or kAttachFailed
};
inline constexpr uint8_t kAttachOpened = 1;
inline constexpr uint8_t kAttachFailed = 0xFF;

// Bytes of the reply message 25 and 21 payloads.
struct PANEL_JOB_ITEMS {
    uint32_t done;  // offset 0, items done: total x percent / 100
    uint32_t total; // offset 4, items of the job
    uint32_t zero[2];
};
static_assert(sizeof(PANEL_JOB_ITEMS) == 16 && offsetof(PANEL_JOB_ITEMS, total) == 4);
inline constexpr int kJobItemsPayload = 24; // the message carries 24 payload bytes, the last 8 zero

// Builds a message of code with length payload bytes into msg; the bytes to push (head and payload).
// A payload longer than a slot takes is cut.
int BuildPanelMessage(PANEL_MSG& msg, uint16_t code, const void* payload, int length);
// Message 20 of a job-state text: the text (cut to what a slot takes) and its terminator.
int BuildJobStateMessage(PANEL_MSG& msg, const char* text);
// Items done of a job at percent, computed wide and held to the 32-bit field.
uint32_t JobItemsDone(uint32_t total, uint32_t percent);

// True when path (as the panel's Attach command gives it) names a ".jobinfo" file inside the jobs folder
// "<programFolder>Jobs\", its rest a job name the command line would accept ('/' counts as '\').
bool IsAttachPathAllowed(CString path, const CString& programFolder);
