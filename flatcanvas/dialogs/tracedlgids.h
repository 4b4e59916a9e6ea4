// Template and control ids of the guide-line editor, the grid fill dialog and the bitmap trace wizard. A
// dialog's record has the id of its template. The resource library registers the templates under these ids.
#pragma once

// ---- guide-line editor
#define IDD_DLGHINTEDIT 1430
#define IDC_HINT_ADD 1381
#define IDC_HINT_SORT 1382
#define IDC_HINT_DELETE 1383
#define IDC_HINT_LOCK 1384
#define IDC_HINT_LIST 1520
#define IDC_HINT_DIRECTION 1521 // radio group: 1521 horizontal lines, 1522 vertical lines
#define IDC_HINT_DIRECTION_VERT 1522
#define IDC_HINT_UNIT 1524

// ---- grid fill
#define IDD_DLGGRIDFILL 1454
#define IDC_GRIDFILL_COLOR 1581
#define IDC_GRIDFILL_KIND 1582 // radio group 1582, 1583
#define IDC_GRIDFILL_KIND1 1583
#define IDC_GRIDFILL_SPACING 1584
#define IDC_GRIDFILL_ANGLE 1585
#define IDC_SPINGRIDFILLANGLE 1586
#define IDC_GRIDFILL_REGION 1587 // radio group 1587, 1588
#define IDC_GRIDFILL_REGION1 1588
#define IDC_GRIDFILL_LINEWIDTH 1589

// ---- bitmap trace wizard
#define IDS_TRACE_CAPTION 49010
#define IDD_PAGEIMAGEINFO 187
#define IDD_PAGECURVEPARA 188
#define IDD_PAGETRACETHINNING 1539
#define IDC_TRACE_PREVIEW 1491
#define IDC_IMAGE_COLORS 1222
#define IDC_IMAGE_RESOLUTION 1223
#define IDC_IMAGE_UNIT 1224 // radio group: 1224 pixels, 1225 inches, 1226 millimetres
#define IDC_IMAGE_UNIT_INCH 1225
#define IDC_IMAGE_UNIT_MM 1226
#define IDC_IMAGE_SIZEX 1420
#define IDC_IMAGE_SIZEY 1421
#define IDC_CURVE_CHECK 1492
#define IDC_CURVE_VALUE2 1493
#define IDC_SPINCURVEVALUE2 1494
#define IDC_CURVE_VALUE1 1495
#define IDC_SPINCURVEVALUE1 1496
#define IDC_THINNING_COUNT 1577
#define IDC_SPINTHINNINGCOUNT 1578
