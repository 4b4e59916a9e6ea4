// Resources of the station windows that manage jobs and files apart from the tray dialog's pages: the
// file manager page, the job manager page, the job rename dialog and the job wizard. Their dialog
// templates, icon and strings are registered by code; each window registers what it needs when it is
// constructed and the program has not registered it already.
#pragma once

#include "winport.h"

// Dialog templates
inline constexpr UINT IDD_FILE_MANAGER = 136;
inline constexpr UINT IDD_JOB_MANAGER = 143;
inline constexpr UINT IDD_WIZARD_CONTAINER = 184;
inline constexpr UINT IDD_WIZARD_PARAM = 185;
inline constexpr UINT IDD_WIZARD_PROCESSING = 186;
inline constexpr UINT IDD_WIZARD_SEND = 187;
inline constexpr UINT IDD_WIZARD_START_JOB = 188;
inline constexpr UINT IDD_JOB_RENAME = 190;

// Controls
inline constexpr UINT IDC_JOB_LIST = 1007;
inline constexpr UINT IDC_DRIVE_SD_CARD = 1008;
inline constexpr UINT IDC_DRIVE_U_FLASH = 1009;
inline constexpr UINT IDC_DRIVE_NAND_FLASH = 1010;
inline constexpr UINT IDC_JOB_DELETE = 1012;
inline constexpr UINT IDC_JOB_SEND = 1014;
inline constexpr UINT IDC_JOB_ADD = 1015;
inline constexpr UINT IDC_SHELL_LIST = 1044;
inline constexpr UINT IDC_LOCAL_JOB_PATH = 1072;
inline constexpr UINT IDC_DEVICE_JOB_NAME = 1073;
inline constexpr UINT IDC_SHELL_TREE = 1103;
inline constexpr UINT IDC_SELECT_FOLDER = 1104;
inline constexpr UINT IDC_FOLDER_TEXT = 1107;

// Icon and strings
inline constexpr UINT IDR_WIZARD_ICON = 128;
inline constexpr UINT IDS_JOB_MANAGER = 102;
inline constexpr UINT IDS_WIZARD_SPEED = 123;
inline constexpr UINT IDS_WIZARD_OPTIMIZATION = 124;
inline constexpr UINT IDS_WIZARD_SEND_JOB = 125;
inline constexpr UINT IDS_WIZARD_START_JOB = 126;
inline constexpr UINT IDS_NAME_NOT_8_3 = 127;

// Registers the strings above in the language of the user interface (1 English, any other value Chinese),
// replacing what was registered before.
void RegisterJobWindowStrings(int language);

// Registers the templates and the icon, and the English strings of those that are missing; for the
// windows' constructors.
void EnsureJobWindowResources();
