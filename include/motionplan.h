// The machine-tool motion library: its pulse-period table and the frame of machine-tool controller data
// files. The station loads it by name for its job conversion.
#pragma once

#include "winport.h"

#include "ctrldatafile.h"
#include "devicepara.h"
#include "jobinfo.h"
#include "movestruct.h"
#include "netdevicepara.h"

#define MOTIONPLAN_API __attribute__((visibility("default")))

// The machine-tool table: as the laser library's function of the same name and signature, except that it
// puts the new entries in front of what the arrays hold (callers pass empty ones), leaves the record
// unchanged, decelerates down to the start pulse rate with the level-0 acceleration as its final one and
// keeps every entry. Returns the number of entries in the arrays; with a record that cannot build a ramp
// the arrays are unchanged.
MOTIONPLAN_API int CreatePulseSepTable(CDWordArray& periods, CWordArray& counts, tagSPEEDPARA& speed,
                                       int clock, double dpp);
