// Template and control ids of the tool dialogs. A tool dialog's record in the dialog-parameter file has
// the id of its template. The resource library registers the templates under these ids.
#pragma once

// ---- templates (and record ids)
#define IDD_DLGREGPOLYGON 1404
#define IDD_DLGEDGENUMBER 1405
#define IDD_DLGSTAR 1406
#define IDD_DLGROUNDRECTINIT 1407
#define IDD_DLGPOINTPOS 1408
#define IDD_DLGRECTPARA 1409
#define IDD_DLGROUNDRECTPARA 1410
#define IDD_DLGELLIPSEPARA 1412
#define IDD_DLGARCRECTPARA 1413
#define IDD_DLGPOLYLINEPARA 1415
#define IDD_DLGDUPLICIRCLE 1423
#define IDD_DLGTABLEDEF 1433
#define IDD_DLGSENDTOSYMBOL 1450
#define IDD_DLGMEASUREBOX 1451

// ---- edge number (also the corner count of the regular polygon and star)
#define IDC_EDGENUMBER 1407
#define IDC_SPINEDGENUMBER 1408

// ---- circular duplication
#define IDC_DUPLI_ROTATECHECK 1475
#define IDC_DUPLI_COUNT 1476
#define IDC_SPINDUPLICOUNT 1474

// ---- table
#define IDC_TABLE_ROWS 1007
#define IDC_TABLE_COLUMNS 1009
#define IDC_SPINTABLEROWS 1151
#define IDC_SPINTABLECOLUMNS 1152
#define IDC_TABLE_SPACING 1497
#define IDC_TABLE_CELLHEIGHT 1528
#define IDC_TABLE_CELLWIDTH 1529

// ---- send to symbol library
#define IDC_SYMBOL_FOLDERS 1553
#define IDC_SYMBOL_FILES 1554
#define IDC_SYMBOL_MODE 1555
#define IDC_SYMBOL_MODE_REPLACE 1556
#define IDC_SYMBOL_POSITION 1557
#define IDC_SPINSYMBOLPOSITION 1558
#define IDC_SYMBOL_REFRESH 1559

// ---- measure box
#define IDC_MEASURE_TOP 1560
#define IDC_MEASURE_LEFT 1561
#define IDC_MEASURE_BOTTOM 1562
#define IDC_MEASURE_RIGHT 1563
#define IDC_MEASURE_ALLROUND 1564
#define IDC_MEASURE_RIGHTASLEFT 1565
#define IDC_MEASURE_BOTTOMASTOP 1566
#define IDC_MEASURE_COLORS 1569
#define IDC_MEASURE_MODE 1555
#define IDC_MEASURE_MODE_REMOVE 1556

// ---- regular polygon and star
#define IDC_STARTANGLE 1402
#define IDC_CENTERX 1404
#define IDC_CENTERY 1405
#define IDC_RADIUS 1406
#define IDC_INNERRADIUS 1409
#define IDC_SPINSTARTANGLE 1410
// The two labels that a point note points at (the texts of the X and Y edits).
#define IDC_LABEL_X 1411
#define IDC_LABEL_Y 1412

// ---- rectangles
#define IDC_RECT_WIDTH 1420
#define IDC_RECT_HEIGHT 1421
#define IDC_RECT_X 1422
#define IDC_RECT_Y 1423
#define IDC_RECT_ANCHOR 1424 // nine radio buttons 1424 ... 1432
#define IDC_RECT_ANCHOR_LAST 1432
#define IDC_ROUNDRECT_STYLE0 1435
#define IDC_ROUNDRECT_STYLE1 1436
#define IDC_ROUNDRECT_STYLE2 1437
#define IDC_ROUNDRECT_STYLE 1415 // radio group of three, 1415 ... 1417
#define IDC_ROUNDRECT_FIXED 1418

// ---- ellipse and arc in a rectangle
#define IDC_ELLIPSE_HALFY 1440
#define IDC_ELLIPSE_HALFX 1441
#define IDC_ELLIPSE_CENTERY 1443
#define IDC_ELLIPSE_CENTERX 1442
#define IDC_ARC_SIDE 1441
#define IDC_ARC_KIND0 1525
#define IDC_ARC_KIND1 1526
#define IDC_ARC_KIND2 1527

// ---- point and polyline
#define IDC_POINT_X 1419
#define IDC_POINT_Y 1420
#define IDC_POLYLINE_FLAG 1450
