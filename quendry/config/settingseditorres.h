// Dialog templates and strings of the settings editors: the speed parameter dialog, the six device
// settings pages and the device settings manager dialog. The templates are registered in code; their
// texts are the editors' own (the pages show mixed Chinese and English labels, as the controllers'
// makers name the fields), the choice texts of the home page follow the language.
#pragma once

#include "winport.h"

// Templates.
inline constexpr UINT IDD_SPEED_PARAM = 189;
inline constexpr UINT IDD_DEVICE_CONFIG_MANAGER = 195;
inline constexpr UINT IDD_CONFIG_HOME = 196;
inline constexpr UINT IDD_CONFIG_LIMIT = 197;
inline constexpr UINT IDD_CONFIG_MOTOR = 198;
inline constexpr UINT IDD_CONFIG_MOTION = 199;
inline constexpr UINT IDD_CONFIG_SPEED = 200;
inline constexpr UINT IDD_CONFIG_LASER_SCAN = 201;

// Strings: origin corners, power-on modes, scan list column titles.
inline constexpr UINT IDS_ORIGIN_BOTTOM_LEFT = 40113; // to 40116
inline constexpr UINT IDS_POWER_ON_HOME = 40125;      // to 40127
inline constexpr UINT IDS_SCAN_SPEED = 40104;
inline constexpr UINT IDS_SCAN_DISTANCE = 40129;
inline constexpr UINT IDS_SCAN_Y_SPEED = 40110;
inline constexpr UINT IDS_SCAN_BACKLASH = 40108;
inline constexpr UINT IDS_SCAN_LASER_ON = 40106;
inline constexpr UINT IDS_SCAN_LASER_OFF = 40107;

// Every page's hidden, disabled command button that reloads it from the settings store.
inline constexpr int IDC_PAGE_RELOAD = 1202;

// Speed parameter dialog.
inline constexpr int IDC_USE_G_SPEED = 1055;
inline constexpr int IDC_FEED_SPEED = 1062;
inline constexpr int IDC_TRAVEL_SPEED = 1063;
inline constexpr int IDC_PLUNGE_SPEED = 1064;
inline constexpr int IDC_SMOOTH_DATA = 1059;
inline constexpr int IDC_SMOOTH_ERROR = 1061;
inline constexpr int IDC_IS_IMAGE = 1056;
inline constexpr int IDC_IMAGE_START_DISTANCE = 1057;
inline constexpr int IDC_IMAGE_SPEED_LIMIT = 1058;
inline constexpr int IDC_USE_R_AXIS = 1067;
inline constexpr int IDC_ROTATE_AXIS = 1070;
inline constexpr int IDC_OBJECT_RADIUS = 1069;
inline constexpr int IDC_STOP_DELAY = 1068;
inline constexpr int IDC_LIFT_HEIGHT = 1065;
inline constexpr int IDC_SPEED_DOWN_DISTANCE = 1066;

// Home page.
inline constexpr int IDC_ORIGIN_POSITION = 1109;
inline constexpr int IDC_GOTO_ORIGIN = 1110;
inline constexpr int IDC_ORIGIN_SPEED = 1111;
inline constexpr int IDC_X_LIMIT_BACK = 1112;
inline constexpr int IDC_Y_LIMIT_BACK = 1389;
inline constexpr int IDC_Z_LIMIT_BACK = 1390;

// Limit page: the first radio of each row ("High"), in row order.
inline constexpr int IDC_LIMIT_X_MINUS = 1104;
inline constexpr int IDC_LIMIT_X_PLUS = 1107;
inline constexpr int IDC_LIMIT_Y_MINUS = 1110;
inline constexpr int IDC_LIMIT_Y_PLUS = 1113;
inline constexpr int IDC_LIMIT_Z_MINUS = 1116;
inline constexpr int IDC_LIMIT_Z_PLUS = 1119;
inline constexpr int IDC_LIMIT_TO_ORIGIN = 1153; // its row: 1153, 1152, 1124
inline constexpr int IDC_LIMIT_R = 1125;
inline constexpr int IDC_LIMIT_PROTECTION = 1128;
inline constexpr int IDC_LIMIT_FOOTPLATE = 1134;

// Axis page.
inline constexpr int IDC_MACHINE_NAME = 1041;
inline constexpr int IDC_MANUFACTURER = 1113;
inline constexpr int IDC_X_LEAD = 1090; // X lead, pulse, travel; then Y and Z from 1093 and 1096
inline constexpr int IDC_R_PULSE = 1099;
inline constexpr int IDC_GEAR_RATIO = 1100;

// Motor page: the first radio of each group.
inline constexpr int IDC_MOTOR_PULSE = 1108;
inline constexpr int IDC_X_CLOCKWISE = 1064;
inline constexpr int IDC_Y_CLOCKWISE = 1066;
inline constexpr int IDC_Z_CLOCKWISE = 1068;
inline constexpr int IDC_R_CLOCKWISE = 1070;

// Speed page.
inline constexpr int IDC_SPEED_MAXIMUM = 1079;
inline constexpr int IDC_SPEED_MINIMUM = 1078;
inline constexpr int IDC_LINE_ACC = 1080;
inline constexpr int IDC_CURVE_ACC = 1081;
inline constexpr int IDC_INERTIA = 1082;
inline constexpr int IDC_REF_CIRCLE = 1085;
inline constexpr int IDC_REF_CIRCLE_SPEED = 1086;
inline constexpr int IDC_Z_SPEED = 1084;
inline constexpr int IDC_Z_ACC = 1087;
inline constexpr int IDC_COMPLEX_ACC = 1089;
inline constexpr int IDC_STABLE_FACTOR = 1382;
inline constexpr int IDC_CURVE_TYPE = 1017;
inline constexpr int IDC_RAMP_PREVIEW = 1327;
inline constexpr int IDC_PREVIEW = 1088;

// Scan page.
inline constexpr int IDC_SCAN_LIST = 1116;
inline constexpr int IDC_SCAN_SPEED_EDIT = 1118;
inline constexpr int IDC_SCAN_DISTANCE_EDIT = 29024;
inline constexpr int IDC_SCAN_BACKLASH_EDIT = 29023;
inline constexpr int IDC_SCAN_Y_SPEED_EDIT = 1120;
inline constexpr int IDC_SCAN_LASER_ON_EDIT = 1122;
inline constexpr int IDC_SCAN_LASER_OFF_EDIT = 1123;
inline constexpr int IDC_PWM_FREQUENCY = 1117;
inline constexpr int IDC_SCAN_MODIFY = 1229;
inline constexpr int IDC_SCAN_DELETE = 1024;

// Manager dialog.
inline constexpr int IDC_MODEL_LABEL = 1051;
inline constexpr int IDC_MANAGER_MODELS = 1198;
inline constexpr int IDC_MANAGER_SAVE = 3;
inline constexpr int IDC_MANAGER_CANCEL = 4;

// Registers all templates and strings; the strings in English (english set) or Chinese. Safe to repeat.
void RegisterSettingsEditorResources(BOOL english);
