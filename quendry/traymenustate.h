// The station's process-wide state values. The tray dialog writes them; the pages read them.
//
// The five state words of the controller link are 32-bit and written only by interlocked exchange, since
// the pages read them without a lock. The job start state, the converted-job flag and its path are
// touched on the user interface thread only.
#pragma once

#include "winport.h"

#include <cstdint>

// 0 Chinese, 1 English (any other value counts as Chinese). Set before the pages are built.
extern int16_t g_Language;
// 1 when the command line holds no "|" (the stand-alone form), 0 in the panel form.
extern int32_t g_StandAlone;
// 1 when the panel form's last field began with "*": the job's connect text is kept as it is.
extern int16_t g_KeepJobCommString;

// The controller link, written by the tray dialog by interlocked exchange.
extern volatile LONG g_ConnectedXID;  // XID of the connected controller, 0 when none
extern volatile LONG g_JobRunning;    // a job started from the remote-jobs page runs
extern volatile LONG g_MachineOnline; // online bit of the last status report
extern volatile LONG g_AxesMoving;    // 1 when the motion bits of the last status report were not all 0
extern volatile LONG g_SpindleState;  // spindle bits of the last status report

// -1 waiting for the controller's settings, 1 settings received (the next status report decides the
// start of the conversion), 2 decided.
extern int32_t g_JobStartState;
// Set when a conversion has finished; the remote-jobs page takes and clears both.
extern int32_t g_ConvertedJobReady;
extern CString g_ConvertedJobPath;

// Sets the five link state words to 0.
void ClearLinkStateWords();

// The folder of the program file with a trailing backslash; every station path is built from it. Set by
// the application object before the tray dialog exists.
extern CString g_ProgramFolder;

// Code the tray dialog posts to every page when a start text or settings record ended, answered or not
// (the connector's GetCommandOutcome says how); a page that sent one tells an unanswered one.
inline constexpr UINT kParamCommandEnded = 215;
