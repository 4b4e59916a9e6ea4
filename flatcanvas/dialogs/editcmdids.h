// Template and control ids of the edit command dialogs and the variable duplication dialog. A dialog's
// record has the id of its template. The resource library registers the templates under these ids.
#pragma once

#define IDD_DLGPRECISION 1427
#define IDD_DLGMOVEDIST 1422
#define IDD_DLGMULTICOPY 184
#define IDD_DLGOFFSETGRAPHICS 1416
#define IDD_DLGPASTEBYLINE 1003
#define IDD_DLGQUICKINTERSECT 1453
#define IDD_DLGANGLESMOOTH 1452
#define IDD_DLGTABLELINESTYLE 1437
#define IDD_DLGTABLESPLIT 1436
#define IDD_DLGTEXTBLOCKSPLIT 1429
#define IDD_DLGTEXTQUICKINPUT 1428
#define IDD_DLGDUPLIVARIABLE 288

// precision
#define IDC_PRECISION 1488
// move by distance (X and Y are the point dialog's 1419 and 1420)
#define IDC_MOVEDIST_RELATIVE 1471
// multiple copy
#define IDC_MULTICOPY_GAPX 1472
#define IDC_MULTICOPY_GAPY 1473
#define IDC_MULTICOPY_COUNTX 1230
#define IDC_SPINMULTICOPYX 1216
#define IDC_MULTICOPY_FILLX 1232
#define IDC_MULTICOPY_COUNTY 1233
#define IDC_SPINMULTICOPYY 1217
#define IDC_MULTICOPY_FILLY 1235
#define IDC_MULTICOPY_CHOICE 1570 // radio group 1570, 1571
// outline offset
#define IDC_OFFSET_DISTANCE 1451
#define IDC_OFFSET_COUNT 1452
#define IDC_SPINOFFSETCOUNT 1453
#define IDC_OFFSET_MODE0 1457
#define IDC_OFFSET_MODE1 1458
#define IDC_OFFSET_STYLE0 1459
#define IDC_OFFSET_STYLE1 1460
#define IDC_OFFSET_MODE2 1461
#define IDC_OFFSET_MODE3 1462
// paste along a line
#define IDC_PASTELINE_FLAG 1270
#define IDC_PASTELINE_VALUE 1271
#define IDC_SPINPASTELINEVALUE 1272
#define IDC_PASTELINE_FLAG2 1475
#define IDC_PASTELINE_COUNT 1012
#define IDC_SPINPASTELINECOUNT 1474
// quick intersection
#define IDC_INTERSECT_FIRST 1579
#define IDC_INTERSECT_SECOND 1580
// corner smoothing
#define IDC_SMOOTH_FLAG1 1573
#define IDC_SMOOTH_FLAG3 1574
#define IDC_SMOOTH_FLAG2 1575
#define IDC_SMOOTH_VALUE 1576
// table line style
#define IDC_TABLELINE_WIDTH 1497
#define IDC_TABLELINE_CHOICE 1424 // radio group 1424 ... 1432
#define IDC_TABLELINE_CHOICE_LAST 1432
// table split and the grid of the variable duplication
#define IDC_GRID_ROWS 1007
#define IDC_GRID_COLUMNS 1009
#define IDC_SPINGRIDROWS 1151
#define IDC_SPINGRIDCOLUMNS 1152
// text block split
#define IDC_TEXTSPLIT_MODE0 1490
#define IDC_TEXTSPLIT_MODE1 1458
#define IDC_TEXTSPLIT_MODE2 1459
// quick text input
#define IDC_QUICKTEXT 1489
// variable duplication
#define IDC_DUPLIVAR_TABLE 1576
#define IDC_DUPLIVAR_GAPX 1472
#define IDC_DUPLIVAR_GAPY 1473
#define IDC_DUPLIVAR_FIXED 1606 // radio group 1606, 1607
#define IDC_DUPLIVAR_FIXED1 1607
#define IDC_DUPLIVAR_ORDER 1572 // radio group 1572, 1573
#define IDC_DUPLIVAR_ADDROW 1381
#define IDC_DUPLIVAR_DELROWS 1061

// The captions of the picture buttons, which name their bitmaps (with U, D, F, X).
#define OFFSETMODE_CAPTION "OFFSETMODE"   // followed by the mode 0 ... 3
#define OFFSETSTYLE_CAPTION "OFFSETSTYLE" // followed by the style 0 or 1
#define TEXTSPLIT_CAPTION "TEXTSPLIT"     // followed by the mode 0 ... 2
