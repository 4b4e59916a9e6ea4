// Ids of the colour-to-path sheets: the controls they make at their initialisation and their strings.
// The resource library registers the strings.
#pragma once

#define IDC_CLRFILL_COLORLIST 10000 // the colour list (check list with colour swatches)
#define IDC_CLRFILL_PATHTYPE 10001  // the path kind list
#define IDC_CLRFILL_CHANGE 12322
#define IDC_CLRFILL_ADD 12323 // the sheet's Apply button, renamed, or a button of its own
#define IDC_CLRFILL_DELETE 12332
#define IDC_CLRFILL_TMPL 12333
#define IDC_CLRFILL_UP 12334
#define IDC_CLRFILL_DOWN 12335
#define IDC_CLRFILL_COMBINE 12336

#define IDS_CLRFILL_KIND_CUT 51016
#define IDS_CLRFILL_KIND_SWEEP 51018
#define IDS_CLRFILL_KIND_LINEDRILL 51023
#define IDS_CLRFILL_KIND_REGIONDRILL 51024
#define IDS_CLRFILL_CAPTION 51036
#define IDS_CLRFILL_CHANGE 51037
#define IDS_CLRFILL_ADD 51038
#define IDS_CLRFILL_DELETE 51040
#define IDS_CLRFILL_TMPL 51041
#define IDS_CLRFILL_NOPATH 51043
#define IDS_CLRFILL_NOT_KEPT 51057 // OK refused: the pages hold values no assignment keeps
#define IDS_CLRFILL_UP 51064
#define IDS_CLRFILL_DOWN 51065
#define IDS_CLRFILL_COMBINE 51075
