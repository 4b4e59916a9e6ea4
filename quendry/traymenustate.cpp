/*
 * Holds the station's shared values, starting in English with no controller, and zeroes the five
 * link words one by one, so a reader on another thread can catch them half cleared.
 */
#include "traymenustate.h"

int16_t g_Language = 1;
int32_t g_StandAlone = 0;
int16_t g_KeepJobCommString = 0;

volatile LONG g_ConnectedXID = 0;
volatile LONG g_JobRunning = 0;
volatile LONG g_MachineOnline = 0;
volatile LONG g_AxesMoving = 0;
volatile LONG g_SpindleState = 0;

int32_t g_JobStartState = -1;
int32_t g_ConvertedJobReady = 0;
CString g_ConvertedJobPath;
CString g_ProgramFolder;

void ClearLinkStateWords() {
    InterlockedExchange(&g_ConnectedXID, 0);
    InterlockedExchange(&g_JobRunning, 0);
    InterlockedExchange(&g_MachineOnline, 0);
    InterlockedExchange(&g_AxesMoving, 0);
    InterlockedExchange(&g_SpindleState, 0);
}
