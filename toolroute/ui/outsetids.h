// Ids of the output settings pages and the light-guide-plate wizard pages: dialog templates, controls
// and strings. The resource library registers the templates and strings under these ids.
#pragma once

// ---- dialog templates
#define IDD_PAGE_OUTSCOPE 20043
#define IDD_PAGE_OUTPOSSET 20045
#define IDD_PAGE_OUTPARASET 20046
#define IDD_PAGE_OUTDEVICE 20047
#define IDD_PAGE_OUTTOOLSLCT 20048
#define IDD_PAGE_LIGHTSRC 20070
#define IDD_PAGE_LIGHTBASEGRAPH 20071
#define IDD_PAGE_LIGHTARRANGE 20072

// ---- scope page
#define IDC_OUTSCOPE_CHOICE 20045 // radio group 20045, 20046
#define IDC_OUTSCOPE_LAYERS 20145
#define IDC_OUTSCOPE_OPTION1 20219
#define IDC_OUTSCOPE_OPTION2 20317
#define IDC_OUTSCOPE_OPTION3 20373
#define IDC_OUTSCOPE_LENGTH 20374

// ---- parameter page
#define IDC_OUTPARA_UPSPEED 20047
#define IDC_OUTPARA_UPSPEEDSPIN 20048
#define IDC_OUTPARA_FOCUS 20162
#define IDC_OUTPARA_AUTOFOCUS 20282

// ---- start position page
#define IDC_OUTPOS_OPTIONA 20140
#define IDC_OUTPOS_CHOICEA 20141 // radio group 20141, 20142
#define IDC_OUTPOS_OPTIONB 20227
#define IDC_OUTPOS_CHOICEB 20222 // radio group 20222, 20223

// ---- device page
#define IDC_OUTDEV_DEVICE 20104
#define IDC_OUTDEV_TYPE 20166
#define IDC_OUTDEV_FILENAME 20049
#define IDC_OUTDEV_SEND 20128
#define IDC_OUTDEV_STDTEXT 20165
#define IDC_OUTDEV_BROWSE 20050
#define IDC_OUTDEV_TYPESET 20161

// ---- tool page
#define IDC_OUTTOOL_LIST 20163
#define IDC_OUTTOOL_LIBRARY 20124

// ---- light sources page
#define IDC_LIGHT_SRCTYPE 20293 // radio group 20293 (points), 20292 (edges)
#define IDC_LIGHT_SRCEDGES 20292
#define IDC_LIGHT_EDGE0 20305
#define IDC_LIGHT_EDGE1 20306
#define IDC_LIGHT_EDGE2 20303
#define IDC_LIGHT_EDGE3 20304
#define IDC_LIGHT_POINT0 20294 // nine checks 20294 .. 20302

// ---- base graph page
#define IDC_LIGHT_GRAPH 20307
#define IDC_LIGHT_GRAPHOPTION 20308
#define IDC_LIGHT_GRAPHVALUE 20313
#define IDC_LIGHT_GRAPHLEN1 20309
#define IDC_LIGHT_GRAPHLEN2 20310
#define IDC_LIGHT_GRAPHLEN3 20311
#define IDC_LIGHT_GRAPHLEN4 20312

// ---- arrangement page
#define IDC_LIGHT_ARROPTION 20311
#define IDC_LIGHT_ARRANGE 20310
#define IDC_LIGHT_ARRVALUE 20314
#define IDC_LIGHT_ARRLEN1 20317
#define IDC_LIGHT_ARRLEN2 20315
#define IDC_LIGHT_ARRLEN3 20318
#define IDC_LIGHT_ARRLEN4 20316

// ---- strings
#define IDS_OUTSET_BADNAME 51001
#define IDS_OUTSET_TYPESHEET 51034
#define IDS_OUTSET_NOTOOL 51035
#define IDS_OUTSET_NOTYPE 51229     // the type settings changed with no type chosen in the list
// The type chosen was deleted or renamed by another program while its settings were open.
#define IDS_OUTSET_TYPE_GONE 51299
#define IDS_LIGHT_GRAPH_FIRST 51069 // 51069 .. 51072
#define IDS_LIGHT_ARRANGE_FIRST 51073 // 51073, 51074
