/*
 * Describes the settings dialogs in code: each Register function fills a winport dialog template
 * with control records and registers it under its id. The six property pages start from
 * PageTemplate and end with RegisterPage, while the speed parameter and manager dialogs are set up
 * on their own. RegisterSettingsEditorResources runs them all and adds the string table, and has
 * to be called before one of these dialogs is created. The order of items within a template
 * matters, since it sets the tab order and the extent of the radio groups.
 */
#include "config/settingseditorres.h"

#include <string>

namespace {

using Item = winport::DialogItemTemplate;

// The Chinese literals here are UTF-8, while the template texts are wanted in the ANSI code page.
// Plain ASCII labels are the same in both and are passed without this step.
std::string Acp(const char* utf8) {
    return std::string(winport::Utf8ToAcp(utf8));
}

// ES_AUTOHSCROLL lets a text grow longer than the visible box; without it typing would stop at the
// right edge.
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// DS_CONTROL makes the page behave as a part of its parent dialog, so that the Tab key moves into
// and out of its controls.
constexpr DWORD kPageStyle = WS_CHILD | DS_CONTROL;

// A settings page: a frameless child of cx x cy dialog units.
winport::DialogTemplate PageTemplate(UINT id, int cx, int cy) {
    winport::DialogTemplate t;
    t.id = id;
    t.style = kPageStyle;
    t.cx = cx;
    t.cy = cy;
    return t;
}

// Every page carries the hidden, disabled "OK" and "Reload" buttons after its own controls.
void RegisterPage(winport::DialogTemplate& t) {
    // The final false is what hides an item. Without it the two buttons would lie over the top
    // left corner of the page, where its own controls begin. They have no WS_TABSTOP either, so
    // the Tab key passes them by.
    t.items.push_back({IDOK, "Button", "OK", BS_PUSHBUTTON | WS_DISABLED, 0, 0, 10, 10, 0, false});
    t.items.push_back(
        {IDC_PAGE_RELOAD, "Button", "Reload", BS_PUSHBUTTON | WS_DISABLED, 12, 0, 10, 10, 0, false});
    winport::RegisterDialogTemplate(t);
}

// A label and an edit on one row.
void AddLabelledEdit(winport::DialogTemplate& t, int id, const std::string& label, int x, int y,
                     int labelWidth = 70, int editWidth = 50) {
    // The label sits 2 units lower because its 8 units are centred against the edit's 12. The edit
    // starts 2 units after the label: with x 7 and a label width of 80 it starts at 89.
    t.items.push_back({IDC_STATIC, "Static", label, 0, x, y + 2, labelWidth, 8});
    t.items.push_back({id, "Edit", "", kEdit, x + labelWidth + 2, y, editWidth, 12});
}

// The dialog has two columns, at x 7 and x 130, with the lift and slow-down heights on the right.
// It does not go through RegisterPage, so it gets its own visible OK button and no "Reload".
void RegisterSpeedParamTemplate() {
    winport::DialogTemplate t;
    t.id = IDD_SPEED_PARAM;
    t.caption = Acp("速度规划参数");
    t.cx = 260;
    t.cy = 200;
    auto check = [&](int id, const char* text, int x, int y) {
        t.items.push_back({id, "Button", Acp(text), BS_AUTOCHECKBOX | WS_TABSTOP, x, y, 110, 10});
    };
    // The unit follows the edit with the same gap of 2: 70 for the label, 2, then 40 for the edit
    // puts it at x + 114.
    auto edit = [&](int id, const char* label, const char* unit, int x, int y) {
        AddLabelledEdit(t, id, Acp(label), x, y, 70, 40);
        t.items.push_back({IDC_STATIC, "Static", Acp(unit), 0, x + 114, y + 2, 40, 8});
    };
    check(IDC_USE_G_SPEED, "使用G代码原有指令", 7, 7);
    edit(IDC_FEED_SPEED, "最大加工速度", "(毫米/秒)", 7, 20);
    edit(IDC_TRAVEL_SPEED, "最大空走速度", "(毫米/秒)", 7, 34);
    edit(IDC_PLUNGE_SPEED, "最大入刀速度", "(毫米/秒)", 7, 48);
    check(IDC_SMOOTH_DATA, "圆弧过渡", 7, 64);
    edit(IDC_SMOOTH_ERROR, "误差不大于", "(毫米)", 7, 76);
    check(IDC_IS_IMAGE, "浮雕路径", 7, 92);
    edit(IDC_IMAGE_START_DISTANCE, "浮雕路径起始距离", "(毫米)", 7, 104);
    edit(IDC_IMAGE_SPEED_LIMIT, "速度上限", "(毫米/秒)", 7, 118);
    check(IDC_USE_R_AXIS, "设定旋转轴", 7, 134);
    // Shares the row of the rotary axis check box, which ends at 117. The height of 60 covers the
    // opened list too, not just the closed box; CBS_DROPDOWN also lets the user type a text.
    t.items.push_back(
        {IDC_ROTATE_AXIS, "ComboBox", "", CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 120, 132, 40, 60});
    edit(IDC_OBJECT_RADIUS, "工件直径", "(毫米)", 7, 148);
    edit(IDC_STOP_DELAY, "起停延时", "(秒)", 7, 162);
    edit(IDC_LIFT_HEIGHT, "抬刀高度", "(毫米)", 130, 20);
    edit(IDC_SPEED_DOWN_DISTANCE, "减速高度", "(毫米)", 130, 34);
    // As the default button it also answers the Enter key.
    t.items.push_back({IDOK, "Button", Acp("保 存"), BS_DEFPUSHBUTTON | WS_TABSTOP, 140, 180, 50, 14});
    t.items.push_back({IDCANCEL, "Button", Acp("取 消"), BS_PUSHBUTTON | WS_TABSTOP, 200, 180, 50, 14});
    winport::RegisterDialogTemplate(t);
}

void RegisterHomeTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_HOME, 250, 160);
    t.items.push_back({IDC_STATIC, "Static", "Origin Position", 0, 7, 9, 80, 8});
    // CBS_DROPDOWNLIST restricts the user to the listed entries, unlike the rotary axis box. The
    // template only makes the box; its entries have to be added at run time.
    t.items.push_back(
        {IDC_ORIGIN_POSITION, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 7, 100, 60});
    t.items.push_back({IDC_STATIC, "Static", "Goto Origin", 0, 7, 25, 80, 8});
    t.items.push_back(
        {IDC_GOTO_ORIGIN, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 90, 23, 100, 60});
    AddLabelledEdit(t, IDC_ORIGIN_SPEED, "Speed to Origin", 7, 41, 80);
    AddLabelledEdit(t, IDC_X_LIMIT_BACK, "X-Limit Backward", 7, 57, 80);
    AddLabelledEdit(t, IDC_Y_LIMIT_BACK, "Y-Limit Backward", 7, 73, 80);
    AddLabelledEdit(t, IDC_Z_LIMIT_BACK, "Z-Limit Backward", 7, 89, 80);
    RegisterPage(t);
}

void RegisterLimitTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_LIMIT, 250, 180);
    t.items.push_back({IDC_STATIC, "Static", "High", 0, 100, 7, 30, 8});
    t.items.push_back({IDC_STATIC, "Static", "Low", 0, 140, 7, 30, 8});
    t.items.push_back({IDC_STATIC, "Static", "Ignore", 0, 180, 7, 30, 8});
    // The ids stand in column order: High, Low, Ignore.
    struct Row {
        const char* label;
        int ids[3];
    };
    // The ids are written out because they do not follow one rule: "Move Tool To Origin" uses
    // 1153, 1152 and 1124, and 1131 to 1133 are skipped before "Footplate". Computing them from
    // the row number would address the wrong buttons.
    const Row rows[] = {
        {"X-", {1104, 1105, 1106}},
        {"X+", {1107, 1108, 1109}},
        {"Y-", {1110, 1111, 1112}},
        {"Y+", {1113, 1114, 1115}},
        {"Z-", {1116, 1117, 1118}},
        {"Z+", {1119, 1120, 1121}},
        {"Move Tool To Origin", {1153, 1152, 1124}},
        {"R", {1125, 1126, 1127}},
        {"Protection", {1128, 1129, 1130}},
        {"Footplate", {1134, 1135, 1136}},
    };
    int y = 19;
    for (const Row& row : rows) {
        t.items.push_back({IDC_STATIC, "Static", row.label, 0, 7, y, 85, 8});
        // WS_GROUP on the first button of a row starts a new radio group, so a choice in one row
        // leaves the others alone; without it all thirty buttons would exclude each other. The x
        // positions 100, 140 and 180 match the headings. The cast is needed because braces do not
        // allow a narrowing from int to DWORD.
        for (int i = 0; i < 3; ++i)
            t.items.push_back({row.ids[i], "Button", "",
                               DWORD(BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0)), 100 + 40 * i,
                               y, 12, 10});
        y += 14;
    }
    t.items.push_back({IDC_STATIC, "Static", "", WS_GROUP, 0, 0, 0, 0, 0, false}); // ends the last group
    RegisterPage(t);
}

void RegisterMotorTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_MOTOR, 250, 120);
    t.items.push_back({IDC_STATIC, "Static", "High", 0, 100, 7, 50, 8});
    t.items.push_back({IDC_STATIC, "Static", "Low", 0, 160, 7, 50, 8});
    struct Row {
        const char* label;
        int id;
        const char* first;
        const char* second;
    };
    // Only the first id of each pair is given; the second button takes the next number, so that
    // number must stay free for it in the resource header.
    const Row rows[] = {
        {"Motor Pulse", IDC_MOTOR_PULSE, "Low to High", "High to Low"},
        {"X Clockwise", IDC_X_CLOCKWISE, "", ""},
        {"Y Clockwise", IDC_Y_CLOCKWISE, "", ""},
        {"Z Clockwise", IDC_Z_CLOCKWISE, "", ""},
        {"R Clockwise", IDC_R_CLOCKWISE, "", ""},
    };
    int y = 19;
    for (const Row& row : rows) {
        t.items.push_back({IDC_STATIC, "Static", row.label, 0, 7, y, 85, 8});
        // Starts the row's radio group; the second button below carries no WS_GROUP and so belongs
        // to the same group.
        t.items.push_back(
            {row.id, "Button", row.first, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 100, y, 55, 10});
        t.items.push_back({row.id + 1, "Button", row.second, BS_AUTORADIOBUTTON, 160, y, 55, 10});
        y += 14;
    }
    // Closes the group of "R Clockwise", so that the buttons added by RegisterPage do not fall
    // into it.
    t.items.push_back({IDC_STATIC, "Static", "", WS_GROUP, 0, 0, 0, 0, 0, false});
    RegisterPage(t);
}

void RegisterMotionTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_MOTION, 250, 160);
    AddLabelledEdit(t, IDC_MACHINE_NAME, "Machine Name", 7, 7, 60, 80);
    AddLabelledEdit(t, IDC_MANUFACTURER, "Manufacturer", 7, 23, 60, 80);
    t.items.push_back({IDC_STATIC, "Static", "Lead", 0, 30, 41, 50, 8});
    t.items.push_back({IDC_STATIC, "Static", "Pulse", 0, 90, 41, 50, 8});
    t.items.push_back({IDC_STATIC, "Static", "Travel", 0, 150, 41, 50, 8});
    const char* axes[] = {"X", "Y", "Z"};
    // The nine edits need consecutive ids from IDC_X_LEAD, ordered lead, pulse, travel within each
    // axis. The Y travel, with axis 1 and i 2, is IDC_X_LEAD + 5 and lies at x 150, y 69.
    for (int axis = 0; axis < 3; ++axis) {
        const int y = 53 + 16 * axis;
        t.items.push_back({IDC_STATIC, "Static", axes[axis], 0, 7, y + 2, 20, 8});
        for (int i = 0; i < 3; ++i)
            t.items.push_back({IDC_X_LEAD + 3 * axis + i, "Edit", "", kEdit, 30 + 60 * i, y, 50, 12});
    }
    // The rotary axis continues the grid as a fourth row, 53 + 16 * 3 = 101, but has only a pulse
    // edit, placed at x 90 under the "Pulse" heading.
    t.items.push_back({IDC_STATIC, "Static", "R", 0, 7, 103, 20, 8});
    t.items.push_back({IDC_R_PULSE, "Edit", "", kEdit, 90, 101, 50, 12});
    AddLabelledEdit(t, IDC_GEAR_RATIO, "Gear Ratio", 7, 117, 80, 50);
    RegisterPage(t);
}

void RegisterSpeedTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_SPEED, 300, 190);
    struct Row {
        int id;
        const char* label;
    };
    // The order here is both the order on screen and the tab order.
    const Row rows[] = {
        {IDC_SPEED_MAXIMUM, "Maximum (mm/s)"},
        {IDC_SPEED_MINIMUM, "Minimum (mm/s)"},
        {IDC_LINE_ACC, "Line Acc. (mm/s/s)"},
        {IDC_CURVE_ACC, "Curve Acc. (mm/s/s)"},
        {IDC_INERTIA, "Inertia"},
        {IDC_REF_CIRCLE, "Ref. Circle (mm)"},
        {IDC_REF_CIRCLE_SPEED, "Ref. Circle Speed (mm/s)"},
        {IDC_Z_SPEED, "Z Speed (mm/s)"},
        {IDC_Z_ACC, "Z Acc. (mm/s/s)"},
        {IDC_COMPLEX_ACC, "Complex Acc. (mm/s/s)"},
        {IDC_STABLE_FACTOR, "Stable Factor"},
    };
    // Eleven rows, 15 units apart, run from y 7 to y 157. The edits end at x 134, which leaves the
    // space from 145 on for the curve type and the preview.
    int y = 7;
    for (const Row& row : rows) {
        AddLabelledEdit(t, row.id, row.label, 7, y, 85, 40);
        y += 15;
    }
    t.items.push_back({IDC_STATIC, "Static", "Curve Type", 0, 145, 9, 45, 8});
    t.items.push_back(
        {IDC_CURVE_TYPE, "ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 190, 7, 100, 60});
    // BS_OWNERDRAW makes the button a mere drawing area: the system paints nothing and asks the
    // page to do it through OnDrawItem. It has no WS_TABSTOP, so the Tab key does not stop at it.
    t.items.push_back({IDC_RAMP_PREVIEW, "Button", "", BS_OWNERDRAW, 145, 24, 145, 130});
    t.items.push_back({IDC_PREVIEW, "Button", "Preview", BS_PUSHBUTTON | WS_TABSTOP, 240, 160, 50, 14});
    RegisterPage(t);
}

void RegisterLaserScanTemplate() {
    winport::DialogTemplate t = PageTemplate(IDD_CONFIG_LASER_SCAN, 300, 200);
    // LVS_SHOWSELALWAYS keeps the selected level marked while the focus is in the edits below, and
    // LVS_SINGLESEL allows one level at a time. The columns are not part of a template and have to
    // be added at run time.
    t.items.push_back({IDC_SCAN_LIST, "SysListView32", "",
                       LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 7, 7, 286,
                       90});
    // The x positions of the two columns of edits. The right one uses labels of 50, so its edits
    // span 202 to 252 and the unit texts start at right + 104 = 254.
    const int left = 7, right = 150;
    AddLabelledEdit(t, IDC_SCAN_SPEED_EDIT, Acp("扫描速度"), left, 103);
    AddLabelledEdit(t, IDC_SCAN_DISTANCE_EDIT, Acp("加速距离"), left, 119);
    AddLabelledEdit(t, IDC_SCAN_BACKLASH_EDIT, Acp("反向间隙"), left, 135);
    AddLabelledEdit(t, IDC_SCAN_Y_SPEED_EDIT, Acp("Y轴速度"), right, 103, 50);
    AddLabelledEdit(t, IDC_SCAN_LASER_ON_EDIT, Acp("提前出光"), right, 119, 50);
    t.items.push_back({IDC_STATIC, "Static", Acp("毫秒"), 0, right + 104, 121, 20, 8});
    AddLabelledEdit(t, IDC_SCAN_LASER_OFF_EDIT, Acp("延迟关光"), right, 135, 50);
    t.items.push_back({IDC_STATIC, "Static", Acp("毫秒"), 0, right + 104, 137, 20, 8});
    AddLabelledEdit(t, IDC_PWM_FREQUENCY, Acp("PWM频率"), left, 151);
    t.items.push_back({IDC_SCAN_MODIFY, "Button", Acp("修改"), BS_PUSHBUTTON | WS_TABSTOP, 180, 175, 50, 14});
    t.items.push_back({IDC_SCAN_DELETE, "Button", Acp("删除"), BS_PUSHBUTTON | WS_TABSTOP, 240, 175, 50, 14});
    RegisterPage(t);
}

// The only dialog here whose own labels depend on the language. In each conditional the English
// literal and the result of Acp meet as std::string.
void RegisterManagerTemplate(BOOL english) {
    winport::DialogTemplate t;
    t.id = IDD_DEVICE_CONFIG_MANAGER;
    t.caption = english ? "Machine Configuration" : Acp("设备参数管理");
    // WS_THICKFRAME gives the window a border that can be dragged to resize it, so the size below
    // is only the initial one.
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME;
    t.cx = 320;
    t.cy = 240;
    // CBS_SORT orders the models by name, so an entry's index need not be the order in which it
    // was added; look a model up by its text or by data stored with the entry.
    t.items = {
        {IDC_MODEL_LABEL, "Static", english ? "Model" : Acp("设备型号"), 0, 7, 9, 40, 8},
        {IDC_MANAGER_MODELS, "ComboBox", "", CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 50, 7,
         100, 80},
        {IDC_MANAGER_SAVE, "Button", english ? "Save" : Acp("保存参数"), BS_PUSHBUTTON | WS_TABSTOP, 200, 6,
         55, 14},
        {IDC_MANAGER_CANCEL, "Button", english ? "Cancel" : Acp("放弃修改"), BS_PUSHBUTTON | WS_TABSTOP, 260,
         6, 55, 14},
    };
    winport::RegisterDialogTemplate(t);
}

} // namespace

// The language choice reaches the first seven strings and the manager dialog; the other templates
// are the same for both settings.
void RegisterSettingsEditorResources(BOOL english) {
    auto text = [english](const char* en, const char* zh) { return english ? en : zh; };
    // The origin corners and the power-on modes use consecutive ids, so a text can be loaded as
    // base plus index: IDS_ORIGIN_BOTTOM_LEFT + 2 is the top left corner. A new entry must not
    // break these runs.
    winport::RegisterStringTable(
        nullptr, {
                     {IDS_ORIGIN_BOTTOM_LEFT, text("bottom left", "左下")},
                     {IDS_ORIGIN_BOTTOM_LEFT + 1, text("bottom right", "右下")},
                     {IDS_ORIGIN_BOTTOM_LEFT + 2, text("top left", "左上")},
                     {IDS_ORIGIN_BOTTOM_LEFT + 3, text("top right", "右上")},
                     {IDS_POWER_ON_HOME, text("return home when power on", "开机回零")},
                     {IDS_POWER_ON_HOME + 1, text("not return home when power on", "开机不回零")},
                     {IDS_POWER_ON_HOME + 2, text("Enquery", "查询")},
                     {IDS_SCAN_SPEED, "扫描速度"},
                     {IDS_SCAN_DISTANCE, "Distance for speed-up"},
                     {IDS_SCAN_Y_SPEED, "Y轴速度"},
                     {IDS_SCAN_BACKLASH, "反向间隙"},
                     {IDS_SCAN_LASER_ON, "提前出光"},
                     {IDS_SCAN_LASER_OFF, "滞后出光"},
                 });
    RegisterSpeedParamTemplate();
    RegisterHomeTemplate();
    RegisterLimitTemplate();
    RegisterMotorTemplate();
    RegisterMotionTemplate();
    RegisterSpeedTemplate();
    RegisterLaserScanTemplate();
    RegisterManagerTemplate(english);
}
