// Ids of the laser mode list page, the layer attribute sheet and its pages, and the mode import/export,
// path sequence and path kind dialogs: templates, controls, strings and messages.
#pragma once

#include "winport.h"

// ---- dialog templates
#define IDD_PAGE_LASERMODESET 20066
#define IDD_PAGE_LAYERBASEATTR 20062
#define IDD_PAGE_LAYERIOCTRL 20063
#define IDD_PAGE_LAYERTIMECTRL 20064
#define IDD_DLG_PATHSEQUENCE 20069
#define IDD_DLG_MODEIMPORT 20076
#define IDD_DLG_MODEEXPORT 20077
#define IDD_DLG_PATHSLCT 20000

// ---- laser mode list page
#define IDC_MODE_NAME 20230
#define IDC_MODE_KIND 20231 // radio: 20231, 20232, 20233, 20235
#define IDC_MODE_KIND2 20232
#define IDC_MODE_KIND3 20233
#define IDC_MODE_KIND4 20235
#define IDC_MODE_POWER 20243
#define IDC_MODE_POWERSPIN 20244
#define IDC_MODE_STARTTIME 20245
#define IDC_MODE_STARTTIMESPIN 20246
#define IDC_MODE_STARTPOWER 20247
#define IDC_MODE_STARTPOWERSPIN 20248
#define IDC_MODE_MINPOWER 20074
#define IDC_MODE_MINPOWERSPIN 20101
#define IDC_MODE_PULSEFREQ 20251
#define IDC_MODE_OPTION 20363
#define IDC_MODE_OPTIONNUMBER 20364
#define IDC_MODE_FLAG 20365
#define IDC_MODE_ADD 20017
#define IDC_MODE_CHANGE 20018
#define IDC_MODE_DELETE 20199

// ---- layer pages and sheet
#define IDC_LAYER_NUMBER 20145
#define IDC_LAYER_CHOICE1 20205
#define IDC_LAYER_CHOICE2 20206
#define IDC_LAYER_VALUE 20207
#define IDC_LAYER_NAME 20204
#define IDC_LAYER_IOFIRST 20209 // check boxes 20209 to 20224, bit 0 to bit 15
#define IDC_LAYER_TIME1 20210
#define IDC_LAYER_TIME1SPIN 20211
#define IDC_LAYER_PERIOD1 20212
#define IDC_LAYER_PERIOD1SPIN 20213
#define IDC_LAYER_FREQ1 20214
#define IDC_LAYER_PERCENT 20215
#define IDC_LAYER_PERCENTSPIN 20216
#define IDC_LAYER_PERIOD2 20217
#define IDC_LAYER_PERIOD2SPIN 20218
#define IDC_LAYER_FREQ2 20219
#define IDC_LAYER_LIST 10000
#define IDC_LAYER_TMPLLIST 10001
#define IDC_LAYER_CHANGE 12322
#define IDC_LAYER_DELETE 12332
#define IDC_LAYER_TMPL 12334

// ---- mode import and export, path sequence, path kind
#define IDC_MODEPORT_LIST 20353
#define IDC_MODEPORT_REPLACE 20354
#define IDC_SEQ_CURRENT 20283
#define IDC_SEQ_PREV 20284
#define IDC_SEQ_NEXT 20285
#define IDC_SEQ_NEW 20286
#define IDC_SEQ_NEWSPIN 20287
#define IDC_SEQ_CURRENTSPIN 20289
#define IDC_SEQ_CHANGE 20018
#define IDC_SEQ_CLOSE 20291
#define IDC_PATHSLCT_KIND 20000 // radio: 20000 laser sweep, 20001 laser cut

// ---- strings
#define IDS_LAYER_CHANGE 51037
#define IDS_LAYER_DELETE 51040
#define IDS_LAYER_CAPTION 51045
#define IDS_LAYER_CHOICE2_FIRST 51046
#define IDS_LAYER_CHOICE2_SECOND 51047
#define IDS_LAYER_CHOICE1_FIRST 51048
#define IDS_LAYER_CHOICE1_SECOND 51049
#define IDS_LAYER_TMPL 51050
#define IDS_LAYER_TMPLNAME_EMPTY 51051
#define IDS_LAYER_NOT_STORED 51056
#define IDS_MODE_NAME_LONG 51052
#define IDS_MODE_NAME_TAKEN 51053
#define IDS_MODE_LIST_FULL 51054
#define IDS_MODE_NONE_CHOSEN 51055
#define IDS_MODE_CAPTION 51058
#define IDS_MODE_NAME_EMPTY 51059 // a mode without a name is not kept in the mode file
#define IDS_MODE_KIND_NONE 51060  // nor one of a kind the page does not make
#define IDS_MODE_GONE_MEANWHILE 51296 // another program took the mode from the file while the page was open
#define IDS_MODE_CHANGED_MEANWHILE 51295 // another program changed it
#define IDS_MODE_OPTION_FIRST 51094 // 51094 to 51096

// ---- messages to the active design view
#ifndef WM_LASERMODECHANGE
#define WM_LASERMODECHANGE (WM_USER + 156)
#endif
#ifndef WM_PATHCHANGESEQ
#define WM_PATHCHANGESEQ (WM_USER + 158)
#endif
