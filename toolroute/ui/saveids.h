// The string of the message that settings could not be saved (savereport.h).
#pragma once

#define IDS_SAVE_FAILED 51099
