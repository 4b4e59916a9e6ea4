// The program's resources without a resource file: a program registers its dialog templates, icons,
// cursors, accelerator tables and tool bars once at start (string tables live with the strings). Icons and
// cursors are opaque handles that name their id; a resource that was never registered cannot be loaded,
// as on Windows.
#pragma once

#include "winport/winmsg.h"

#include <string>
#include <vector>

// Resource types (AfxFindResourceHandle, FindResource).
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)

namespace winport {

// One control of a dialog template, placed in dialog units.
struct DialogItemTemplate {
    int id;
    std::string className; // "Button", "Edit", "Static", "ComboBox", "ListBox", "SysListView32", ...
    std::string text;
    DWORD style;           // control style; WS_CHILD is added
    int x, y, cx, cy;      // dialog units
    DWORD exStyle = 0;
    bool visible = true;   // WS_VISIBLE is added unless false, as a resource script does
};

struct DialogTemplate {
    UINT id = 0;
    std::string caption;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    int x = 0, y = 0, cx = 200, cy = 120; // dialog units
    std::vector<DialogItemTemplate> items; // in tab order
    DWORD exStyle = 0;
};

WINPORT_API void RegisterDialogTemplate(const DialogTemplate& tmpl);
// The template of that id, or null.
WINPORT_API const DialogTemplate* FindDialogTemplate(UINT id);
// Takes a template back (a resource library that is unloaded); an unknown id does nothing.
WINPORT_API void UnregisterDialogTemplate(UINT id);
// Templates named by text (a resource script's named dialog); names compare without case. Find also takes
// an id made with MAKEINTRESOURCE.
WINPORT_API void RegisterNamedDialogTemplate(LPCTSTR name, const DialogTemplate& tmpl);
WINPORT_API const DialogTemplate* FindNamedDialogTemplate(LPCTSTR nameOrId);
WINPORT_API void UnregisterNamedDialogTemplate(LPCTSTR name);
WINPORT_API void RegisterIcon(UINT id);
WINPORT_API void RegisterCursor(UINT id);
// A cursor resource named by text (an operator's cursor), and the way a module that goes takes its
// cursors back.
WINPORT_API void RegisterCursor(LPCTSTR name);
WINPORT_API void UnregisterCursor(UINT id);
WINPORT_API void UnregisterCursor(LPCTSTR name);
// The handle of a registered cursor (by id or by name), or null; ResourceIdOf reads an id back from it.
WINPORT_API HCURSOR FindCursorResource(LPCTSTR nameOrId);
WINPORT_API void RegisterAccelerators(UINT id, const std::vector<ACCEL>& table);
// A tool bar resource: its command ids in order (0 for a separator) and the size of one image.
WINPORT_API void RegisterToolBar(UINT id, const std::vector<UINT>& buttons, int cx = 16, int cy = 15);
WINPORT_API const std::vector<UINT>* FindToolBar(UINT id);
// The resource id an icon or cursor handle names; 0 for a handle that names none.
WINPORT_API UINT ResourceIdOf(HANDLE handle);
// Drops every registered resource (tests).
WINPORT_API void ClearResources();

} // namespace winport

WINPORT_API HICON LoadIcon(HINSTANCE hInstance, LPCTSTR lpIconName);
WINPORT_API BOOL DestroyIcon(HICON hIcon);
WINPORT_API HICON CopyIcon(HICON hIcon);
WINPORT_API HACCEL LoadAccelerators(HINSTANCE hInstance, LPCTSTR lpTableName);
WINPORT_API HACCEL CreateAcceleratorTable(LPACCEL paccel, int cAccel);
WINPORT_API BOOL DestroyAcceleratorTable(HACCEL hAccel);
WINPORT_API int CopyAcceleratorTable(HACCEL hAccelSrc, LPACCEL lpAccelDst, int cAccelEntries);
// Matches a key-down (or character) message against the table, taking Shift, Ctrl and Alt from the key
// state; on a match sends WM_COMMAND (the command id, 1 in the high word) to hWnd and returns 1.
WINPORT_API int TranslateAccelerator(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);
WINPORT_API HINSTANCE AfxGetResourceHandle();
WINPORT_API HINSTANCE AfxGetInstanceHandle();
WINPORT_API HINSTANCE AfxFindResourceHandle(LPCTSTR lpszName, LPCTSTR lpszType);
WINPORT_API void AfxSetResourceHandle(HINSTANCE hInstResource);
