// The station window registry: the main station dialog at index 0 and its pages at 1 upwards, so that any
// thread (the user interface, the conversion, the network threads) can hand them log lines and parameter
// updates by posted messages. A sender never waits for a window: PostMessage only queues, and the
// registry's lock is never held while a window handles a message.
//
// Ownership of posted texts: the text of UM_CNC_LOG_TEXT, and of UM_CNC_UPDATE_PARAM when its lParam is
// not 0, is a heap block made by AllocPostedText that belongs to the receiving window, which must free it
// with FreePostedText (or take it with TakePostedText) whatever it does with it. A text that could not be
// posted is freed by the sender.
#pragma once

#include "winport.h"

#include <atomic>
#include <cstddef>

// wParam 0, lParam a heap text "<day> <hh:mm:ss> <text>".
inline constexpr UINT UM_CNC_LOG_TEXT = WM_APP + 300;
// wParam the update code (16 bits), lParam a value, a heap text or 0.
inline constexpr UINT UM_CNC_UPDATE_PARAM = WM_APP + 306;
static_assert(UM_CNC_LOG_TEXT == 0x812C && UM_CNC_UPDATE_PARAM == 0x8132);

inline constexpr int kStationWindowSlots = 10;

// The highest index in use: indexes 0 to PageWindowCount (inclusive, at most kStationWindowSlots - 1)
// are the valid range of registration, log-line search and broadcasts. Set by the main dialog on the user
// interface thread as it adds pages; read by every sender.
extern std::atomic<int> PageWindowCount;

// Empties all slots.
void ClearStationWindows();
// Stores window at index when the index lies in the valid range; otherwise changes nothing.
void RegisterStationWindow(int index, CWnd* window);

// Posts "<%d %H:%M:%S> <text>" (local time) as UM_CNC_LOG_TEXT to window when it is registered at a valid
// index; otherwise nothing is posted.
void PostLogText(CWnd* window, const CString& text);
// Posts a log line to the window at index 0. Any other index drops the line: log lines go to the main
// dialog only.
void PostLogTextTo(int index, const CString& text);
// Posts UM_CNC_UPDATE_PARAM (code, a heap copy of text, or 0 when text is empty) to the window at index
// (0 to kStationWindowSlots - 1).
void PostParamUpdate(int index, UINT code, const CString& text);
// Posts UM_CNC_UPDATE_PARAM (code, value) to every registered window in the valid range but the one at
// exceptIndex (an index outside the range excepts none).
void BroadcastParamUpdate(int exceptIndex, UINT code, LPARAM value);
// The same, skipping the slots that hold exceptWindow.
void BroadcastParamUpdateExcept(CWnd* exceptWindow, UINT code, LPARAM value);

// The heap blocks that travel with posted messages. AllocPostedText gives null when memory is short.
char* AllocPostedText(size_t bytes);
void FreePostedText(LPARAM text);
// The text of a posted block as a string (empty for lParam 0); the block is freed.
CString TakePostedText(LPARAM text);
