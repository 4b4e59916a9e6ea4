// Templates, controls and commands of the path dialogs (the base with its named parameter sets, the laser
// path dialogs and the letter cut position dialog).
#pragma once

#define IDD_DLG_PATHBASE 20035
#define IDD_DLG_LASERSWEEP 20001
#define IDD_DLG_LASERCUT 20002
#define IDD_DLG_LASERIMAGESWEEP 20007
#define IDD_DLG_REGIONDRILL 20014
#define IDD_DLG_LINEDRILL 20015
#define IDD_DLG_POINTDRILL 20016
#define IDD_DLG_CUTSETWORDPOS 20078

// The base: configuration combo, priority and layer with their spins, Replace and the template button.
#define IDC_PATHDLG_PRIORITY 20002
#define IDC_PATHDLG_PRIORITYSPIN 20003
#define IDC_PATHDLG_LAYER 20004
#define IDC_PATHDLG_LAYERSPIN 20005
#define IDC_PATHDLG_REPLACE 20059
#define IDC_PATHDLG_TEMPLATE 20127
#define IDC_PATHDLG_CONFIG 20148
// The template menu and its two commands.
#define IDR_MENU_PATHCONFIG 20018
#define ID_PATHCONFIG_SAVENEW 45032
#define ID_PATHCONFIG_CHANGE 45033
#define IDS_PATHCONFIG_NONE_CHOSEN 51228 // "change configuration" with no configuration chosen
// A configuration or template another program deleted or renamed since the list was read.
#define IDS_PATHCONFIG_GONE 51297
#define IDS_TMPL_GONE 51298

// The laser path dialogs.
#define IDC_PATHDLG_MORE 20124
#define IDC_PATHDLG_SPEED 20026     // cut and drills
#define IDC_PATHDLG_SPEEDSPIN 20044
#define IDC_PATHDLG_SWEEPSPEED 20008 // the sweeps
#define IDC_PATHDLG_SWEEPSPEEDSPIN 20009
#define IDC_PATHDLG_LINESPACE 20007 // image sweep
#define IDC_PATHDLG_HOLEDIA 20110   // drills

// The letter cut position dialog.
#define IDC_WORDPOS_ANGLE 20376
#define IDC_WORDPOS_ANGLESPIN 20377
#define IDC_WORDPOS_LOWER 20378
#define IDC_WORDPOS_UPPER 20379
#define IDC_WORDPOS_TOLERANCE 20380
