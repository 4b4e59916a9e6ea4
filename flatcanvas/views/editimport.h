// Import and export of drawings by the edit view, and the open dialog with a live preview that the
// library offers other callers as well.
//
// Import kinds come from the upper-cased extension after the last dot; a name whose extension is none of
// them takes the kind of the filter the user chose, and with "All Files" it is refused with a message.
// Export kinds come from the upper-cased extension with its dot; any other extension, and none, writes
// EPS.
#pragma once

#include "flatcanvas_api.h"
#include "importlimits.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

// Import kinds.
inline constexpr int IMPORT_NONE = 0; // refused: no kind from the name or the filter
inline constexpr int IMPORT_TEXT = 1;
inline constexpr int IMPORT_EPS = 2;
inline constexpr int IMPORT_HPGL = 3;
inline constexpr int IMPORT_DXF = 4;
inline constexpr int IMPORT_TIFF = 5;
inline constexpr int IMPORT_PICTURE = 6;
inline constexpr int IMPORT_TV5 = 9;  // offered and recognised; nothing reads it
inline constexpr int IMPORT_TV6 = 10; // older design file
inline constexpr int IMPORT_DST = 11; // embroidery

// Export kinds.
inline constexpr int EXPORT_TEXT = 1;
inline constexpr int EXPORT_EPS = 2;
inline constexpr int EXPORT_HPGL = 3;
inline constexpr int EXPORT_DXF = 4;

// Messages to the host's main window.
#define WM_IMPORTCOLOR 0x44A   // (WM_USER + 74) answers the colour index of imported plot drawings
#define WM_IMPORTPICTURE 0x52C // (WM_USER + 300) wParam the picture (HDIB), which the host places and owns
#define WM_IMPORTDONE 0x488    // (WM_USER + 136) wParam 1: a drawing was imported

// The system parameter block of the last import.
inline constexpr int SYSPARA_IMPORT_BLOCK = 22;
inline constexpr int IMPORT_EXT_BYTES = 16;

// Block 22 of the system parameter file.
struct tagIMPORTFILEPARA {
    char szPath[MAX_PATH];        // the last file chosen, zero-terminated, offset 0
    int32_t nFilterIndex;         // its filter, 1 to 8, offset 260
    char szExt[IMPORT_EXT_BYTES]; // its extension upper-cased, cut to 15 characters, offset 264
};
static_assert(sizeof(tagIMPORTFILEPARA) == 280 && offsetof(tagIMPORTFILEPARA, nFilterIndex) == 260 &&
              offsetof(tagIMPORTFILEPARA, szExt) == 264);

// The open dialog's template, from the resource library, with its preview frame and preview box.
inline constexpr const char* FILEPREVIEW_TEMPLATE = "FilePevView";
inline constexpr int IDC_FILEPREVIEW_FRAME = 1003;
inline constexpr int IDC_FILEPREVIEW_CHECK = 1326;
// Bytes of a text file that its preview shows.
inline constexpr int FILEPREVIEW_TEXT_BYTES = 128;

// The kind of an import of path when the user left filter index filterIndex (1 to 8) chosen.
FLATCANVAS_API int GetImportKind(const CString& path, int filterIndex);
// The kind of an export to path.
FLATCANVAS_API int GetExportKind(const CString& path);

// Asks for a picture with a preview; the full path, or an empty string when cancelled.
FLATCANVAS_API CString DlgOpenImageFileWithPreview(HWND owner);
// The hook of the import and picture dialogs: centres the dialog, ticks the preview box, and paints the
// preview of each file the user selects while the box is ticked.
FLATCANVAS_API UINT_PTR CALLBACK ImagePreviewHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Paints the preview of the file into the item's rectangle: a frame, then the first 128 bytes of a text
// centred, a picture fitted, or the rings of a plot or stitch file fitted (y up). Other kinds show the
// frame alone.
FLATCANVAS_API void DrawFilePreview(CString& path, DRAWITEMSTRUCT* item);
