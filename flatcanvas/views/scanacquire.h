// Scanner acquisition through the source manager: module-wide state for one application identity, one
// parent window and one data source. The frames register the identity when their window is made, let the
// user pick a source and start scans; the host's message loop hands every message to ProcessDCMessage
// while a source is enabled, and each picture reaches the window as WM_SCANIMAGEREADY.
#pragma once

#include "flatcanvas_api.h"
#include "twain.h"

// wParam: the picture as a packed device-independent bitmap in moveable global memory, which the receiver
// owns, or 0 when the transfer gave none; lParam 0.
#define WM_SCANIMAGEREADY 0x52C

// Gives a window message to the open source; TRUE when the source took it.
FLATCANVAS_API BOOL ProcessDCMessage(MSG* pMsg, HWND hWnd);
// The manager-open flag.
FLATCANVAS_API BOOL DCIsDSMOpen();

FLATCANVAS_API void DCSetAppIdentity(const TW_IDENTITY* identity, HWND hWnd);
FLATCANVAS_API int DCOpenDSM();
FLATCANVAS_API int DCCloseDSM();
FLATCANVAS_API int DCOpenDS();
FLATCANVAS_API void DCCloseDS();
FLATCANVAS_API int DCEnableDS();
FLATCANVAS_API void DCDisableDS();
FLATCANVAS_API int DCIsDSOpen();
// The enabled flag: set from enabling until the source is closed (the frames allow selecting a source
// only while it is clear).
FLATCANVAS_API int DCIsDSEnabled();
FLATCANVAS_API void DCSetDSEnabled(int enabled);
FLATCANVAS_API TW_UINT16 DCSelectDS();
FLATCANVAS_API void DCCloseAll();
// Opens the manager and the source in use (the default one when none is open) and enables it.
FLATCANVAS_API void DCAcquire();
FLATCANVAS_API void DCTransferImage(HWND hWnd);
FLATCANVAS_API void DCNativeTransfer(HWND hWnd);
