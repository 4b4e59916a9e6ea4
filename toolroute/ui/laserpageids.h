// Ids of the laser parameter pages: templates, controls and the message to the sheet's lead pages.
#pragma once

#include "modepageids.h"

// ---- dialog templates
#define IDD_PAGE_LASERBASE 20056
#define IDD_PAGE_LASERDRILLBASE 20058
#define IDD_PAGE_LASERIMAGEBASE 20059
#define IDD_PAGE_LASERSWEEPBASE 20067

// ---- controls (the mode fields share the ids of the mode list page)
#define IDC_LASER_NAME 20188
#define IDC_LASER_SPEED 20026
#define IDC_LASER_SPEEDSPIN 20044
#define IDC_LASER_LAYER 20004
#define IDC_LASER_LAYERSPIN 20005
#define IDC_LASER_PRIORITY 20002
#define IDC_LASER_PRIORITYSPIN 20003
#define IDC_LASER_EXTRALEN 20367
#define IDC_LASER_MODE 20253
#define IDC_LASER_LAYERTABLE 20218
#define IDC_LASER_MODETABLE 20254
#define IDC_LASER_HOLEDIA 20110
#define IDC_LASER_LINESPACE 20007
#define IDC_LASER_DEPTHON 20060
#define IDC_LASER_DEPTH 20061

// Sent by a laser parameter page to its sheet: wParam 1 shows the lParam mode's lead values on the lead
// pages, wParam 0 lets the lead pages fill the lead part of the lParam mode being built.
#ifndef WM_GETLASERMODEINFO
#define WM_GETLASERMODEINFO (WM_USER + 163)
#endif

// ---- power pages
#define IDD_PAGE_LASERPOWER 20023
#define IDD_PAGE_SWEEPLASERPOWER 20026
#define IDC_POWER_POWER 20025
#define IDC_POWER_POWERSPIN 20043
#define IDC_POWER_MIN 20074
#define IDC_POWER_MINSPIN 20101
#define IDC_POWER_CONSTANT 20088
#define IDC_POWER_CURVE 20083
#define IDC_POWER_FIRST 20072
#define IDC_POWER_FIRSTSPIN 20102
#define IDC_POWER_MAX 20010
#define IDC_POWER_MAXSPIN 20011

// ---- power curve table dialog
#define IDD_DLG_POWERTABLE 20013
#define IDC_PTABLE_LIST 20099
#define IDC_PTABLE_RECORD 20080
#define IDC_PTABLE_SAVE 20018
#define IDC_PTABLE_SAVENEW 20081
#define IDC_PTABLE_X 20094
#define IDC_PTABLE_XSPIN 20095
#define IDC_PTABLE_Y 20096
#define IDC_PTABLE_YSPIN 20097
