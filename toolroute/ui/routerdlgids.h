// Templates, controls and records of the router path dialogs and of the path template list.
#pragma once

#define IDD_DLG_MACHINECUT 20036
#define IDD_DLG_MACHINESWEEP 20038
#define IDD_DLG_MACHINE25CUT 20040
// The router drills use the laser drills' templates (the same controls) but records of their own in the
// dialog-parameter file.
#define IDD_DLG_MACHINEPOINTDRILL 20016
#define IDD_DLG_MACHINELINEDRILL 20015
#define IDD_DLG_MACHINEREGIONDRILL 20014
#define ID_REC_MACHINEPOINTDRILL 30016
#define ID_REC_MACHINELINEDRILL 30015
#define ID_REC_MACHINEREGIONDRILL 30014

// The advance speed of the 2.5D and router cut dialogs (the sweep and the drills use the laser ids).
#define IDC_PATHDLG_ADVSPEED 20149
#define IDC_PATHDLG_ADVSPEEDSPIN 20150

// The path template list.
#define IDD_DLG_PATHTMPLLIST 20060
#define IDC_TMPL_LIST 20196
#define IDC_TMPL_SAVENEW 20017
#define IDC_TMPL_OVERWRITE 20059
#define IDC_TMPL_DELETE 20199
