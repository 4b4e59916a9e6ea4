// The source manager of this system: DSM_Entry answers the requests of the TWAIN 1.x protocol and scans
// through SANE. Its sources are the SANE devices; the default source is the one last chosen in its
// selection dialog (kept in the application profile). Enabling a source scans one picture and posts
// TWAINDSM_EVENT_NAME's message to the parent window; MSG_PROCESSEVENT turns that message into
// MSG_XFERREADY (wParam 1) or, when the scan gave no picture, MSG_CLOSEDSREQ (wParam 2). The native
// transfer hands the picture as a packed device-independent bitmap in moveable global memory, 1 bit
// (black and white), 8 bits (grey) or 24 bits (colour) per pixel.
#pragma once

#include "twain.h"

#define TWAINDSM_API __attribute__((visibility("default")))

extern "C" TWAINDSM_API TW_UINT16 DSM_Entry(pTW_IDENTITY pOrigin, pTW_IDENTITY pDest, TW_UINT32 DG,
                                            TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);

// The registered window message name of the manager's events.
#define TWAINDSM_EVENT_NAME "TwainDsmSourceEvent"
// The selection dialog and its list of sources, for the scripted user.
#define IDD_TWAINDSM_SELECT 0x7F10
#define IDC_TWAINDSM_SOURCES 1100
// Where the default source is kept in the application profile.
#define TWAINDSM_PROFILE_SECTION "Scanner"
#define TWAINDSM_PROFILE_DEFAULT "DefaultSource"
