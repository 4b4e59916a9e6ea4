// What every part of the shared UI library and most of the design half stand on: the library's start,
// the language folder, the full paths of the INI files and of the dialog-parameter file, thin INI
// readers, the active view and the keyboard layout.
//
// Two folders are used:
//   - the program folder: the folder of the running program's executable (the host program, not this
//     library), without its last backslash; empty when the executable's path holds no backslash. The
//     device, speed and device-list files lie there.
//   - the language folder: the program folder followed by the folder name of GetResPath. The resource
//     library, the INI files, the dialog-parameter file and the laser mode files lie there.
// Nothing is cached: every call reads the system parameter file and the executable's path anew.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

// Adds this library once more to the resource and class chain, for the module that calls it (the host).
extern "C" SHAREDUI_API void InitShareduiDLL(void);

// The language folder name by the third 32-bit value of system parameter block 10: 0 "\chs", 1 "\cht",
// 2 "\English". Any other value, or a block that cannot be read, leaves out as it was.
SHAREDUI_API void GetResPath(CString& out);

// name: a bare file name, or empty for "Morlax3D.ini"; becomes language folder + "\" + name.
SHAREDUI_API void GetINIFileName(CString& name);
// name: a bare file name, or empty for "dlgPara.dat"; becomes language folder + "\" + name. A missing
// file is created as DLGPARA_FILE_SIZE zero bytes; an existing one is left alone. Returns 0.
SHAREDUI_API int GetDlgParaFileName(CString& name);
inline constexpr int DLGPARA_FILE_SIZE = 8192;

// The key's integer value; INI_MISSING_VALUE when the file, section or key is missing.
inline constexpr int INI_MISSING_VALUE = 1000;
SHAREDUI_API int GetINIValue(const CString& file, const CString& section, const CString& key);
// Copies the key's text into out (at most INI_STRING_MAX characters and the zero; the empty text when it is
// missing); returns the characters copied.
inline constexpr int INI_STRING_MAX = 126;
SHAREDUI_API int GetINIString(const CString& file, const CString& section, const char* key, char* out);
// Empties both arrays, then appends every key of the section in file order to keys and its text (at most
// INI_LIST_VALUE_MAX characters) to values.
inline constexpr int INI_LIST_VALUE_MAX = 79;
SHAREDUI_API void GetININameString(const CString& file, const char* section, CStringArray& values,
                                   CStringArray& keys);
// As GetININameString, with each text taken as a decimal number and kept in 16 bits.
SHAREDUI_API void GetININameValue(const CString& file, const char* section, CWordArray& values,
                                  CStringArray& keys);

// The active view of the main window; when it has none, the first pane of the main window's active MDI
// child. Null when there is no main window, no active child, or the pane is not a view.
SHAREDUI_API CView* MorGetActiveView();
// Activates (and moves to the head of the list) the first installed keyboard layout whose language id has
// this low byte, unless the active layout has it already.
SHAREDUI_API void ActiveKeyboard(int language);
