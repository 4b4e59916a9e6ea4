// The resource library of the tool-path library. Loaded from the language folder, it registers the
// templates of the path parameter pages (control ids, kinds and places in dialog units; no texts) and
// the strings the library asks for by id, and takes them back when it is unloaded.
#include "lasernewpageids.h"
#include "laserpageids.h"
#include "modepageids.h"
#include "outdlgids.h"
#include "outsetids.h"
#include "pathdlgids.h"
#include "pathpageids.h"
#include "routerdlgids.h"
#include "sheetpathsetids.h"
#include "pathsetids.h"
#include "colorfillids.h"
#include "winport.h"

#include <iterator>
#include <vector>

namespace {

using winport::DialogTemplate;

// The style shared by controls the Tab key stops at. Spins, later radio buttons and static texts
// are added without it, so the key passes over them.
constexpr DWORD kTab = WS_TABSTOP;
// ES_AUTOHSCROLL lets a text run on past the width of the box. Without it an edit takes no more
// characters once the visible width is full, which would cut off folder and program paths.
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;

// A page template whose controls stand in rows; every control that is no later radio button starts a
// group, so that a radio group ends where the next control begins.
struct Page {
    // The template built so far. The order of its items is the tab order of the dialog and decides
    // which radio buttons belong to one group, so moving a row in a chain changes both.
    DialogTemplate t;
    // Top of the row the next control goes to, in dialog units. Code that places two columns sets
    // it back by hand, and code that pushes items straight into t must advance it itself.
    int y = 7;
    // The style is that of a page inside another dialog: DS_CONTROL with WS_CHILD lets the
    // keyboard move through the page's controls as part of the parent. Stand-alone dialogs replace
    // it afterwards, through Modal or OutDialog. The height is not checked against the rows, so
    // whoever adds rows must add up their steps and raise cy when they pass it.
    explicit Page(UINT id, int cx = 250, int cy = 170) {
        t.id = id;
        t.style = WS_CHILD | DS_CONTROL | WS_CAPTION;
        t.cx = cx;
        t.cy = cy;
    }
    // Puts the control at the current row and leaves y alone, which is what lets a second control
    // stand beside it. The call that ends the row, such as Push, Edit or Next, does the moving.
    // The text stays empty for every control added this way.
    Page& Add(int id, const char* cls, DWORD style, int x, int cx, int cy) {
        t.items.push_back({id, cls, "", style, x, y, cx, cy});
        return *this;
    }
    // Steps must be larger than the height of what was placed: 15 clears an edit of 12, 13 clears
    // a check box or radio button of 10.
    Page& Next(int dy = 15) {
        y += dy;
        return *this;
    }
    // Places the edit and ends the row, so anything meant to stand on the same line has to be
    // added before it. With the default place it covers x 120 to 180.
    Page& Edit(int id, int x = 120, int cx = 60) {
        return Add(id, "Edit", kEdit | WS_GROUP, x, cx, 12).Next();
    }
    // An edit with a spin of its own beside it.
    Page& SpinEdit(int id, int spin, int x = 120) {
        // The edit takes 50 and the spin the next 10, so the pair is as wide as a plain edit of 60
        // and the right edges line up: at x 120 the edit ends at 170 and the spin at 180.
        Add(id, "Edit", kEdit | WS_GROUP, x, 50, 12);
        // The spin has no UDS_AUTOBUDDY or UDS_SETBUDDYINT style, so the template alone does not
        // tie it to its edit; standing beside it is only a matter of place. It is no tab stop
        // either, so the keyboard goes to the edit.
        return Add(spin, "msctls_updown32", WS_GROUP, x + 50, 10, 12).Next();
    }
    // Check boxes stand at the left margin on a row of their own, and the edit that may belong to
    // one follows on the next row at x 120.
    Page& Check(int id) { return Add(id, "Button", kTab | WS_GROUP | BS_AUTOCHECKBOX, 7, 100, 10).Next(13); }
    // The ids must follow each other without a gap, because button i gets first + i. Only the
    // first button has WS_GROUP and a tab stop: WS_GROUP on a later one would split the set, and
    // two buttons could then be checked at once. The buttons are 60 apart, so four would still fit
    // a page of 250, the last from 187 to 242.
    Page& Radios(int first, int count) {
        for (int i = 0; i < count; ++i)
            t.items.push_back({first + i, "Button", "",
                               (DWORD)(BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | kTab : 0)), 7 + 60 * i, y,
                               55, 10});
        // The loop pushes its items directly and leaves y alone, so the whole set shares one row
        // and the step is taken once here.
        return Next(13);
    }
    // The step is 20 because the trackbar is 16 high; the default step of 15 would let the next
    // row cut into it.
    Page& Slider(int id) {
        return Add(id, "msctls_trackbar32", kTab | WS_GROUP | TBS_HORZ | TBS_AUTOTICKS, 7, 120, 16).Next(20);
    }
    // The height of 60 counts the opened list, not the closed field, so the row still advances by
    // the plain 15. CBS_DROPDOWNLIST allows a choice from the list but no typed text.
    Page& Combo(int id) {
        return Add(id, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, 120, 100, 60).Next();
    }
    // The button goes to the right of the default edit column and ends the row. After an Add it
    // therefore stands beside that control; after an Edit, which has already moved on, it stands
    // one row lower.
    Page& Push(int id, int x = 190) {
        return Add(id, "Button", kTab | WS_GROUP | BS_PUSHBUTTON, x, 40, 14).Next(18);
    }
};

// Each page has a Page of its own and so starts again at y 7. push_back takes the template as it
// is at that moment, so a row added to the Page after that call would not reach the list.
std::vector<DialogTemplate> Templates() {
    std::vector<DialogTemplate> all;
    // This page gets no controls from here: only its id, style and size are registered.
    all.push_back(Page(IDD_PAGE_PATHBASE).t);

    // Taller than the default because of its fifteen rows: eight of 13 and seven of 15 take 209,
    // so y runs from 7 to 216 and the last check box ends at 213. A default page of 170 would cut
    // off the last rows.
    Page cutPos(IDD_PAGE_CUTPOS, 250, 250);
    cutPos.Radios(IDC_CUTPOS_SIDE, 3)
        .Check(IDC_CUTPOS_OFFSET)
        .Edit(IDC_CUTPOS_OFFSETDIST)
        .Check(IDC_CUTPOS_LEADOPTION)
        .Check(IDC_CUTPOS_DIRECTION)
        .Check(IDC_CUTPOS_STAMP)
        .Edit(IDC_CUTPOS_STAMPFIRST)
        .Edit(IDC_CUTPOS_STAMPSECOND)
        .SpinEdit(IDC_CUTPOS_STAMPPERCENT, IDC_CUTPOS_STAMPSPIN)
        .Check(IDC_CUTPOS_ROUNDING)
        .Edit(IDC_CUTPOS_ROUNDRADIUS)
        .Check(IDC_CUTPOS_CORNERLOOP)
        .Edit(IDC_CUTPOS_LOOPLENGTH)
        .Edit(IDC_CUTPOS_LOOPANGLE)
        .Check(IDC_CUTPOS_OUTCHOICE);
    all.push_back(cutPos.t);

    Page entry(IDD_PAGE_ENTRYSTYLE);
    entry.Radios(IDC_ENTRY_STYLE, 3).SpinEdit(IDC_ENTRY_ANGLE, IDC_ENTRY_ANGLESPIN).Edit(IDC_ENTRY_LENGTH);
    all.push_back(entry.t);

    // Same rows as the entry page under ids of its own, so a change of layout in one has to be
    // repeated in the other by hand.
    Page exit(IDD_PAGE_EXITSTYLE);
    exit.Radios(IDC_EXIT_STYLE, 3).SpinEdit(IDC_EXIT_ANGLE, IDC_EXIT_ANGLESPIN).Edit(IDC_EXIT_LENGTH);
    all.push_back(exit.t);

    // The slider id is used again on the 25CUTPOS page below. Control ids need to be unique only
    // within one dialog, so the two do not collide, but code that looks the control up must ask
    // the right page.
    Page insert(IDD_PAGE_CUTINSERTDIST);
    insert.Check(IDC_INSERT_CHECK)
        .Edit(IDC_INSERT_DIST)
        .Slider(IDC_PRECISION_SLIDER)
        .Radios(IDC_CORNER_MODE, 3)
        .Edit(IDC_CORNER_VALUE);
    all.push_back(insert.t);

    Page comp(IDD_PAGE_SWEEPCOMPENSATE);
    comp.Edit(IDC_COMP_LENGTH)
        .SpinEdit(IDC_COMP_TIME1, IDC_COMP_TIME1SPIN)
        .SpinEdit(IDC_COMP_TIME2, IDC_COMP_TIME2SPIN);
    all.push_back(comp.t);

    Page sweep(IDD_PAGE_SWEEPSET);
    sweep.Check(IDC_SWEEP_FLAG).Edit(IDC_SWEEP_SPACING).Radios(IDC_SWEEP_DIRECTION, 2);
    all.push_back(sweep.t);

    Page image(IDD_PAGE_IMAGE2BW);
    image.Radios(IDC_IMAGE_MODE, 3)
        .Combo(IDC_IMAGE_DITHER)
        .Check(IDC_IMAGE_SMOOTH)
        .SpinEdit(IDC_IMAGE_LEVEL, IDC_IMAGE_LEVELSPIN);
    all.push_back(image.t);

    Page border(IDD_PAGE_IMAGEBORDER);
    border.Check(IDC_BORDER_CHECK).Edit(IDC_BORDER_WIDTH).Radios(IDC_BORDER_CHOICE, 2);
    all.push_back(border.t);

    Page line(IDD_PAGE_LINEDRILL);
    line.Check(IDC_LINEDRILL_FLAG)
        .Edit(IDC_LINEDRILL_SPACING)
        .Check(IDC_DRILL_SECOND)
        .Edit(IDC_DRILL_SECONDVALUE);
    all.push_back(line.t);

    // The last two rows carry the same ids as those of the line drill page above, so both pages
    // offer the second drill value under one pair of ids.
    Page region(IDD_PAGE_REGIONDRILL);
    region.Edit(IDC_REGION_COLSPACING)
        .Edit(IDC_REGION_ROWSPACING)
        .Check(IDC_REGION_FLAG1)
        .Check(IDC_REGION_FLAG2)
        .Check(IDC_DRILL_SECOND)
        .Edit(IDC_DRILL_SECONDVALUE);
    all.push_back(region.t);

    // The button falls on the row below the combo, at y 22, since Combo has already ended its row.
    // The edits then start at y 40.
    Page tool(IDD_PAGE_TOOLSLCT);
    tool.Combo(IDC_TOOL_COMBO).Push(IDC_TOOL_LIBRARY);
    tool.Edit(IDC_TOOL_CUTDEPTH)
        .Edit(IDC_TOOL_SECONDLENGTH)
        .Check(IDC_TOOL_LAYERED)
        .Edit(IDC_TOOL_PASSDEPTH)
        .Radios(IDC_TOOL_ORDER, 2);
    all.push_back(tool.t);

    Page machineSweep(IDD_PAGE_MACHINESWEEPSET);
    machineSweep.Check(IDC_SWEEP_FLAG)
        .SpinEdit(IDC_SWEEP_ANGLE, IDC_SWEEP_ANGLESPIN)
        .Edit(IDC_SWEEP_SPACING)
        .Radios(IDC_SWEEP_DIRECTION, 2);
    all.push_back(machineSweep.t);

    Page cut25(IDD_PAGE_25CUTPOS);
    cut25.Radios(IDC_25CUT_POS, 3).Slider(IDC_PRECISION_SLIDER);
    all.push_back(cut25.t);

    // The edits stand in a narrow column on the left: the preview fills the rest of the page.
    Page copy(IDD_PAGE_COPYADJUSTDIST, 250, 170);
    // Here 7 is the x position, not a width: edit and spin together cover 7 to 67, exactly as wide
    // as the two plain edits below them.
    copy.SpinEdit(IDC_COPY_COUNT, IDC_COPY_COUNTSPIN, 7)
        .Edit(IDC_COPY_XSPACING, 7)
        .Edit(IDC_COPY_YSPACING, 7);
    copy.Push(IDC_COPY_REFRESH, 7);
    all.push_back(copy.t);

    Page style(IDD_PAGE_FILEOUTSTYLE);
    style.Radios(IDC_FILEOUT_TYPE, 3);
    all.push_back(style.t);

    Page corSet(IDD_PAGE_FILEOUTCORSET);
    corSet.Check(IDC_FILEOUT_COORDCHECK).Radios(IDC_FILEOUT_COORDCHOICE, 2).Radios(IDC_FILEOUT_ZSIGN, 2);
    all.push_back(corSet.t);

    Page unit(IDD_PAGE_FILEOUTUNIT);
    unit.Edit(IDC_FILEOUT_HPGLUNITS)
        .Radios(IDC_FILEOUT_INCH, 2)
        .SpinEdit(IDC_FILEOUT_DECIMALS, IDC_FILEOUT_DECIMALSSPIN);
    all.push_back(unit.t);

    Page headTail(IDD_PAGE_FILEOUTHEADTAIL);
    headTail.Edit(IDC_FILEOUT_HEAD, 7, 230).Edit(IDC_FILEOUT_TAIL, 7, 230);
    all.push_back(headTail.t);

    Page finish(IDD_PAGE_FILEOUTFINISH);
    finish.Edit(IDC_FILEOUT_EXT);
    // Add leaves y where it is, so the browse button lands on the same row: the edit covers x 7 to
    // 177, the button starts at 190. Push then advances by 18. Using Edit here would drop the
    // button to the next row.
    finish.Add(IDC_FILEOUT_FOLDER, "Edit", kEdit | WS_GROUP, 7, 170, 12).Push(IDC_FILEOUT_BROWSEFOLDER);
    finish.Add(IDC_FILEOUT_PROGRAM, "Edit", kEdit | WS_GROUP, 7, 170, 12).Push(IDC_FILEOUT_BROWSEPROGRAM);
    finish.Edit(IDC_FILEOUT_NAME);
    all.push_back(finish.t);

    Page rotate(IDD_PAGE_ROTATECUT);
    rotate.Edit(IDC_ROTATE_SPEED, 120, 80)
        .Edit(IDC_ROTATE_ROUNDRADIUS)
        .Edit(IDC_ROTATE_LOOPANGLE)
        .Edit(IDC_ROTATE_LOOPLENGTH)
        .Edit(IDC_ROTATE_STAMPSECOND);
    all.push_back(rotate.t);
    return all;
}

// Several texts are printf formats, so the number, order and types of their placeholders are fixed
// by the calls that fill them in. A doubled percent sign prints one: "%d%%" with 50 gives "50%",
// and "%d %%%s" with 40 gives "40 %" with the string straight after it. The work area questions
// take two floating-point numbers, the lower place first.
const winport::StringTableEntry kStrings[] = {
    {IDS_IMAGE_DITHER_FIRST, "Threshold"},
    {IDS_IMAGE_DITHER_SECOND, "Ordered dither"},
    {IDS_FILEOUT_FOLDER_TITLE, "Choose the folder of the output files"},
    {IDS_ROTATECUT_NO_POWER,
     "The rotary cut runs at the power of the laser cut settings, and they hold none. "
     "Set the power in the laser cut sheet (its OK with nothing selected keeps it), "
     "then make the rotary cut again."},
    {IDS_ROTATECUT_POWER, "The rotary cut runs at the power of the laser cut settings: %d %%%s. Press OK to "
                          "make it at this power, or Cancel to go back; the power is set in the laser cut "
                          "sheet."},
    {IDS_SWEEP_NO_SPEED, "The sweep has no speed and would sweep nothing. Set the speed (above 0), then "
                         "confirm again."},
    {IDS_SWEEP_NO_SPACING, "The sweep has no line spacing and would sweep nothing. Set the line spacing "
                           "(above 0), then confirm again."},
    {IDS_PATHCONFIG_NONE_CHOSEN, "No configuration is chosen. Choose the configuration to change in the list "
                                 "first; Save as new keeps these values as a configuration of their own."},
    {IDS_PATHCONFIG_GONE, "The configuration \"%s\" was not changed: another program deleted or renamed it "
                          "since the list was read, and the file no longer holds it as listed. Nothing was "
                          "written; Save as new keeps these values as a configuration of their own."},
    {IDS_TMPL_GONE,
     "The template \"%s\" is no longer in the template file as it was listed: another program "
     "deleted or renamed it. Nothing was done; open the list again to see the templates as they "
     "are now."},
    {IDS_SWEEP_NO_POWER, "The sweep has no power and would burn nothing: neither this sweep nor the sweep "
                         "settings of the laser path sheet hold one. Set the power under More, then confirm "
                         "again."},
    {51015, "Path"},
    {51016, "Laser cut"},
    {51017, "Laser image"},
    {51018, "Laser sweep"},
    // The laser output's work area question, with the job's first and last place on that axis in mm: Yes
    // stops the output.
    {51020, "The job reaches from %.3f mm to %.3f mm in x, past the width of the machine's range of travel. "
            "Stop the output?"},
    {51021, "The job reaches from %.3f mm to %.3f mm in y, past the height of the machine's range of travel. "
            "Stop the output?"},
    {51022, "Laser point drill"},
    {51023, "Laser line drill"},
    {51024, "Laser region drill"},
    {51030, "No device is connected. Connect the machine first."},
    {51044, "The device is not open. Open the connection to the machine first."},
    // The main frame's status text while a job is written: the number of the path, the percent done.
    {51066, "Writing the job: path %d"},
    {51067, "Writing the cut job: %d%%"},
    {51199, "The laser mode of these paths was not stored with the drawing. Choose their modes again on the "
            "path sheet, then write the job:\n%s"},
};

// ---- laser mode list page, layer attribute pages, mode import and export, path sequence and path kind

// A modal dialog: the page's rows with OK and Cancel at the bottom right.
DialogTemplate Modal(Page& page) {
    // Replaces the page style as a whole, dropping WS_CHILD and DS_CONTROL, which a window of its
    // own must not have. The change is made to the caller's Page, not to a copy.
    page.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // The buttons go to the current row, not to a place measured from cy, so Modal has to be
    // called after the last row was added and only once per page. Across, they hang on the width:
    // at 200 wide, OK covers 100 to 145 and Cancel 150 to 195.
    page.Add(IDOK, "Button", kTab | WS_GROUP | BS_DEFPUSHBUTTON, page.t.cx - 100, 45, 14);
    page.Add(IDCANCEL, "Button", kTab | WS_GROUP | BS_PUSHBUTTON, page.t.cx - 50, 45, 14);
    return page.t;
}

// Builds the second group of templates in the same way as Templates, but mixes child pages with
// stand-alone dialogs: those that go through Modal get OK and Cancel, while the path sequence
// dialog sets its style itself.
std::vector<DialogTemplate> ModeTemplates() {
    std::vector<DialogTemplate> all;
    constexpr DWORD kList = kTab | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;

    Page mode(IDD_PAGE_LASERMODESET, 250, 230);
    // CBS_DROPDOWN lets the user type a new name as well as pick a listed one, which Combo with
    // its fixed list would not. The three buttons after it stand beside it, at y 7, 25 and 43.
    mode.Add(IDC_MODE_NAME, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7, 100,
             80);
    mode.Push(IDC_MODE_ADD, 115).Push(IDC_MODE_CHANGE, 115).Push(IDC_MODE_DELETE, 115);
    // Radios cannot place this set because it takes four consecutive ids. Here the column comes
    // from the id's distance to IDC_MODE_KIND for the first three, so those must be consecutive,
    // while the fourth is put in column 3 whatever its id is. The columns give x 7, 62, 117 and
    // 172.
    for (int id : {IDC_MODE_KIND, IDC_MODE_KIND2, IDC_MODE_KIND3, IDC_MODE_KIND4})
        mode.t.items.push_back({id, "Button", "",
                                (DWORD)(BS_AUTORADIOBUTTON | (id == IDC_MODE_KIND ? WS_GROUP | kTab : 0)),
                                7 + 55 * (id == IDC_MODE_KIND4 ? 3 : id - IDC_MODE_KIND), mode.y, 50, 10});
    // The four buttons were pushed directly and share one y, so the row is ended here; without
    // this the power edit would lie on the same line as the buttons.
    mode.Next(13);
    mode.SpinEdit(IDC_MODE_POWER, IDC_MODE_POWERSPIN)
        .SpinEdit(IDC_MODE_MINPOWER, IDC_MODE_MINPOWERSPIN)
        .SpinEdit(IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN)
        .SpinEdit(IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN)
        .Edit(IDC_MODE_PULSEFREQ)
        .Combo(IDC_MODE_OPTION)
        .Edit(IDC_MODE_OPTIONNUMBER)
        .Check(IDC_MODE_FLAG);
    all.push_back(mode.t);

    Page base(IDD_PAGE_LAYERBASEATTR);
    base.Edit(IDC_LAYER_NUMBER)
        .Combo(IDC_LAYER_CHOICE1)
        .Combo(IDC_LAYER_CHOICE2)
        .Edit(IDC_LAYER_VALUE)
        .Edit(IDC_LAYER_NAME);
    all.push_back(base.t);

    // Sixteen check boxes with consecutive ids from IDC_LAYER_IOFIRST. Sixteen steps of 13 end at
    // 215, which is why the page is 220 high instead of the default 170.
    Page io(IDD_PAGE_LAYERIOCTRL, 250, 220);
    for (int i = 0; i < 16; ++i)
        io.Check(IDC_LAYER_IOFIRST + i);
    all.push_back(io.t);

    Page time(IDD_PAGE_LAYERTIMECTRL);
    time.SpinEdit(IDC_LAYER_TIME1, IDC_LAYER_TIME1SPIN);
    // The static text is added before the edit because SpinEdit ends the row. It stands to the
    // right of the spin, from 190 to 245, and with a style of 0 it takes no focus. The second
    // frequency text works the same way.
    time.Add(IDC_LAYER_FREQ1, "Static", 0, 190, 55, 10).SpinEdit(IDC_LAYER_PERIOD1, IDC_LAYER_PERIOD1SPIN);
    time.SpinEdit(IDC_LAYER_PERCENT, IDC_LAYER_PERCENTSPIN);
    time.Add(IDC_LAYER_FREQ2, "Static", 0, 190, 55, 10).SpinEdit(IDC_LAYER_PERIOD2, IDC_LAYER_PERIOD2SPIN);
    all.push_back(time.t);

    // Export and import share one layout. Only import has the replace check box, so its OK and
    // Cancel stand one row lower, at y 145 instead of 132.
    for (UINT id : {(UINT)IDD_DLG_MODEEXPORT, (UINT)IDD_DLG_MODEIMPORT}) {
        Page port(id, 200, 170);
        // The list is drawn by its owner, and LBS_HASSTRINGS makes it keep the item texts all the
        // same; without that style an owner-drawn list holds only the item data and the texts
        // could not be read back from it.
        port.Add(IDC_MODEPORT_LIST, "ListBox", kList | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 7, 186, 120)
            .Next(125);
        if (id == IDD_DLG_MODEIMPORT)
            port.Check(IDC_MODEPORT_REPLACE);
        all.push_back(Modal(port));
    }

    Page seq(IDD_DLG_PATHSEQUENCE, 200, 90);
    // The style is set here rather than through Modal, so no OK and Cancel are added; the dialog
    // has a close button of its own among its rows.
    seq.t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    seq.SpinEdit(IDC_SEQ_CURRENT, IDC_SEQ_CURRENTSPIN, 7);
    seq.Push(IDC_SEQ_PREV, 7).Push(IDC_SEQ_NEXT, 7);
    // Back to the top for the second column at x 100. The left column has its edit at y 7 and
    // buttons at 22 and 40, and the right one repeats these places, so both must keep the same
    // kinds of rows to stay level.
    seq.y = 7;
    seq.SpinEdit(IDC_SEQ_NEW, IDC_SEQ_NEWSPIN, 100);
    seq.Push(IDC_SEQ_CHANGE, 100).Push(IDC_SEQ_CLOSE, 100);
    all.push_back(seq.t);

    Page kind(IDD_DLG_PATHSLCT, 200, 60);
    kind.Radios(IDC_PATHSLCT_KIND, 2);
    all.push_back(Modal(kind));
    return all;
}

// The texts of the mode options are found by offset from IDS_MODE_OPTION_FIRST, so their order
// carries meaning and a new one belongs at the end of the run. The limits of 10 characters and 16
// modes are plain words in the texts: a change of either limit has to be made here too.
const winport::StringTableEntry kModeStrings[] = {
    {IDS_LAYER_CHANGE, "Change"},
    {IDS_LAYER_DELETE, "Delete"},
    {IDS_LAYER_CAPTION, "Layer attributes"},
    {IDS_LAYER_CHOICE2_FIRST, "Off"},
    {IDS_LAYER_CHOICE2_SECOND, "On"},
    {IDS_LAYER_CHOICE1_FIRST, "Off"},
    {IDS_LAYER_CHOICE1_SECOND, "On"},
    {IDS_LAYER_TMPL, "Template"},
    {IDS_LAYER_TMPLNAME_EMPTY, "Please enter a template name."},
    {IDS_LAYER_NOT_STORED, "The values on the pages are not stored in the layer table. Press Change to store "
                           "them, or choose the layer in the list again to drop them."},
    {IDS_MODE_NAME_LONG, "A mode name has at most 10 characters."},
    {IDS_MODE_NAME_TAKEN, "A mode of this name exists already."},
    {IDS_MODE_LIST_FULL, "The list holds at most 16 modes."},
    {IDS_MODE_GONE_MEANWHILE,
     "The mode %s is no longer in the mode file: another program deleted or renamed it meanwhile.\n\nNothing "
     "was written. The list shows the mode file as it is now."},
    {IDS_MODE_CHANGED_MEANWHILE,
     "The mode %s was changed by another program meanwhile.\n\nNothing was written. The list shows the mode "
     "as it is stored now: make your change again to keep it."},
    {IDS_MODE_NONE_CHOSEN, "The list holds no mode to change. Type a name and press Add to keep these values "
                           "as a mode."},
    {IDS_MODE_CAPTION, "Laser modes"},
    {IDS_MODE_NAME_EMPTY, "A mode needs a name. Type its name in the mode list to keep these values as a "
                          "mode."},
    {IDS_MODE_KIND_NONE, "Choose the kind of the mode to keep these values as a mode."},
    {IDS_MODE_OPTION_FIRST, "None"},
    {IDS_MODE_OPTION_FIRST + 1, "Number"},
    {IDS_MODE_OPTION_FIRST + 2, "All"},
};

// The templates this library registered. The shared UI library registers lead pages of the same ids and
// controls for its own dialogs; whichever comes first keeps its template, and each takes back only its own.
std::vector<UINT> g_registered;

// Registers each template whose id is still free and keeps its id for the detach.
void RegisterFreeTemplates(const std::vector<DialogTemplate>& templates) {
    // Skipping a taken id is silent, and the caller is not told. The id is then missing from
    // g_registered as well, which is what keeps the detach from removing a template that belongs
    // to someone else.
    for (const DialogTemplate& t : templates)
        if (!winport::FindDialogTemplate(t.id)) {
            winport::RegisterDialogTemplate(t);
            g_registered.push_back(t.id);
        }
}

// ---- the output dialogs (laser, fold, slot, rebound test) and the device selection tool bar

struct OutDialog : Page {
    // Page sets the style of a child page first; it is replaced here, so every OutDialog is a
    // window of its own with a caption and a modal frame.
    explicit OutDialog(UINT id, int cx, int cy) : Page(id, cx, cy) {
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    }
    // Adds without ending the row, so that lists and buttons can stand side by side. The row
    // methods inherited from Page return a Page, so List and OkCancel cannot follow them in one
    // chain and are called on the OutDialog itself.
    OutDialog& List(int id, DWORD style, int x, int cx, int cy) {
        Add(id, "ListBox", kTab | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | style, x, cx, cy);
        return *this;
    }
    // Unlike Modal, this measures from the bottom edge and gives the buttons their texts, so it
    // does not matter when it is called or where y stands. At 260 by 200 the buttons start at x
    // 160 and 210, both at y 180; the rows must end above that line.
    OutDialog& OkCancel() {
        t.items.push_back({IDOK, "Button", "OK", kTab | WS_GROUP | BS_DEFPUSHBUTTON, t.cx - 100, t.cy - 20, 40, 14});
        t.items.push_back({IDCANCEL, "Button", "Cancel", kTab | WS_GROUP | BS_PUSHBUTTON, t.cx - 50, t.cy - 20, 40,
                           14});
        return *this;
    }
};

// The ring lists, their buttons and the settings the fold and slot dialogs share.
void RingOutControls(OutDialog& d) {
    // Both lists start at the same y, since List does not advance. They cover x 7 to 97 and 150 to
    // 240, and the four buttons go into the gap, from 102 to 142.
    d.List(IDC_RINGOUT_RINGS, LBS_EXTENDEDSEL, 7, 90, 120);
    d.List(IDC_RINGOUT_ORDER, LBS_EXTENDEDSEL, 150, 90, 120);
    for (int id : {IDC_RINGOUT_ADD, IDC_RINGOUT_REMOVE, IDC_RINGOUT_INCREASE, IDC_RINGOUT_DECREASE})
        d.Push(id, 102);
    // Jumps below the lists, which end at 127; the buttons between them left y at 79. The caller
    // goes on with its own rows from where this function ends, at y 208.
    d.y = 135;
    d.Edit(IDC_RINGOUT_TOTALALL, 7).Edit(IDC_RINGOUT_TOTALCHOSEN, 7).Edit(IDC_RINGOUT_SPEED, 7);
    d.Check(IDC_RINGOUT_SEND).Edit(IDC_RINGOUT_FILENAME, 7, 150);
}

std::vector<DialogTemplate> OutputTemplates() {
    std::vector<DialogTemplate> all;

    OutDialog laser(IDD_DLGLASEROUT, 260, 200);
    laser.Edit(IDC_LASEROUT_FILENAME, 7, 150).Push(IDC_LASEROUT_BROWSE);
    laser.SpinEdit(IDC_LASEROUT_UPSPEED, IDC_LASEROUT_UPSPEEDSPIN);
    laser.Radios(IDC_LASEROUT_CHOICE, 2);
    // The third button of the set has an id that need not follow the other two, so it is added by
    // hand. Radios has already moved on, hence y - 13 to get back to its row, and 127 is 7 + 60 *
    // 2, the third column. It has no WS_GROUP, so it joins the group, and it must come before the
    // next control that starts one.
    laser.t.items.push_back({IDC_LASEROUT_CHOICE3, "Button", "", BS_AUTORADIOBUTTON, 127, laser.y - 13, 55, 10});
    laser.Edit(IDC_LASEROUT_TEXT).Check(IDC_LASEROUT_CHECK1).Check(IDC_LASEROUT_CHECK2);
    laser.Radios(IDC_LASEROUT_RADIO2, 2).Combo(IDC_LASEROUT_DEVICE);
    all.push_back(laser.OkCancel().t);

    OutDialog path(IDD_DLGLASERPATH, 300, 220);
    // The tab control fills the dialog down to y 187; OK and Cancel are placed from the bottom
    // edge at y 200, clear of it.
    path.Add(IDC_LASERPATH_TAB, "SysTabControl32", kTab | WS_GROUP, 7, 286, 180);
    all.push_back(path.OkCancel().t);

    OutDialog fold(IDD_DLGFOLDOUT, 260, 300);
    RingOutControls(fold);
    fold.Edit(IDC_FOLDOUT_FOLD2, 7);
    // Read-only but still a tab stop, so the text can be selected and copied. The browse button
    // shares its row because Add does not advance.
    fold.Add(IDC_FOLDOUT_FOLDSET, "Edit", kEdit | WS_GROUP | ES_READONLY, 7, 150, 12).Push(IDC_RINGOUT_BROWSE);
    fold.Push(IDC_FOLDOUT_REBOUND, 7);
    all.push_back(fold.OkCancel().t);

    OutDialog slot(IDD_DLGSLOTOUT, 260, 300);
    RingOutControls(slot);
    slot.Edit(IDC_RINGOUT_SPEED2, 7).Edit(IDC_SLOTOUT_LENGTH, 7).Edit(IDC_SLOTOUT_MARK, 7);
    all.push_back(slot.OkCancel().t);

    OutDialog rebound(IDD_DLGREBOUNDTEST, 260, 220);
    rebound.Add(IDC_REBOUND_LIST, "SysListView32", kTab | WS_GROUP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 7,
                110, 150);
    rebound.y = 7;
    rebound.Edit(IDC_REBOUND_BEND, 180).Edit(IDC_REBOUND_VALUE, 180).Radios(IDC_REBOUND_MODE, 2);
    rebound.Edit(IDC_REBOUND_ARC, 180).Edit(IDC_REBOUND_COUNT, 180);
    for (int id : {IDC_REBOUND_ADD, IDC_REBOUND_DELETE, IDC_RINGOUT_BROWSE, IDC_REBOUND_SAVE, IDC_REBOUND_TEST})
        rebound.Push(id, 180);
    // Brings y back up for the path box, which stands under the list that ends at 157. It reaches
    // to x 167 and so stays clear of the button column at 180, whose last button is level with it.
    rebound.y = 165;
    rebound.Add(IDC_REBOUND_PATH, "Edit", kEdit | WS_GROUP | ES_READONLY, 7, 160, 12);
    all.push_back(rebound.OkCancel().t);
    return all;
}

// The limit of 8 letters or digits is stated only as text here and has to agree with the check
// that shows the message. The last text takes the bend as a string, not as a number.
const winport::StringTableEntry kOutputStrings[] = {
    {IDS_LASEROUT_BADNAME, "The file name must have at most 8 letters or digits, without spaces."},
    {IDS_MOVECTRL_TITLE, "Machine control"},
    {IDS_REBOUND_BENDHEAD, "Bend"},
    {IDS_REBOUND_VALUEHEAD, "Rebound"},
    {IDS_REBOUND_KEPT_MEANWHILE,
     "Another program changed the rows of bend %s in this file meanwhile: they are kept as it stored them.\n\nYour "
     "other changes were saved. The list shows the file as it is now: make your change again to keep it."},
};

// The device images, five pictures of 16 x 15 side by side.
std::vector<BYTE> DeviceImages() {
    // The bitmap serves only as the source of the conversion and is deleted before the return, so
    // the function keeps no GDI object and the caller owns the bytes.
    std::vector<BYTE> dib;
    HBITMAP bitmap = CreateBitmap(16 * 5, 15, 1, 32, nullptr);
    PackedDIBFromBitmap(bitmap, 24, dib);
    DeleteObject(bitmap);
    return dib;
}

// The templates go through RegisterFreeTemplates and are taken back by the detach through
// g_registered, and the strings by instance. The bitmap is tied to neither, so
// UnregisterOutputResources has to name it.
void RegisterOutputResources(HINSTANCE instance) {
    RegisterFreeTemplates(OutputTemplates());
    winport::RegisterStringTable(instance, kOutputStrings, std::size(kOutputStrings));
    winport::RegisterToolBar(IDR_TBAR_USBDEV, {ID_BTTN_USBDEV_ENUM, ID_BTTN_OPEN_DEVICE, ID_SEPARATOR});
    winport::RegisterToolBar(IDR_TBAR_USBDEVLIST, {ID_BTTN_USBDEV_ENUM, ID_SEPARATOR});
    const std::vector<BYTE> images = DeviceImages();
    RegisterBitmapResource(MAKEINTRESOURCE(IDB_USBDEV_IMAGES), images.data(), images.size());
}

// Must use the same id as the registration above. Templates and strings are left to the detach, so
// they are not repeated here.
void UnregisterOutputResources() {
    UnregisterBitmapResource(MAKEINTRESOURCE(IDB_USBDEV_IMAGES));
}

// ---- the all-in-one laser cut and sweep pages

std::vector<DialogTemplate> NewPageTemplates() {
    std::vector<DialogTemplate> all;
    // A combo that takes typed text, because a mode is also saved under a new name from this page;
    // it is shared by the cut and the sweep page.
    constexpr DWORD kModeList = kTab | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL;

    // The 32 rows below the buttons reach far beyond a default page. They start at y 43 and leave
    // y at 507, the last spin row ending at 504, so a height of 560 leaves room for three more
    // edits.
    Page cut(IDD_PAGE_LASERNEWCUTALL, 250, 560);
    cut.Add(IDC_NEW_MODELIST, "ComboBox", kModeList, 7, 100, 80);
    cut.Push(IDC_NEW_SAVEMODE, 115).Push(IDC_NEWCUT_DELMODE, 115);
    cut.Radios(IDC_NEWCUT_KIND, 2)
        .SpinEdit(IDC_NEW_POWER, IDC_NEW_POWERSPIN)
        .SpinEdit(IDC_NEW_MINPOWER, IDC_NEW_MINPOWERSPIN)
        .SpinEdit(IDC_NEWCUT_STARTPOWER, IDC_NEWCUT_STARTPOWERSPIN)
        .SpinEdit(IDC_NEWCUT_STARTTIME, IDC_NEWCUT_STARTTIMESPIN)
        .SpinEdit(IDC_NEWCUT_PULSEFREQ, IDC_NEWCUT_PULSEFREQSPIN)
        .Edit(IDC_NEW_SPEED)
        .Combo(IDC_NEWCUT_OPTION)
        .Edit(IDC_NEWCUT_OPTIONNUMBER)
        .Check(IDC_NEWCUT_FLAG)
        .Combo(IDC_NEWCUT_ENTRYSTYLE)
        .Edit(IDC_NEWCUT_ENTRYLENGTH)
        .SpinEdit(IDC_NEWCUT_ENTRYANGLE, IDC_NEWCUT_ENTRYANGLESPIN)
        .Combo(IDC_NEWCUT_EXITSTYLE)
        .Edit(IDC_NEWCUT_EXITLENGTH)
        .SpinEdit(IDC_NEWCUT_EXITANGLE, IDC_NEWCUT_EXITANGLESPIN)
        .Radios(IDC_NEWCUT_SIDE, 3)
        .Check(IDC_NEWCUT_OFFSET)
        .Edit(IDC_NEWCUT_OFFSETDIST)
        .Check(IDC_NEWCUT_CLOSECOMP)
        .Edit(IDC_NEWCUT_CLOSEDIST)
        .Combo(IDC_NEWCUT_SMOOTH)
        .Edit(IDC_NEWCUT_SMOOTHVALUE)
        .Edit(IDC_NEWCUT_PRECISION)
        .SpinEdit(IDC_NEW_LAYER, IDC_NEW_LAYERSPIN)
        .Check(IDC_NEWCUT_LEADOPTION)
        .Check(IDC_NEWCUT_DIRECTION)
        .Check(IDC_NEWCUT_STAMP)
        .Edit(IDC_NEW_EXTRALENGTH)
        .Edit(IDC_NEWCUT_STAMPFIRST)
        .Edit(IDC_NEWCUT_STAMPSECOND)
        .SpinEdit(IDC_NEWCUT_VIRTUALPOWER, IDC_NEWCUT_VIRTUALPOWERSPIN);
    all.push_back(cut.t);

    // Shares the ids of the mode list, power, speed, extra length and layer controls with the cut
    // page; the NEWSWEEP ids are its own. The rows run to y 275, the list from there to 355.
    Page sweep(IDD_PAGE_LASERNEWSWEEPALL, 250, 420);
    sweep.Add(IDC_NEW_MODELIST, "ComboBox", kModeList, 7, 100, 80);
    sweep.Push(IDC_NEW_SAVEMODE, 115).Push(IDC_NEWSWEEP_DELMODE, 115);
    sweep.Radios(IDC_NEWSWEEP_KIND, 2)
        .SpinEdit(IDC_NEW_POWER, IDC_NEW_POWERSPIN)
        .SpinEdit(IDC_NEW_MINPOWER, IDC_NEW_MINPOWERSPIN)
        .Edit(IDC_NEW_SPEED)
        .Edit(IDC_NEWSWEEP_LINESPACE)
        .Check(IDC_NEWSWEEP_OPTION)
        .Edit(IDC_NEWSWEEP_DEPTH)
        .Radios(IDC_NEWSWEEP_DIRECTION, 2)
        .Check(IDC_NEWSWEEP_FLAG)
        .Edit(IDC_NEW_EXTRALENGTH)
        .SpinEdit(IDC_NEW_LAYER, IDC_NEW_LAYERSPIN)
        .Edit(IDC_NEWSWEEP_ROWSPEED)
        .Edit(IDC_NEWSWEEP_ROWYSPEED)
        .Edit(IDC_NEWSWEEP_ROWBACKLASH)
        .Edit(IDC_NEWSWEEP_ROWLEAD)
        .Edit(IDC_NEWSWEEP_ROWLAG);
    // Next(85) steps over the list of 80, after which the three buttons stand at y 360, 378 and
    // 396. LVS_SINGLESEL keeps the selection to one row, so the change and delete buttons have one
    // row to act on.
    sweep.Add(IDC_NEWSWEEP_LIST, "SysListView32", kTab | WS_GROUP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 7,
              230, 80)
        .Next(85);
    sweep.Push(IDC_NEWSWEEP_ADD).Push(IDC_NEWSWEEP_CHANGE).Push(IDC_NEWSWEEP_DELROW);
    all.push_back(sweep.t);
    return all;
}

// Each run is counted from its FIRST id, so position is meaning. The five sweep column heads stand
// in the same order as the five ROW edits of the sweep page: speed, y speed, backlash, lead, lag.
// A column added to one needs its partner in the other.
const winport::StringTableEntry kNewPageStrings[] = {
    {IDS_NEW_LEADSTYLE_FIRST, "None"},
    {IDS_NEW_LEADSTYLE_FIRST + 1, "Line"},
    {IDS_NEW_LEADSTYLE_FIRST + 2, "Arc"},
    {IDS_NEW_SWEEPCOLUMN_FIRST, "Speed"},
    {IDS_NEW_SWEEPCOLUMN_FIRST + 1, "Y speed"},
    {IDS_NEW_SWEEPCOLUMN_FIRST + 2, "Backlash"},
    {IDS_NEW_SWEEPCOLUMN_FIRST + 3, "Lead time"},
    {IDS_NEW_SWEEPCOLUMN_FIRST + 4, "Lag time"},
    {IDS_NEW_SMOOTH_FIRST, "None"},
    {IDS_NEW_SMOOTH_FIRST + 1, "Round corners"},
    {IDS_NEW_SMOOTH_FIRST + 2, "Curves to arcs"},
};

// Has no counterpart for the detach: what it registers goes back through g_registered and the
// string table of the instance. The same holds for the output settings below.
void RegisterNewPageResources(HINSTANCE instance) {
    RegisterFreeTemplates(NewPageTemplates());
    winport::RegisterStringTable(instance, kNewPageStrings, std::size(kNewPageStrings));
}

// The strings go back with the library's string table.
// ---- output settings pages and light-guide-plate wizard pages

std::vector<DialogTemplate> OutSetTemplates() {
    std::vector<DialogTemplate> all;
    Page scope(IDD_PAGE_OUTSCOPE);
    scope.Radios(IDC_OUTSCOPE_CHOICE, 2)
        .Edit(IDC_OUTSCOPE_LAYERS, 120, 100)
        .Check(IDC_OUTSCOPE_OPTION1)
        .Check(IDC_OUTSCOPE_OPTION2)
        .Check(IDC_OUTSCOPE_OPTION3)
        .Edit(IDC_OUTSCOPE_LENGTH);
    all.push_back(scope.t);

    Page para(IDD_PAGE_OUTPARASET);
    para.SpinEdit(IDC_OUTPARA_UPSPEED, IDC_OUTPARA_UPSPEEDSPIN).Edit(IDC_OUTPARA_FOCUS).Check(IDC_OUTPARA_AUTOFOCUS);
    all.push_back(para.t);

    Page pos(IDD_PAGE_OUTPOSSET);
    pos.Check(IDC_OUTPOS_OPTIONA).Radios(IDC_OUTPOS_CHOICEA, 2).Check(IDC_OUTPOS_OPTIONB).Radios(IDC_OUTPOS_CHOICEB, 2);
    all.push_back(pos.t);

    Page device(IDD_PAGE_OUTDEVICE);
    device.Combo(IDC_OUTDEV_DEVICE)
        .Edit(IDC_OUTDEV_FILENAME, 120, 100)
        .Push(IDC_OUTDEV_BROWSE)
        .Check(IDC_OUTDEV_SEND)
        .Check(IDC_OUTDEV_STDTEXT)
        .Combo(IDC_OUTDEV_TYPE)
        .Push(IDC_OUTDEV_TYPESET);
    all.push_back(device.t);

    // Next(125) clears the list of 120 and leaves a gap of 5 before the library button.
    Page tools(IDD_PAGE_OUTTOOLSLCT);
    tools.Add(IDC_OUTTOOL_LIST, "SysListView32", kTab | WS_GROUP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL, 7, 180,
              120)
        .Next(125)
        .Push(IDC_OUTTOOL_LIBRARY);
    all.push_back(tools.t);

    Page src(IDD_PAGE_LIGHTSRC);
    // The two buttons are placed by hand, so their ids need not be consecutive as Radios would
    // demand. The second has no WS_GROUP and stays in the first one's group; the x values 7 and 67
    // are those Radios would give.
    src.Add(IDC_LIGHT_SRCTYPE, "Button", BS_AUTORADIOBUTTON | WS_GROUP | kTab, 7, 55, 10)
        .Add(IDC_LIGHT_SRCEDGES, "Button", BS_AUTORADIOBUTTON, 67, 55, 10)
        .Next(13);
    // The four edge ids are named one by one, whereas the nine point ids after them are counted up
    // from IDC_LIGHT_POINT0 and must therefore form an unbroken run.
    for (int id : {IDC_LIGHT_EDGE0, IDC_LIGHT_EDGE1, IDC_LIGHT_EDGE2, IDC_LIGHT_EDGE3})
        src.Check(id);
    for (int k = 0; k < 9; ++k)
        src.Check(IDC_LIGHT_POINT0 + k);
    all.push_back(src.t);

    Page graph(IDD_PAGE_LIGHTBASEGRAPH);
    graph.Combo(IDC_LIGHT_GRAPH).Check(IDC_LIGHT_GRAPHOPTION).Edit(IDC_LIGHT_GRAPHVALUE);
    for (int id : {IDC_LIGHT_GRAPHLEN1, IDC_LIGHT_GRAPHLEN2, IDC_LIGHT_GRAPHLEN3, IDC_LIGHT_GRAPHLEN4})
        graph.Edit(id);
    all.push_back(graph.t);

    Page arrange(IDD_PAGE_LIGHTARRANGE);
    arrange.Check(IDC_LIGHT_ARROPTION).Combo(IDC_LIGHT_ARRANGE).Edit(IDC_LIGHT_ARRVALUE);
    for (int id : {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4})
        arrange.Edit(id);
    all.push_back(arrange.t);
    return all;
}

// The shapes and arrangements are runs counted from their FIRST ids, four and two entries long.
// The text for a vanished type takes the type's name as a string.
const winport::StringTableEntry kOutSetStrings[] = {
    {IDS_OUTSET_TYPESHEET, "Text output type"},
    {IDS_OUTSET_NOTOOL, "Choose at least one tool."},
    {IDS_OUTSET_NOTYPE, "No type is chosen in the list, so no type was changed: the settings hold for this "
                        "output only. Choose the type to change, or add the settings as a new type."},
    {IDS_OUTSET_TYPE_GONE, "The type \"%s\" was not changed: another program deleted or renamed it while "
                           "its settings were open, and the type file no longer holds it as listed. Nothing "
                           "was stored; the settings hold for this output only."},
    {IDS_LIGHT_GRAPH_FIRST, "Ellipse"},
    {IDS_LIGHT_GRAPH_FIRST + 1, "Diamond"},
    {IDS_LIGHT_GRAPH_FIRST + 2, "Rectangle"},
    {IDS_LIGHT_GRAPH_FIRST + 3, "Hexagon"},
    {IDS_LIGHT_ARRANGE_FIRST, "Rows"},
    {IDS_LIGHT_ARRANGE_FIRST + 1, "Staggered"},
};

void RegisterOutSetResources(HINSTANCE instance) {
    RegisterFreeTemplates(OutSetTemplates());
    winport::RegisterStringTable(instance, kOutSetStrings, std::size(kOutSetStrings));
}

// ---- laser parameter pages
std::vector<DialogTemplate> LaserPageTemplates() {
    std::vector<DialogTemplate> all;
    // The four base pages differ only in the rows added at the end of the loop body, so a row
    // added before those tests appears on all four.
    for (UINT id : {(UINT)IDD_PAGE_LASERBASE, (UINT)IDD_PAGE_LASERDRILLBASE, (UINT)IDD_PAGE_LASERIMAGEBASE,
                    (UINT)IDD_PAGE_LASERSWEEPBASE}) {
        Page p(id, 300, 300);
        p.Edit(IDC_LASER_NAME)
            .SpinEdit(IDC_LASER_SPEED, IDC_LASER_SPEEDSPIN)
            .SpinEdit(IDC_LASER_LAYER, IDC_LASER_LAYERSPIN)
            .SpinEdit(IDC_LASER_PRIORITY, IDC_LASER_PRIORITYSPIN)
            .Edit(IDC_LASER_EXTRALEN);
        // The combo, its buttons and the mode rows down to the flag repeat the layout of the laser
        // mode page in ModeTemplates, mostly with the same control ids. A new mode value has to be
        // added in both places.
        p.Add(IDC_LASER_MODE, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7, 100,
              80);
        p.Push(IDC_MODE_ADD, 115).Push(IDC_MODE_CHANGE, 115).Push(IDC_MODE_DELETE, 115);
        p.Push(IDC_LASER_LAYERTABLE, 115).Push(IDC_LASER_MODETABLE, 115);
        // Column 3 is fixed for the fourth button and the others are placed by id distance, as on
        // the laser mode page. The row is ended by the Next after the loop.
        for (int k : {IDC_MODE_KIND, IDC_MODE_KIND2, IDC_MODE_KIND3, IDC_MODE_KIND4})
            p.t.items.push_back({k, "Button", "",
                                 (DWORD)(BS_AUTORADIOBUTTON | (k == IDC_MODE_KIND ? WS_GROUP | kTab : 0)),
                                 7 + 55 * (k == IDC_MODE_KIND4 ? 3 : k - IDC_MODE_KIND), p.y, 50, 10});
        p.Next(13);
        p.SpinEdit(IDC_MODE_POWER, IDC_MODE_POWERSPIN)
            .SpinEdit(IDC_MODE_MINPOWER, IDC_MODE_MINPOWERSPIN)
            .SpinEdit(IDC_MODE_STARTPOWER, IDC_MODE_STARTPOWERSPIN)
            .SpinEdit(IDC_MODE_STARTTIME, IDC_MODE_STARTTIMESPIN)
            .Edit(IDC_MODE_PULSEFREQ)
            .Combo(IDC_MODE_OPTION)
            .Edit(IDC_MODE_OPTIONNUMBER)
            .Check(IDC_MODE_FLAG);
        // The closing rows by kind: hole diameter for drilling, line spacing for an image, and a
        // depth with its switch for a sweep. The laser cut base page matches none of the tests and
        // ends with the mode flag.
        if (id == IDD_PAGE_LASERDRILLBASE)
            p.Edit(IDC_LASER_HOLEDIA);
        if (id == IDD_PAGE_LASERIMAGEBASE)
            p.Edit(IDC_LASER_LINESPACE);
        if (id == IDD_PAGE_LASERSWEEPBASE)
            p.Check(IDC_LASER_DEPTHON).Edit(IDC_LASER_DEPTH);
        all.push_back(p.t);
    }

    Page power(IDD_PAGE_LASERPOWER);
    // Same control id as on the base pages, but CBS_DROPDOWNLIST: here a mode can only be chosen,
    // while the base pages also take a typed name. The sweep power page does the same.
    power.Add(IDC_LASER_MODE, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 100, 80).Next();
    power.SpinEdit(IDC_POWER_POWER, IDC_POWER_POWERSPIN)
        .Check(IDC_POWER_CONSTANT)
        .SpinEdit(IDC_POWER_MIN, IDC_POWER_MINSPIN)
        .Push(IDC_POWER_CURVE)
        .Push(IDC_LASER_MODETABLE);
    all.push_back(power.t);

    Page sweep(IDD_PAGE_SWEEPLASERPOWER);
    sweep.Add(IDC_LASER_MODE, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 100, 80).Next();
    sweep.Check(IDC_LASER_DEPTHON)
        .Edit(IDC_LASER_DEPTH)
        .SpinEdit(IDC_POWER_FIRST, IDC_POWER_FIRSTSPIN)
        .SpinEdit(IDC_POWER_MIN, IDC_POWER_MINSPIN)
        .SpinEdit(IDC_POWER_MAX, IDC_POWER_MAXSPIN)
        .Push(IDC_POWER_CURVE)
        .Push(IDC_LASER_MODETABLE);
    all.push_back(sweep.t);

    Page table(IDD_DLG_POWERTABLE, 360, 200);
    table.Add(IDC_PTABLE_LIST, "ListBox", kTab | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 250, 100, 150);
    // y is set to 160 twice so that both spin edits share a row below the list: x takes 7 to 67, y
    // takes 80 to 140.
    table.y = 160;
    table.SpinEdit(IDC_PTABLE_X, IDC_PTABLE_XSPIN, 7);
    table.y = 160;
    table.SpinEdit(IDC_PTABLE_Y, IDC_PTABLE_YSPIN, 80);
    table.Add(IDC_PTABLE_RECORD, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7,
              100, 80);
    table.Push(IDC_PTABLE_SAVE, 115);
    // Back up to the row of the record combo, because the save button has already moved on. Save
    // covers 115 to 155 and save as new 160 to 200.
    table.y = 175;
    table.Push(IDC_PTABLE_SAVENEW, 160);
    all.push_back(Modal(table));
    return all;
}

// Only templates are registered, and these are kept by dialog id alone, so no instance is needed
// and the general detach loop is enough.
void RegisterLaserPageResources() {
    RegisterFreeTemplates(LaserPageTemplates());
}

// ---- path dialogs: the base with its configurations, the laser path dialogs, the letter cut position
// What every path dialog has: the configuration combo, priority, layer, Replace and the template button,
// then the kind's own rows.
Page PathDialogPage(UINT id) {
    // The returned Page still stands open at y 73, below the replace button, and callers add their
    // own rows from there. A row added here moves those of every path dialog, the router ones
    // included.
    Page p(id, 260, 200);
    p.Add(IDC_PATHDLG_CONFIG, "ComboBox", kTab | WS_GROUP | CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 7, 150,
          80);
    p.Push(IDC_PATHDLG_TEMPLATE, 165);
    p.SpinEdit(IDC_PATHDLG_PRIORITY, IDC_PATHDLG_PRIORITYSPIN).SpinEdit(IDC_PATHDLG_LAYER, IDC_PATHDLG_LAYERSPIN);
    p.Push(IDC_PATHDLG_REPLACE, 7);
    return p;
}

std::vector<DialogTemplate> PathDialogTemplates() {
    const auto base = PathDialogPage;
    std::vector<DialogTemplate> all;
    // Modal takes its Page by reference, so the result of base needs a name first; a temporary
    // could not be passed.
    Page plain = base(IDD_DLG_PATHBASE);
    all.push_back(Modal(plain));
    // The laser cut has no hole diameter, so its More button stands one row higher than on the
    // drill dialogs, at y 88 instead of 103. Modal comes last because its buttons take the row
    // after More.
    for (UINT id : {(UINT)IDD_DLG_LASERCUT, (UINT)IDD_DLG_POINTDRILL, (UINT)IDD_DLG_LINEDRILL,
                    (UINT)IDD_DLG_REGIONDRILL}) {
        Page p = base(id);
        p.SpinEdit(IDC_PATHDLG_SPEED, IDC_PATHDLG_SPEEDSPIN);
        if (id != IDD_DLG_LASERCUT)
            p.Edit(IDC_PATHDLG_HOLEDIA);
        p.Push(IDC_PATHDLG_MORE, 7);
        all.push_back(Modal(p));
    }
    for (UINT id : {(UINT)IDD_DLG_LASERSWEEP, (UINT)IDD_DLG_LASERIMAGESWEEP}) {
        Page p = base(id);
        p.SpinEdit(IDC_PATHDLG_SWEEPSPEED, IDC_PATHDLG_SWEEPSPEEDSPIN);
        if (id == IDD_DLG_LASERIMAGESWEEP)
            p.Edit(IDC_PATHDLG_LINESPACE);
        p.Push(IDC_PATHDLG_MORE, 7);
        all.push_back(Modal(p));
    }
    // Does not start from PathDialogPage, so it has no configuration, priority or layer. Its four
    // rows end at y 67, where OK and Cancel go.
    Page word(IDD_DLG_CUTSETWORDPOS, 220, 110);
    word.Edit(IDC_WORDPOS_LOWER)
        .Edit(IDC_WORDPOS_UPPER)
        .SpinEdit(IDC_WORDPOS_ANGLE, IDC_WORDPOS_ANGLESPIN)
        .Edit(IDC_WORDPOS_TOLERANCE);
    all.push_back(Modal(word));
    return all;
}

void RegisterPathDialogResources() {
    RegisterFreeTemplates(PathDialogTemplates());
    // The outer entry has id 0 and stands for the popup itself; the commands are its children and
    // have empty child lists of their own. The menu is not covered by g_registered and is taken
    // back by UnregisterPathDialogResources.
    winport::RegisterMenu(IDR_MENU_PATHCONFIG, {{0,
                                                 "Configuration",
                                                 {{ID_PATHCONFIG_SAVENEW, "Save as new", {}},
                                                  {ID_PATHCONFIG_CHANGE, "Change", {}}}}});
}

void UnregisterPathDialogResources() {
    winport::UnregisterMenu(IDR_MENU_PATHCONFIG);
}

// ---- router path dialogs and the path template list
std::vector<DialogTemplate> RouterDialogTemplates() {
    std::vector<DialogTemplate> all;
    // The sweep dialog has the sweep speed where the other two have the advance speed. Both take
    // one row, so the More button is at the same height in all three.
    for (UINT id : {(UINT)IDD_DLG_MACHINE25CUT, (UINT)IDD_DLG_MACHINECUT, (UINT)IDD_DLG_MACHINESWEEP}) {
        Page p = PathDialogPage(id);
        if (id == IDD_DLG_MACHINESWEEP)
            p.SpinEdit(IDC_PATHDLG_SWEEPSPEED, IDC_PATHDLG_SWEEPSPEEDSPIN);
        else
            p.SpinEdit(IDC_PATHDLG_ADVSPEED, IDC_PATHDLG_ADVSPEEDSPIN);
        p.Push(IDC_PATHDLG_MORE, 7);
        all.push_back(Modal(p));
    }
    Page list(IDD_DLG_PATHTMPLLIST, 220, 150);
    // The list leaves y at the top, so the three buttons stand to its right at y 7, 25 and 43.
    list.Add(IDC_TMPL_LIST, "ListBox", kTab | WS_GROUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 7, 150, 110);
    list.Push(IDC_TMPL_SAVENEW, 165).Push(IDC_TMPL_OVERWRITE, 165).Push(IDC_TMPL_DELETE, 165);
    all.push_back(Modal(list));
    return all;
}

void RegisterRouterDialogResources() {
    RegisterFreeTemplates(RouterDialogTemplates());
}

// ---- path set sheet
const winport::StringTableEntry kSheetPathSetStrings[] = {
    {IDS_SHEETPATHSET_OK, "Add"},
    {IDS_SHEETPATHSET_TEMPLATES, "Templates..."},
    {IDS_SHEETPATHSET_REPLACE, "Replace"},
};

// ---- path tree sheet: the path set tree and the path list

std::vector<DialogTemplate> PathSetTemplates() {
    std::vector<DialogTemplate> all;
    // TVS_SHOWSELALWAYS keeps the selected item marked while another control has the focus, so it
    // stays visible which item a command applies to.
    constexpr DWORD kTree =
        kTab | WS_GROUP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
    Page set(IDD_PAGE_LASERPATHSET, 180, 240);
    // Only this tree has TVS_EDITLABELS, which lets an item be renamed in place; the labels of the
    // path list cannot be edited.
    set.Add(IDC_PATHSET_TREE, "SysTreeView32", kTree | TVS_EDITLABELS, 0, 180, 240);
    all.push_back(set.t);
    Page list(IDD_PAGE_LASERPATHLIST, 180, 240);
    list.Add(IDC_PATHLIST_TREE, "SysTreeView32", kTree, 0, 180, 240);
    all.push_back(list.t);
    return all;
}

const winport::StringTableEntry kPathSetStrings[] = {
    {IDS_PATHSET_ROOT, "Path sets"},
    {IDS_PATHSET_NEWGROUP, "New group"},
    {IDS_PATHLIST_ROOT, "Paths"},
    {IDS_PATHLIST_ELEMENT, "Element %d"},
};

// Two popups side by side in one menu, one for each tree. Entries of id 0 without text or children
// divide the commands into groups and carry no command; the ids of the others are what the command
// handlers are called with.
std::vector<winport::MenuItemTemplate> PathSetMenu() {
    return {
        {0,
         "Path set",
         {{ID_PATHMAN_APPLY, "Apply", {}},
          {ID_PATH_PARTFILL, "Part fill", {}},
          {ID_PATH_COLORAPPLY, "Apply by colour", {}},
          {0, "", {}},
          {ID_PATHMAN_ADDNEWGROUP, "New group", {}},
          {ID_PATHMAN_ADDCUT, "Add laser cut template", {}},
          {ID_PATHMAN_ADDSWEEP, "Add laser sweep template", {}},
          {ID_PATH_CHANGEATTR, "Parameters...", {}},
          {ID_PATHMAN_CHANGENAME, "Rename", {}},
          {ID_PATHMAN_DELETE, "Delete", {}},
          {0, "", {}},
          {ID_PATHMAN_CREATENEW, "New path set", {}},
          {ID_PATH_LOADOLD, "Open path set...", {}},
          {ID_PATH_SAVECURR, "Save path set...", {}}}},
        {0, "Path list", {{ID_PATHLIST_DELETE, "Delete", {}}, {ID_PATHLIST_CHANGE, "Parameters...", {}}}}};
}

// The tree pictures, five of 16 x 16 side by side on white: group, open group, cut, sweep, root.
std::vector<BYTE> PathSetImages() {
    // The width follows PATHSET_IMAGE_COUNT, so the strip always has room for that number of
    // pictures of 16. As with the device images, the bitmap is deleted here and only its bytes are
    // returned.
    std::vector<BYTE> dib;
    HBITMAP bitmap = CreateBitmap(16 * PATHSET_IMAGE_COUNT, 16, 1, 32, nullptr);
    PackedDIBFromBitmap(bitmap, 24, dib);
    DeleteObject(bitmap);
    return dib;
}

void RegisterPathSetResources(HINSTANCE instance) {
    RegisterFreeTemplates(PathSetTemplates());
    winport::RegisterStringTable(instance, kPathSetStrings, std::size(kPathSetStrings));
    winport::RegisterMenu(IDR_PATHSET_MENU, PathSetMenu());
    const std::vector<BYTE> images = PathSetImages();
    RegisterBitmapResource(MAKEINTRESOURCE(IDB_PATHSET_IMAGES), images.data(), images.size());
}

// Menu and bitmap are registered by id outside g_registered, so both are named here. Anything of
// that sort added to RegisterPathSetResources needs its line here as well.
void UnregisterPathSetResources() {
    winport::UnregisterMenu(IDR_PATHSET_MENU);
    UnregisterBitmapResource(MAKEINTRESOURCE(IDB_PATHSET_IMAGES));
}

// ---- colour-to-path sheets (51016 to 51024, 51037, 51038, 51040 and 51041 are shared with the blocks above)
const winport::StringTableEntry kColorFillStrings[] = {
    {IDS_CLRFILL_CAPTION, "Paths by colour"},
    {IDS_CLRFILL_NOPATH, "(no path)"},
    {IDS_CLRFILL_UP, "Up"},
    {IDS_CLRFILL_DOWN, "Down"},
    {IDS_CLRFILL_COMBINE, "Combine the elements of a colour"},
    {IDS_CLRFILL_NOT_KEPT, "The values on the pages are not kept in an assignment. Press Add or Change to keep "
                           "them, or choose an assignment in the list to show it and drop them."},
};

// Attach and detach have to mirror each other: each thing registered on loading must have a way
// back, either through g_registered, the instance's string table or one of the unregister
// functions.
BOOL ToolrouteResDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        // The order of the template groups matters if an id occurs in two of them: the earlier
        // group takes it and the later one is skipped, just as with a template of another library.
        RegisterFreeTemplates(Templates());
        winport::RegisterStringTable(instance, kStrings, std::size(kStrings));
        RegisterFreeTemplates(ModeTemplates());
        winport::RegisterStringTable(instance, kModeStrings, std::size(kModeStrings));
        RegisterOutputResources(instance);
        RegisterNewPageResources(instance);
        RegisterOutSetResources(instance);
        RegisterLaserPageResources();
        RegisterPathDialogResources();
        RegisterRouterDialogResources();
        // All string tables are registered under the same instance, which is why one call in the
        // detach is enough for them.
        winport::RegisterStringTable(instance, kSheetPathSetStrings, std::size(kSheetPathSetStrings));
        RegisterPathSetResources(instance);
        winport::RegisterStringTable(instance, kColorFillStrings, std::size(kColorFillStrings));
        return TRUE;
    case DLL_PROCESS_DETACH:
        // Walks the recorded ids, not the template lists: a list also names the ids that were
        // skipped because another library held them, and those templates must stay.
        for (UINT id : g_registered)
            winport::UnregisterDialogTemplate(id);
        // Emptied so that a later attach in the same process starts with no old ids; otherwise the
        // next detach would also take back templates that another library may have registered
        // since.
        g_registered.clear();
        UnregisterOutputResources();
        UnregisterPathDialogResources();
        UnregisterPathSetResources();
        winport::UnregisterStringTable(instance);
        return TRUE;
    // Thread attach and detach arrive here and need nothing, since the registrations belong to the
    // process and not to a thread.
    default:
        return TRUE;
    }
}
// The function lies in the unnamed namespace and cannot be named from another source file, so the
// macro has to stand here, inside the same namespace and after the definition.
WINPORT_RUN_DLLMAIN(ToolrouteResDllMain);

} // namespace
