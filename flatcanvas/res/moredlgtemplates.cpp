// Templates (control ids, kinds and places in dialog units) and the small pictures of the arc, split,
// transform, stretch, corner, print and edit command dialogs. The sketches measure controls of these
// templates: the OK button's top and the edit column's left edge bound them.
#include "moredlgtemplates.h"

#include "editcmdids.h"
#include "moredlgids.h"
#include "tooldlgids.h"
#include "winport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using winport::DialogItemTemplate;
using winport::DialogTemplate;

// WS_GROUP makes a control begin a group of its own, which also ends the group before it. The
// radio buttons rely on this to stay apart from whatever follows them.
constexpr DWORD kTab = WS_TABSTOP | WS_GROUP;

// Where a spin button goes with the edit, its x is the edit's right edge plus 2: an edit at 60, 40
// wide, has its spin at 102.
DialogItemTemplate EditAt(int id, int x, int y, int cx = 60) {
    return {id, "Edit", "", kTab | WS_BORDER | ES_AUTOHSCROLL, x, y, cx, 12};
}
// The style asks for no automatic buddy, so the template alone does not tie the spin to its edit;
// placing them side by side has no such effect.
DialogItemTemplate SpinAt(int id, int x, int y) {
    return {id, "msctls_updown32", "", UDS_ARROWKEYS, x, y, 10, 12};
}
DialogItemTemplate StaticAt(int id, int x, int y, int cx = 22, int cy = 8) {
    return {id, "Static", "", 0, x, y, cx, cy};
}
DialogItemTemplate CheckAt(int id, int x, int y) {
    return {id, "Button", "", kTab | BS_AUTOCHECKBOX, x, y, 60, 10};
}
// A caption, where one is given, is the stem of the names under which RegisterMoreToolDialogs
// registers the button's pictures, so both must use the same macro.
DialogItemTemplate PictureAt(int id, int x, int y, int size = 20, const char* caption = "") {
    return {id, "Button", caption, kTab | BS_OWNERDRAW, x, y, size, size};
}

// OK and Cancel are appended last and so end the tab order. Their places follow from the size: a
// 160 by 60 dialog has OK at 50, 39 and Cancel at 103, 39. Changing cy therefore moves the OK
// button's top, which bounds the sketches. Cancel starts no group and shares that of OK.
DialogTemplate Dialog(UINT id, int cx, int cy, std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.id = id;
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    t.items.push_back({IDOK, "Button", "", kTab | BS_DEFPUSHBUTTON, cx - 110, cy - 21, 50, 14});
    t.items.push_back({IDCANCEL, "Button", "", WS_TABSTOP | BS_PUSHBUTTON, cx - 57, cy - 21, 50, 14});
    return t;
}

// The ids must run on from first without a gap. Only the first button starts a group, so the arrow
// keys and the automatic unchecking cover exactly these buttons, provided the next item added
// starts a group again. Five buttons from y 90 at a step of 14 stand at 90, 104, 118, 132 and 146.
void Radios(std::vector<DialogItemTemplate>& items, int first, int count, int x, int y, int dy) {
    for (int i = 0; i < count; ++i)
        items.push_back({first + i, "Button", "", (DWORD)(BS_AUTORADIOBUTTON | (i == 0 ? kTab : 0)), x,
                         y + dy * i, 60, 10});
}

// The edit command dialogs and the variable duplication dialog.
void EditCommandTemplates(std::vector<DialogTemplate>& all) {
    all.push_back(Dialog(IDD_DLGPRECISION, 160, 60, {EditAt(IDC_PRECISION, 60, 10)}));
    all.push_back(Dialog(IDD_DLGMOVEDIST, 180, 90,
                         {EditAt(IDC_POINT_X, 60, 8), EditAt(IDC_POINT_Y, 60, 24),
                          CheckAt(IDC_MOVEDIST_RELATIVE, 60, 44)}));
    {
        std::vector<DialogItemTemplate> items = {
            EditAt(IDC_MULTICOPY_COUNTX, 60, 8, 40), SpinAt(IDC_SPINMULTICOPYX, 102, 8),
            EditAt(IDC_MULTICOPY_GAPX, 60, 24),      CheckAt(IDC_MULTICOPY_FILLX, 130, 8),
            EditAt(IDC_MULTICOPY_COUNTY, 60, 44, 40), SpinAt(IDC_SPINMULTICOPYY, 102, 44),
            EditAt(IDC_MULTICOPY_GAPY, 60, 60),      CheckAt(IDC_MULTICOPY_FILLY, 130, 44),
        };
        // Nothing follows the radio buttons here but OK, whose WS_GROUP closes their group.
        Radios(items, IDC_MULTICOPY_CHOICE, 2, 60, 80, 14);
        all.push_back(Dialog(IDD_DLGMULTICOPY, 220, 130, std::move(items)));
    }
    // The digits after the caption macros must match the counts in CommandPictures, four modes and
    // two styles; a button beyond them would have no registered picture.
    all.push_back(Dialog(IDD_DLGOFFSETGRAPHICS, 220, 120,
                         {EditAt(IDC_OFFSET_DISTANCE, 60, 8), EditAt(IDC_OFFSET_COUNT, 60, 24, 40),
                          SpinAt(IDC_SPINOFFSETCOUNT, 102, 24),
                          PictureAt(IDC_OFFSET_MODE0, 10, 44, 22, OFFSETMODE_CAPTION "0"),
                          PictureAt(IDC_OFFSET_MODE1, 35, 44, 22, OFFSETMODE_CAPTION "1"),
                          PictureAt(IDC_OFFSET_MODE2, 60, 44, 22, OFFSETMODE_CAPTION "2"),
                          PictureAt(IDC_OFFSET_MODE3, 85, 44, 22, OFFSETMODE_CAPTION "3"),
                          PictureAt(IDC_OFFSET_STYLE0, 130, 44, 22, OFFSETSTYLE_CAPTION "0"),
                          PictureAt(IDC_OFFSET_STYLE1, 155, 44, 22, OFFSETSTYLE_CAPTION "1")}));
    all.push_back(Dialog(IDD_DLGPASTEBYLINE, 200, 110,
                         {CheckAt(IDC_PASTELINE_FLAG, 7, 8), EditAt(IDC_PASTELINE_VALUE, 80, 8, 50),
                          SpinAt(IDC_SPINPASTELINEVALUE, 132, 8), CheckAt(IDC_PASTELINE_FLAG2, 7, 26),
                          EditAt(IDC_PASTELINE_COUNT, 80, 44, 50), SpinAt(IDC_SPINPASTELINECOUNT, 132, 44)}));
    all.push_back(Dialog(IDD_DLGQUICKINTERSECT, 180, 80,
                         {EditAt(IDC_INTERSECT_FIRST, 60, 8), EditAt(IDC_INTERSECT_SECOND, 60, 24)}));
    all.push_back(Dialog(IDD_DLGANGLESMOOTH, 180, 100,
                         {CheckAt(IDC_SMOOTH_FLAG1, 7, 8), CheckAt(IDC_SMOOTH_FLAG3, 7, 22),
                          CheckAt(IDC_SMOOTH_FLAG2, 7, 36), EditAt(IDC_SMOOTH_VALUE, 60, 54)}));
    {
        std::vector<DialogItemTemplate> items = {EditAt(IDC_TABLELINE_WIDTH, 60, 8)};
        // Nine buttons from y 28 at a step of 12 put the last at 124 to 134, clear of the OK
        // button at 149.
        Radios(items, IDC_TABLELINE_CHOICE, 9, 150, 28, 12);
        all.push_back(Dialog(IDD_DLGTABLELINESTYLE, 220, 170, std::move(items)));
    }
    all.push_back(Dialog(IDD_DLGTABLESPLIT, 160, 70,
                         {EditAt(IDC_GRID_COLUMNS, 60, 8, 40), SpinAt(IDC_SPINGRIDCOLUMNS, 102, 8),
                          EditAt(IDC_GRID_ROWS, 60, 24, 40), SpinAt(IDC_SPINGRIDROWS, 102, 24)}));
    all.push_back(Dialog(IDD_DLGTEXTBLOCKSPLIT, 160, 60,
                         {PictureAt(IDC_TEXTSPLIT_MODE0, 10, 8, 22, TEXTSPLIT_CAPTION "0"),
                          PictureAt(IDC_TEXTSPLIT_MODE1, 35, 8, 22, TEXTSPLIT_CAPTION "1"),
                          PictureAt(IDC_TEXTSPLIT_MODE2, 60, 8, 22, TEXTSPLIT_CAPTION "2")}));
    all.push_back(Dialog(IDD_DLGTEXTQUICKINPUT, 200, 50, {EditAt(IDC_QUICKTEXT, 7, 8, 186)}));
    {
        // The list keeps its selection visible without the focus, so the rows chosen still show
        // while a button beside it is pressed. The row and column ids are those of the table split
        // dialog; control ids need to be unique only within one dialog.
        std::vector<DialogItemTemplate> items = {
            {IDC_DUPLIVAR_TABLE, "SysListView32", "", kTab | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS, 7, 7, 200, 100},
            {IDC_DUPLIVAR_ADDROW, "Button", "", kTab | BS_PUSHBUTTON, 212, 7, 50, 14},
            {IDC_DUPLIVAR_DELROWS, "Button", "", kTab | BS_PUSHBUTTON, 212, 25, 50, 14},
            EditAt(IDC_GRID_ROWS, 80, 114, 40),
            SpinAt(IDC_SPINGRIDROWS, 122, 114),
            EditAt(IDC_GRID_COLUMNS, 80, 130, 40),
            SpinAt(IDC_SPINGRIDCOLUMNS, 122, 130),
            EditAt(IDC_DUPLIVAR_GAPX, 180, 114),
            EditAt(IDC_DUPLIVAR_GAPY, 180, 130),
        };
        // Two groups follow each other directly; the WS_GROUP on the first button of the second
        // keeps them independent.
        Radios(items, IDC_DUPLIVAR_FIXED, 2, 7, 114, 16);
        Radios(items, IDC_DUPLIVAR_ORDER, 2, 7, 150, 14);
        all.push_back(Dialog(IDD_DLGDUPLIVARIABLE, 270, 200, std::move(items)));
    }
}

// The one list behind both registering and unregistering: a dialog added here, or in
// EditCommandTemplates, is also taken back. It is built anew on each call.
std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    all.push_back(Dialog(IDD_DLGTHREEPOINTARC, 200, 150,
                         {EditAt(IDC_ARC_X1, 60, 8), EditAt(IDC_ARC_Y1, 60, 24), EditAt(IDC_ARC_X2, 60, 40),
                          EditAt(IDC_ARC_Y2, 60, 56), StaticAt(IDC_ARC_THIRD_LABEL, 7, 70, 140, 36),
                          StaticAt(IDC_ARC_THIRD_LABELX, 30, 74), EditAt(IDC_ARC_X3, 60, 74),
                          StaticAt(IDC_ARC_THIRD_LABELY, 30, 90), EditAt(IDC_ARC_Y3, 60, 90),
                          PictureAt(IDC_ARC_KIND0, 20, 110), PictureAt(IDC_ARC_KIND1, 45, 110),
                          PictureAt(IDC_ARC_KIND2, 70, 110)}));
    all.push_back(Dialog(IDD_DLGARCINIT, 160, 60,
                         {PictureAt(IDC_ARC_KIND0, 10, 10), PictureAt(IDC_ARC_KIND1, 35, 10),
                          PictureAt(IDC_ARC_KIND2, 60, 10)}));
    // The arc by its centre keeps the ellipse dialog's places and adds the direction and the angles.
    all.push_back(Dialog(IDD_DLGARCCENTERPARA, 260, 180,
                         {StaticAt(IDC_LABEL_X, 140, 10), EditAt(IDC_ELLIPSE_CENTERX, 164, 8),
                          StaticAt(IDC_LABEL_Y, 140, 26), EditAt(IDC_ELLIPSE_CENTERY, 164, 24),
                          EditAt(IDC_ELLIPSE_HALFX, 164, 44), EditAt(IDC_ELLIPSE_HALFY, 164, 60),
                          CheckAt(IDC_ARC_DIRECTION, 164, 76), EditAt(IDC_ARC_STARTANGLE, 164, 92, 50),
                          SpinAt(IDC_SPINARCSTART, 216, 92), EditAt(IDC_ARC_ENDANGLE, 164, 108, 50),
                          SpinAt(IDC_SPINARCEND, 216, 108), PictureAt(IDC_ARC_KIND0, 140, 130),
                          PictureAt(IDC_ARC_KIND1, 165, 130), PictureAt(IDC_ARC_KIND2, 190, 130)}));
    all.push_back(Dialog(IDD_DLGLINEARCSTYLE, 240, 150,
                         {PictureAt(IDC_ARROW_STYLE1, 7, 7), PictureAt(IDC_ARROW_STYLE2, 32, 7),
                          PictureAt(IDC_ARROW_STYLE3, 57, 7), EditAt(IDC_ARROW_HEADLENGTH, 170, 40),
                          EditAt(IDC_ARROW_HEADWIDTH, 170, 56), EditAt(IDC_ARROW_BARBDEPTH, 170, 72),
                          EditAt(IDC_ARROW_SHAFTWIDTH, 170, 110)}));

    all.push_back(Dialog(IDD_DLGPALSPLIT, 240, 130,
                         {PictureAt(IDC_PALSPLIT_HORZ, 150, 8, 22, PALSPLIT_CAPTION_HORZ),
                          PictureAt(IDC_PALSPLIT_VERT, 175, 8, 22, PALSPLIT_CAPTION_VERT),
                          PictureAt(IDC_PALSPLIT_ANGLED, 200, 8, 22, PALSPLIT_CAPTION_ANGLED),
                          EditAt(IDC_PALSPLIT_ANGLE, 150, 36, 50), SpinAt(IDC_SPINPALSPLITANGLE, 202, 36),
                          EditAt(IDC_PALSPLIT_WIDTH, 150, 54), EditAt(IDC_PALSPLIT_GAP, 150, 70)}));
    all.push_back(Dialog(IDD_DLGRINGSPLIT, 240, 130,
                         {EditAt(IDC_RINGSPLIT_FIRST, 160, 8), EditAt(IDC_RINGSPLIT_WIDTH, 160, 24),
                          EditAt(IDC_RINGSPLIT_GAP, 160, 40), CheckAt(IDC_RINGSPLIT_FLAG, 140, 60)}));
    all.push_back(Dialog(IDD_DLGRAYSPLIT, 240, 130,
                         {EditAt(IDC_RAYSPLIT_START, 160, 8, 50), SpinAt(IDC_SPINRAYSTART, 212, 8),
                          EditAt(IDC_RAYSPLIT_SECTOR, 160, 24, 50), SpinAt(IDC_SPINRAYSECTOR, 212, 24),
                          EditAt(IDC_RAYSPLIT_GAP, 160, 40, 50), SpinAt(IDC_SPINRAYGAP, 212, 40)}));
    all.push_back(Dialog(IDD_DLGTRANS2D, 220, 120,
                         {PictureAt(IDC_TRANS_ROTATE, 7, 7, 40), PictureAt(IDC_TRANS_SKEWX, 52, 7, 40),
                          PictureAt(IDC_TRANS_SKEWY, 97, 7, 40), EditAt(IDC_TRANS_ANGLE, 60, 55, 50),
                          SpinAt(IDC_SPINTRANSANGLE, 112, 55), EditAt(IDC_TRANS_X, 60, 71),
                          EditAt(IDC_TRANS_Y, 60, 87)}));
    all.push_back(Dialog(IDD_DLGSTRETCHPARA, 240, 170,
                         {PictureAt(IDC_STRETCH_XON, 7, 7, 40), PictureAt(IDC_STRETCH_YON, 52, 7, 40),
                          PictureAt(IDC_STRETCH_PROP, 97, 7, 40), EditAt(IDC_STRETCH_XPERCENT, 60, 55, 50),
                          SpinAt(IDC_SPINSTRETCHX, 112, 55), EditAt(IDC_STRETCH_YPERCENT, 60, 71, 50),
                          SpinAt(IDC_SPINSTRETCHY, 112, 71), CheckAt(IDC_STRETCH_BYSIZE, 7, 89),
                          EditAt(IDC_STRETCH_WIDTH, 60, 103), EditAt(IDC_STRETCH_HEIGHT, 60, 119),
                          EditAt(IDC_TRANS_X, 160, 103, 60), EditAt(IDC_TRANS_Y, 160, 119, 60)}));
    {
        std::vector<DialogItemTemplate> items;
        // The buttons stand at y 8, 38 and 68, and the edits added next at 20, 50 and 80, each 12
        // units below its own method. The first edit's WS_GROUP ends the radio group, so it has to
        // come after them.
        Radios(items, IDC_ROUND_METHOD, 3, 130, 8, 30);
        items.push_back(EditAt(IDC_ROUND_RADIUS, 150, 20));
        items.push_back(EditAt(IDC_ROUND_DISTANCE, 150, 50));
        items.push_back(EditAt(IDC_ROUND_PERCENT, 150, 80, 50));
        items.push_back(SpinAt(IDC_SPINROUNDPERCENT, 202, 80));
        all.push_back(Dialog(IDD_DLGROUNDANGLE, 240, 130, std::move(items)));
    }
    {
        // The colour box's height of 80 counts its dropped list, which is why it may reach y 214
        // in a dialog only 190 high.
        std::vector<DialogItemTemplate> items = {
            EditAt(IDC_PRINT_DRAWWIDTH, 60, 8),    EditAt(IDC_PRINT_DRAWHEIGHT, 160, 8),
            EditAt(IDC_PRINT_PAGEWIDTH, 60, 24),   EditAt(IDC_PRINT_PAGEHEIGHT, 160, 24),
            EditAt(IDC_PRINT_SCALE, 60, 40, 50),   SpinAt(IDC_SPINPRINTSCALE, 112, 40),
            CheckAt(IDC_PRINT_FIT, 160, 40),       EditAt(IDC_PRINT_OUTWIDTH, 60, 56),
            EditAt(IDC_PRINT_OUTHEIGHT, 160, 56),  EditAt(IDC_PRINT_SHEETS, 60, 72, 50),
            CheckAt(IDC_PRINT_FLAG1, 7, 90),       CheckAt(IDC_PRINT_FLAG2, 7, 104),
            EditAt(IDC_PRINT_NUMBER, 60, 118, 50), SpinAt(IDC_SPINPRINTNUMBER, 112, 118),
            CheckAt(IDC_PRINT_USECOLOR, 7, 136),
            {IDC_PRINT_COLOR, "ComboBox", "", kTab | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_VSCROLL, 70, 134, 80, 80},
        };
        Radios(items, IDC_PRINT_CHOICE, 5, 170, 90, 14);
        all.push_back(Dialog(IDD_DLGPRINTPARA, 250, 190, std::move(items)));
    }
    EditCommandTemplates(all);
    return all;
}

// ---- pictures: packed 24-bit DIBs drawn here

class Picture {
public:
    // Pixels are kept row by row with the top row first and start in the background colour. Dib
    // turns them into the stored byte layout.
    Picture(int width, int height, COLORREF back) : m_w(width), m_h(height), m_pixels(width * height, back) {}
    void Set(int x, int y, COLORREF c) {
        // Clipping belongs here because callers draw past the edge: an x beyond the width would
        // otherwise land in the next row, and a y beyond the height outside the vector.
        if (x >= 0 && y >= 0 && x < m_w && y < m_h)
            m_pixels[y * m_w + x] = c;
    }
    void Line(int x0, int y0, int x1, int y1, COLORREF c) {
        // One pixel is set for each step along the longer axis, both ends included, in either
        // direction. From 0, 0 to 4, 2 there are 4 steps, and y runs 0, 0, 1, 1, 2. With equal
        // ends steps is 0: the division is skipped and a single point is set.
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i)
            Set(x0 + (steps ? (x1 - x0) * i / steps : 0), y0 + (steps ? (y1 - y0) * i / steps : 0), c);
    }
    void Frame(int x0, int y0, int x1, int y1, COLORREF c) {
        Line(x0, y0, x1, y0, c);
        Line(x1, y0, x1, y1, c);
        Line(x1, y1, x0, y1, c);
        Line(x0, y1, x0, y0, c);
    }
    std::vector<BYTE> Dib() const {
        // DIB rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a row of 16,
        // while 32 pixels fill 96 exactly. The padding stays zero from the vector's fill.
        const int stride = (m_w * 3 + 3) & ~3;
        std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) + (size_t)stride * m_h, 0);
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = m_w;
        header.biHeight = m_h; // bottom-up
        header.biPlanes = 1;
        header.biBitCount = 24;
        header.biCompression = BI_RGB;
        memcpy(bytes.data(), &header, sizeof header);
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x) {
                const COLORREF c = m_pixels[y * m_w + x];
                // Turns the rows over, since a positive height means the bottom row comes first:
                // row 0 of the picture is written last.
                BYTE* p = bytes.data() + sizeof header + (size_t)(m_h - 1 - y) * stride + x * 3;
                // A 24-bit DIB stores blue, green, red, the reverse of the order in which RGB
                // takes them.
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
        return bytes;
    }

private:
    int m_w, m_h;
    std::vector<COLORREF> m_pixels;
};

constexpr int kIcon = 48; // pixels of one transform picture
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(160, 160, 160);
constexpr COLORREF kFace = RGB(212, 208, 200);

// Six 48 x 48 pictures side by side: rotation, horizontal skew, vertical skew, Y scaled, X scaled,
// proportions kept.
std::vector<BYTE> TransIcons() {
    Picture strip(6 * kIcon, kIcon, kWhite);
    // The bottom left corner stays at 12, 36. With dx 10 the top edge runs from 22 to 46 and the
    // bottom from 12 to 36; with dy 10 the right edge runs from 2 to 26. Larger shifts could stray
    // into the neighbouring picture, as Set clips only at the edge of the whole strip.
    auto square = [&](int x0, int dx, int dy) { // a square, its top edge moved by dx and its right by dy
        strip.Line(x0 + 12 + dx, 12, x0 + 36 + dx, 12 - dy, kBlack);
        strip.Line(x0 + 36 + dx, 12 - dy, x0 + 36, 36 - dy, kBlack);
        strip.Line(x0 + 36, 36 - dy, x0 + 12, 36, kBlack);
        strip.Line(x0 + 12, 36, x0 + 12 + dx, 12, kBlack);
    };
    square(0, 0, 0);
    strip.Line(24, 24, 40, 8, kBlack); // the turn
    square(48, 10, 0);
    square(96, 0, 10);
    // From here the x offsets 144, 192 and 240 are the left edges of the fourth, fifth and sixth
    // picture.
    strip.Line(144 + 24, 6, 144 + 24, 42, kBlack);
    strip.Line(192 + 6, 24, 192 + 42, 24, kBlack);
    strip.Frame(240 + 10, 10, 240 + 38, 38, kBlack);
    strip.Line(240 + 10, 38, 240 + 38, 10, kBlack);
    return strip.Dib();
}

// A picture of the parallel split buttons in one of its states: strips horizontal, vertical or slanted.
std::vector<BYTE> SplitPicture(int direction, char state) {
    constexpr int size = 32;
    Picture picture(size, size, state == 'D' ? kFace : kWhite);
    const COLORREF ink = state == 'X' ? kGrey : kBlack;
    // The strips lie at 6, 14, 22 and 30. A slanted one leans 12 pixels over the height: the first
    // goes from x 0 at the bottom to 12 at the top, the last from 24 to 36, where Set cuts it off
    // at the edge.
    for (int k = 6; k < size; k += 8)
        if (direction == 0)
            picture.Line(3, k, size - 4, k, ink);
        else if (direction == 1)
            picture.Line(k, 3, k, size - 4, ink);
        else
            picture.Line(k - 6, size - 4, k + 6, 3, ink);
    // Drawn last so that it covers the ends of slanted strips on the border. State 'F' differs
    // from 'U' only in this blue frame.
    picture.Frame(0, 0, size - 1, size - 1, state == 'F' ? RGB(0, 0, 255) : ink);
    return picture.Dib();
}

// The edit commands' picture buttons: a name (caption) and a number of nested frames telling them apart.
struct CommandPicture {
    std::string caption;
    int frames;
};

// The number of frames starts again at 1 for each caption, so it tells apart the buttons of one
// row, not those of different rows.
std::vector<CommandPicture> CommandPictures() {
    std::vector<CommandPicture> pictures;
    for (int i = 0; i < 4; ++i)
        pictures.push_back({OFFSETMODE_CAPTION + std::to_string(i), i + 1});
    for (int i = 0; i < 2; ++i)
        pictures.push_back({OFFSETSTYLE_CAPTION + std::to_string(i), i + 1});
    for (int i = 0; i < 3; ++i)
        pictures.push_back({TEXTSPLIT_CAPTION + std::to_string(i), i + 1});
    return pictures;
}

// Up ('U') on white, down ('D') on the face colour.
std::vector<BYTE> CommandPictureDib(int frames, char state) {
    constexpr int size = 32;
    Picture picture(size, size, state == 'D' ? kFace : kWhite);
    // The frames run from 4 to 27, 8 to 23 and 12 to 19; the fourth, from 16 to 15, closes up to a
    // block of 2 by 2 pixels in the middle. A fifth would grow again instead of nesting.
    for (int k = 0; k < frames; ++k)
        picture.Frame(4 + 4 * k, 4 + 4 * k, size - 5 - 4 * k, size - 5 - 4 * k, kBlack);
    picture.Frame(0, 0, size - 1, size - 1, kGrey);
    return picture.Dib();
}

// Must give exactly the names that RegisterMoreToolDialogs registers, or a picture stays behind
// after unregistering. That is the strip, 3 split captions in 4 states and 9 command pictures in
// 2, 31 names in all.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names = {BMP_TRANS2DICON};
    for (const char* caption : {PALSPLIT_CAPTION_HORZ, PALSPLIT_CAPTION_VERT, PALSPLIT_CAPTION_ANGLED})
        for (char state : {'U', 'D', 'F', 'X'})
            names.push_back(std::string(caption) + state);
    for (const CommandPicture& picture : CommandPictures())
        for (char state : {'U', 'D'})
            names.push_back(picture.caption + state);
    return names;
}

} // namespace

namespace flatcanvasres {

void RegisterMoreToolDialogs() {
    for (const DialogTemplate& t : Templates())
        winport::RegisterDialogTemplate(t);
    const std::vector<BYTE> icons = TransIcons();
    ::RegisterBitmapResource(BMP_TRANS2DICON, icons.data(), icons.size());
    // The position in this array is the direction number passed to SplitPicture: 0 horizontal, 1
    // vertical, 2 slanted. Reordering it would put the wrong strips under a caption.
    const char* captions[3] = {PALSPLIT_CAPTION_HORZ, PALSPLIT_CAPTION_VERT, PALSPLIT_CAPTION_ANGLED};
    for (int direction = 0; direction < 3; ++direction)
        for (char state : {'U', 'D', 'F', 'X'}) {
            const std::vector<BYTE> dib = SplitPicture(direction, state);
            ::RegisterBitmapResource((std::string(captions[direction]) + state).c_str(), dib.data(),
                                            dib.size());
        }
    for (const CommandPicture& picture : CommandPictures())
        for (char state : {'U', 'D'}) {
            const std::vector<BYTE> dib = CommandPictureDib(picture.frames, state);
            ::RegisterBitmapResource((picture.caption + state).c_str(), dib.data(), dib.size());
        }
}

// Works from the same template and picture lists as the registration and needs no record of what
// was registered; of each template only the id is used.
void UnregisterMoreToolDialogs() {
    for (const DialogTemplate& t : Templates())
        winport::UnregisterDialogTemplate(t.id);
    for (const std::string& name : PictureNames())
        ::UnregisterBitmapResource(name.c_str());
}

} // namespace flatcanvasres
