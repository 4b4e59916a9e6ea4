// Message queues, one per thread, made when a thread first needs one.
//
// SendMessage to a window of the calling thread runs its window procedure at once; to a window of another
// thread it queues the call for that thread and waits until that thread's pump has run it, meanwhile
// running calls that other threads send to the waiting thread (so two threads sending to each other do
// not dead-lock). PostMessage and PostThreadMessage queue a message for the owning thread from any thread.
//
// A pump (GetMessage, PeekMessage) takes, in this order: calls sent from other threads (run inside the
// pump, never returned), posted messages, WM_QUIT once PostQuitMessage was called and no posted message
// is left, WM_PAINT for a visible window that needs painting, and WM_TIMER for the timer that has been due
// longest. A due timer yields one WM_TIMER and is then due again one period after it was taken, so ticks
// that a busy thread missed are not queued up. Timers run on the layer's tick clock: with the fake clock a
// test moves time (winport::PumpFor) and sees exactly the ticks that fall into that span.
#pragma once

#include "winport/winmsg.h"

WINPORT_API LRESULT SendMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API BOOL SendNotifyMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API BOOL PostMessage(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API BOOL PostThreadMessage(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
WINPORT_API void PostQuitMessage(int nExitCode);
WINPORT_API BOOL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
WINPORT_API BOOL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
WINPORT_API BOOL WaitMessage();
WINPORT_API BOOL TranslateMessage(const MSG* lpMsg);
WINPORT_API LRESULT DispatchMessage(const MSG* lpMsg);
WINPORT_API BOOL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
WINPORT_API BOOL InSendMessage();
WINPORT_API LONG GetMessageTime();
WINPORT_API DWORD GetMessagePos();
WINPORT_API DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
#define USER_TIMER_MINIMUM 0x0000000A
WINPORT_API UINT_PTR SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
WINPORT_API BOOL KillTimer(HWND hWnd, UINT_PTR uIDEvent);

// One turn of the class library's pump: get a message, let the windows pre-translate it, dispatch it.
// FALSE when WM_QUIT was taken.
WINPORT_API BOOL AfxPumpMessage();
// Offers a message to CWnd::PreTranslateMessage of its window and each parent up to the top-level window;
// TRUE when one of them handled it.
WINPORT_API BOOL AfxPreTranslateMessage(MSG* pMsg);

namespace winport {

// Runs everything the calling thread has to do now: sent calls, posted messages, paints and due timers,
// until nothing is left or WM_QUIT is taken (which is then left in place for the caller's loop).
// Returns the number of messages dispatched.
WINPORT_API int PumpUntilIdle();
// Pumps for ms milliseconds of the tick clock. With the fake clock it moves the clock from timer to timer
// up to the end of the span, so every tick in the span is delivered; with the real clock it waits.
// Returns the number of messages dispatched; stops early when WM_QUIT is taken.
WINPORT_API int PumpFor(DWORD ms);
// True when the calling thread's queue holds WM_QUIT (taken by a pump helper and left for the caller).
WINPORT_API bool QuitPending(int* exitCode = nullptr);

} // namespace winport
