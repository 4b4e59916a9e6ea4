// Resource ids of the device control panel: dialogs, their controls and the strings the pages show.
// Only the ids are fixed; the texts and layouts are the library's own.
#pragma once

// ---- dialogs
#define IDD_PAGE_MOVEAXIS 21001
#define IDD_PAGE_PARASET 21003
#define IDD_ORG_LIST 21004
#define IDD_START_WORK 21009
#define IDD_PAGE_TEST 21010
#define IDD_COORDINATE 21012
#define IDD_ZAXIS_FLAG 21013
#define IDD_PAGE_SLOTCTRL 21014

// ---- axis move page (21001)
#define IDC_MOVE_HOME 1000
#define IDC_MOVE_YUP 1001
#define IDC_LOAD_ORG 1002
#define IDC_MOVE_ZUP 1003
#define IDC_MOVE_XLEFT 1004
#define IDC_SET_XYORG 1005
#define IDC_MOVE_XRIGHT 1006
#define IDC_SET_ZORG 1007
#define IDC_COR_MODE 1008
#define IDC_MOVE_YDOWN 1009
#define IDC_SAVE_ORG 1010
#define IDC_MOVE_ZDOWN 1011
#define IDC_MOVE_BY_DIST 1012
#define IDC_MOVE_CONTINUOUS 1013
#define IDC_MOVE_SPEED 1014
#define IDC_MOVE_DIST 1015
#define IDC_POS_X 1016
#define IDC_POS_Y 1017
#define IDC_POS_Z 1018
#define IDC_POS_Z_LABEL 1022
#define IDC_MOVE_HINT 1029
#define IDC_ACTIVE_Z 1042
#define IDC_ZAXIS_SET 1043
#define IDC_ORG_SHIFT 1044

// ---- device parameter page (21003)
#define IDC_PARA_VALUE 1025
#define IDC_PARA_SPIN 1026
#define IDC_PARA_LIST 1027
#define IDC_PARA_PLUS 1031
#define IDC_PARA_MINUS 1032

// ---- origin list dialog (21004)
#define IDC_ORG_LISTBOX 1028
#define IDC_ORG_CHOICE 1033

// ---- start dialog (21009)
#define IDC_START_MODE 1023
#define IDC_START_FILE 1027

// ---- test page (21010)
#define IDC_TEST_AXIS 1036
#define IDC_TEST_TURNS 1037
#define IDC_TEST_SPIN 1038
#define IDC_TEST_START 1039

// ---- coordinate dialog (21012): first, second and third value
#define IDC_COR_FIRST 1045
#define IDC_COR_SECOND 1046
#define IDC_COR_THIRD 1047

// ---- Z-axis flag dialog (21013): flag bits 8, 9, 10, 11
#define IDC_ZFLAG_0 1046
#define IDC_ZFLAG_1 1047
#define IDC_ZFLAG_2 1048
#define IDC_ZFLAG_3 1049

// ---- slot control page (21014)
#define IDC_SLOT_BY_DIST 1012
#define IDC_SLOT_CONTINUOUS 1013
#define IDC_SLOT_SPEED 1014
#define IDC_SLOT_DIST 1015
#define IDC_SLOT_POS 1016
#define IDC_SLOT_BACK 1047
#define IDC_SLOT_FORWARD 1048
#define IDC_SLOT_ON 1049
#define IDC_PRESS_ON 1050
#define IDC_CUT_ON 1051
#define IDC_SLOT_OFF 1052
#define IDC_PRESS_OFF 1053
#define IDC_CUT_OFF 1054
#define IDC_SLOT_HOME 1055

// ---- strings
#define IDS_PARA_SPEED 53059
#define IDS_PARA_ACCEL 53060
#define IDS_PARA_JUMP_SPEED 53061
#define IDS_PARA_START_SPEED 53062
#define IDS_PARA_CORNER 53063
#define IDS_PARA_MODE 53064
#define IDS_PARA_CHOICE_OFF 53065
#define IDS_PARA_ENGRAVER_ACCEL 53067
#define IDS_PARA_ENGRAVER_CORNER 53068
#define IDS_PARA_ENGRAVER_MODE 53069
#define IDS_LOAD_ORG_TITLE 53072
#define IDS_SAVE_ORG_TITLE 53073
#define IDS_COR_ABSOLUTE 53074
#define IDS_COR_RELATIVE 53075
#define IDS_PARA_ENGRAVER_SPINDLE 53082
#define IDS_PARA_ENGRAVER_COOL 53083
#define IDS_PARA_FREQUENCY 53089
