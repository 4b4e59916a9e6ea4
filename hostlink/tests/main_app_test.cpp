// The application object of the test program: the host profile the pages keep their speeds in.
#include "winport.h"

CWinApp g_hostlinkTestApp("hostlinktest");
