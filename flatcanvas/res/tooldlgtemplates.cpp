// The tool dialogs' templates. The sketches of the polygon, rectangle, ellipse and arc dialogs measure
// controls of these templates (the OK button's top, an edit's left edge, the anchor buttons' centres), so
// the places below decide where the sketches stand: the sketch fills the dialog's left part, the edits
// stand in a column on the right with the X and Y labels (1411, 1412) beside the first two.
#include "tooldlgtemplates.h"

#include "tooldlgids.h"
#include "winport.h"

#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

constexpr DWORD kTab = WS_TABSTOP;
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

struct Builder {
    DialogTemplate t;
    Builder(UINT id, int cx, int cy) {
        t.id = id;
        t.cx = cx;
        t.cy = cy;
    }
    Builder& Edit(int id, int x, int y, int cx = 60) {
        t.items.push_back({id, "Edit", "", kEdit | WS_GROUP, x, y, cx, 12});
        return *this;
    }
    Builder& Label(int id, int x, int y) {
        t.items.push_back({id, "Static", "", 0, x, y + 2, 22, 8});
        return *this;
    }
    Builder& Spin(int id, int x, int y) {
        t.items.push_back({id, "msctls_updown32", "", UDS_ARROWKEYS, x, y, 10, 12});
        return *this;
    }
    Builder& Check(int id, int x, int y) {
        t.items.push_back({id, "Button", "", kTab | WS_GROUP | BS_AUTOCHECKBOX, x, y, 60, 10});
        return *this;
    }
    // A radio group; the first button has the group's id and starts the group.
    Builder& Radios(int first, int count, int x, int y, int dx, int dy, int perRow) {
        for (int i = 0; i < count; ++i)
            t.items.push_back({first + i, "Button", "",
                               (DWORD)(BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | kTab : 0)),
                               x + dx * (i % perRow), y + dy * (i / perRow), 10, 10});
        return *this;
    }
    Builder& Picture(int id, int x, int y) {
        t.items.push_back({id, "Button", "", kTab | WS_GROUP | BS_OWNERDRAW, x, y, 20, 20});
        return *this;
    }
    Builder& ColorList(int id, int x, int y) {
        t.items.push_back({id, "ListBox", "",
                           kTab | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED, x, y,
                           60, 60});
        return *this;
    }
    Builder& Combo(int id, int x, int y, int cx) {
        t.items.push_back(
            {id, "ComboBox", "", kTab | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, x, y, cx, 80});
        return *this;
    }
    Builder& Push(int id, int x, int y) {
        t.items.push_back({id, "Button", "", kTab | WS_GROUP | BS_PUSHBUTTON, x, y, 40, 14});
        return *this;
    }
    DialogTemplate Done() {
        t.items.push_back(
            {IDOK, "Button", "", kTab | WS_GROUP | BS_DEFPUSHBUTTON, t.cx - 110, t.cy - 21, 50, 14});
        t.items.push_back({IDCANCEL, "Button", "", kTab | BS_PUSHBUTTON, t.cx - 57, t.cy - 21, 50, 14});
        return t;
    }
};

// The centre X and Y edits with their labels, at the head of the right column.
Builder& PointEdits(Builder& b, int xEdit, int yEdit, int x) {
    return b.Label(IDC_LABEL_X, x - 24, 8)
        .Edit(xEdit, x, 8)
        .Label(IDC_LABEL_Y, x - 24, 24)
        .Edit(yEdit, x, 24);
}

std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    all.push_back(Builder(IDD_DLGEDGENUMBER, 180, 60)
                      .Edit(IDC_EDGENUMBER, 60, 10, 50)
                      .Spin(IDC_SPINEDGENUMBER, 112, 10)
                      .Done());
    all.push_back(Builder(IDD_DLGDUPLICIRCLE, 180, 70)
                      .Check(IDC_DUPLI_ROTATECHECK, 7, 7)
                      .Edit(IDC_DUPLI_COUNT, 60, 22, 50)
                      .Spin(IDC_SPINDUPLICOUNT, 112, 22)
                      .Done());
    all.push_back(Builder(IDD_DLGTABLEDEF, 200, 110)
                      .Edit(IDC_TABLE_CELLWIDTH, 80, 7)
                      .Edit(IDC_TABLE_CELLHEIGHT, 80, 22)
                      .Edit(IDC_TABLE_SPACING, 80, 37)
                      .Edit(IDC_TABLE_ROWS, 80, 52, 50)
                      .Spin(IDC_SPINTABLEROWS, 132, 52)
                      .Edit(IDC_TABLE_COLUMNS, 80, 67, 50)
                      .Spin(IDC_SPINTABLECOLUMNS, 132, 67)
                      .Done());

    // Regular polygon and star: the start angle edit's left edge (232 pixels) and the OK button's top
    // bound the sketch.
    for (UINT id : {(UINT)IDD_DLGREGPOLYGON, (UINT)IDD_DLGSTAR}) {
        Builder b(id, 260, 160);
        PointEdits(b, IDC_CENTERX, IDC_CENTERY, 155)
            .Edit(IDC_RADIUS, 155, 44)
            .Edit(IDC_EDGENUMBER, 155, 60, 50)
            .Spin(IDC_SPINEDGENUMBER, 207, 60)
            .Edit(IDC_STARTANGLE, 155, 76, 50)
            .Spin(IDC_SPINSTARTANGLE, 207, 76);
        if (id == IDD_DLGSTAR)
            b.Edit(IDC_INNERRADIUS, 155, 92);
        all.push_back(b.Done());
    }

    // Rectangles: the anchor grid on the left, the sketch drawn through its buttons' centres.
    for (UINT id : {(UINT)IDD_DLGRECTPARA, (UINT)IDD_DLGROUNDRECTPARA}) {
        Builder b(id, 280, id == IDD_DLGROUNDRECTPARA ? 180 : 150);
        PointEdits(b, IDC_RECT_X, IDC_RECT_Y, 190)
            .Edit(IDC_RECT_WIDTH, 190, 44)
            .Edit(IDC_RECT_HEIGHT, 190, 60)
            .Radios(IDC_RECT_ANCHOR, 9, 20, 30, 50, 35, 3);
        if (id == IDD_DLGROUNDRECTPARA)
            b.Edit(IDC_RADIUS, 190, 76)
                .Picture(IDC_ROUNDRECT_STYLE0, 20, 130)
                .Picture(IDC_ROUNDRECT_STYLE1, 50, 130)
                .Picture(IDC_ROUNDRECT_STYLE2, 80, 130);
        all.push_back(b.Done());
    }
    all.push_back(Builder(IDD_DLGROUNDRECTINIT, 200, 90)
                      .Check(IDC_ROUNDRECT_FIXED, 7, 7)
                      .Edit(IDC_RADIUS, 70, 22)
                      .Radios(IDC_ROUNDRECT_STYLE, 3, 7, 42, 45, 0, 3)
                      .Done());

    {
        Builder b(IDD_DLGELLIPSEPARA, 260, 150);
        PointEdits(b, IDC_ELLIPSE_CENTERX, IDC_ELLIPSE_CENTERY, 164)
            .Edit(IDC_ELLIPSE_HALFX, 164, 44)
            .Edit(IDC_ELLIPSE_HALFY, 164, 60);
        all.push_back(b.Done());
    }
    {
        // The height edit's top (162 pixels) bounds the sketch.
        Builder b(IDD_DLGARCRECTPARA, 260, 170);
        PointEdits(b, IDC_ELLIPSE_CENTERX, IDC_ELLIPSE_CENTERY, 164)
            .Edit(IDC_RECT_WIDTH, 164, 44)
            .Check(IDC_ARC_SIDE, 164, 62)
            .Edit(IDC_RECT_HEIGHT, 164, 100)
            .Picture(IDC_ARC_KIND0, 140, 120)
            .Picture(IDC_ARC_KIND1, 165, 120)
            .Picture(IDC_ARC_KIND2, 190, 120);
        all.push_back(b.Done());
    }
    {
        Builder point(IDD_DLGPOINTPOS, 180, 70);
        all.push_back(PointEdits(point, IDC_POINT_X, IDC_POINT_Y, 60).Done());
        Builder polyline(IDD_DLGPOLYLINEPARA, 180, 80);
        all.push_back(
            PointEdits(polyline, IDC_POINT_X, IDC_POINT_Y, 60).Check(IDC_POLYLINE_FLAG, 7, 42).Done());
    }
    all.push_back(Builder(IDD_DLGSENDTOSYMBOL, 240, 100)
                      .Combo(IDC_SYMBOL_FOLDERS, 7, 7, 175)
                      .Push(IDC_SYMBOL_REFRESH, 188, 7)
                      .Combo(IDC_SYMBOL_FILES, 7, 25, 175)
                      .Edit(IDC_SYMBOL_POSITION, 60, 45, 50)
                      .Spin(IDC_SPINSYMBOLPOSITION, 112, 45)
                      .Radios(IDC_SYMBOL_MODE, 2, 7, 62, 50, 0, 2)
                      .Done());

    // Measure box: the preview stands left of the right margin edit, between the top and left margin
    // edits.
    all.push_back(Builder(IDD_DLGMEASUREBOX, 270, 170)
                      .Edit(IDC_MEASURE_TOP, 50, 8, 50)
                      .Edit(IDC_MEASURE_RIGHT, 140, 55, 50)
                      .Edit(IDC_MEASURE_BOTTOM, 140, 85, 50)
                      .Edit(IDC_MEASURE_LEFT, 50, 110, 50)
                      .Check(IDC_MEASURE_ALLROUND, 200, 8)
                      .Check(IDC_MEASURE_BOTTOMASTOP, 200, 22)
                      .Check(IDC_MEASURE_RIGHTASLEFT, 200, 36)
                      .ColorList(IDC_MEASURE_COLORS, 200, 52)
                      .Radios(IDC_MEASURE_MODE, 2, 7, 130, 50, 0, 2)
                      .Done());
    return all;
}

} // namespace

namespace flatcanvasres {

void RegisterToolDialogTemplates() {
    for (const DialogTemplate& t : Templates())
        winport::RegisterDialogTemplate(t);
}

void UnregisterToolDialogTemplates() {
    for (const DialogTemplate& t : Templates())
        winport::UnregisterDialogTemplate(t.id);
}

} // namespace flatcanvasres
