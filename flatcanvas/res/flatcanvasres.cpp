// The resource library of the 2D design library. Loaded from the language folder, it registers the
// cursors and strings that the library's code asks for by id, and takes them back when it is unloaded,
// so that nothing of it is found once it is gone.
#include "flatcanvasres_ids.h"
#include "importres.h"
#include "moredlgids.h"
#include "tracedlgids.h"
#include "moredlgtemplates.h"
#include "tooldlgtemplates.h"
#include "zoomres.h"
#include "tracedlgtemplates.h"
#include "transres.h"
#include "pathdesignres.h"
#include "pathlaserres.h"
#include "pathoutputres.h"
#include "winport.h"

namespace {

constexpr UINT kCursors[] = {IDC_FC_HANDLE_MOVE, IDC_FC_HANDLE_NS, IDC_FC_HANDLE_NESW, IDC_FC_HANDLE_WE,
                             IDC_FC_HANDLE_NWSE, IDC_FC_HINT_HORZ, IDC_FC_HINT_VERT,   IDC_FC_TABLE_CELL};

// The cursors of the shape drawing tools, by the tools' names.
const char* const kShapeToolCursors[] = {"DrawLineCursor",     "DrawRectCursor",       "DrawRdRectCursor",
                                         "DrawEllipseRectCursor", "DrawArcRectCursor", "DrawEllip3PtCursor",
                                         "DrawArc3PtCursor",   "DrawPointCursor",      "DrawBezierCursor"};

// The cursors of the measuring, fill, text and define-position tools, by the tools' names.
const char* const kMeasureToolCursors[] = {"BORDERMESSURECURSOR", "ANGLEMESSURECURSOR", "AREADMESSURECURSOR",
                                           "PARTFILL",            "FILLGRID",           "TextInputCursor",
                                           "VertTextCursor",      "DEFPOSCURSOR",       "DEFTABLEPOSCURSOR",
                                           "DEFNEWSYMPOSCURSOR"};
// The cursors of the split tools, by the tools' names.
const char* const kSplitToolCursors[] = {"SPLITPALLINE", "SPLITRAYS", "SPLITMULTICIRCLE"};

const winport::StringTableEntry kStrings[] = {
    {IDS_FC_TWAIN_DSM_NAME, "twaindsm.dll"},
    {IDS_LINEARC_CAPTION, "Line and arc"},
    {IDS_FC_SHEET_LOAD_CFG, "Load"},
    {IDS_FC_SHEET_SAVE_CFG, "Save"},
    {IDS_FC_WORDSIZE, "Character %s: %s x %s%s"},
    {IDS_FC_CURRPAGE, "Page %d"},
    {IDS_FC_ELESIZE, "Size: %s x %s%s"},
    {IDS_FC_PROCESSING, "Processing..."},
    {IDS_FC_ZOOMBAR_TITLE, "Zoom"},
    {IDS_TRACE_CAPTION, "Trace picture"},
    // The measuring tools' read-outs: formatted with the decimals and unit label first, then the values.
    {49005, "Length: %%.%df %s   Angle: %%.%df"},
    {49006, "Width: %%.%df %s   Height: %%.%df %s   Diagonal: %%.%df %s"},
    {49007, "Angle: %%.%df"},
    {49008, "Perimeter: %%.%df %s"},
    {49013, "Area: %%.%df square %s"},
    // The output views: pages larger than the media (after their numbers), a view that could not open.
    {IDS_FC_PAGE_TOO_LARGE, " larger than the media: nothing was output."},
    {IDS_FC_OUTVIEW_FAILED, "The output view could not be opened."},
};

// The palettes of the main frame: the snap commands (none, grid, mark, control point, along, the two key
// lines, gravity, centre, intersection, last point, guide line), and the table palette, which takes
// its buttons from the table tool's commands.
const std::vector<UINT> kSnapBarButtons = {41034, 41035, 41036, 41037, 41038, 41039,
                                           41040, 41041, 41042, 41043, 41044, 41045};

// The zoom bar: zoom rectangle, pan, whole page, active element, selection, all elements, the ratio
// box's place, previous view.
const std::vector<UINT> kZoomBarButtons = {41000, 41008, 41001, 41002, 41003, 41006, 41005, 41004};

BOOL FlatcanvasResDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        for (UINT id : kCursors)
            winport::RegisterCursor(id);
        for (const char* name : kShapeToolCursors)
            winport::RegisterCursor(name);
        for (const char* name : kMeasureToolCursors)
            winport::RegisterCursor(name);
        for (const char* name : kSplitToolCursors)
            winport::RegisterCursor(name);
        winport::RegisterStringTable(instance, kStrings, std::size(kStrings));
        flatcanvasres::RegisterToolDialogTemplates();
        flatcanvasres::RegisterMoreToolDialogs();
        flatcanvasres::RegisterZoomResources();
        flatcanvasres::RegisterTraceDialogs();
        flatcanvasres::RegisterTransResources();
        flatcanvasres::RegisterImportResources();
        flatcanvasres::RegisterPathDesignResources(instance);
        flatcanvasres::RegisterPathLaserStrings(instance);
        flatcanvasres::RegisterPathOutputResources(instance);
        winport::RegisterToolBar(IDR_FC_SNAPBAR, kSnapBarButtons);
        winport::RegisterToolBar(IDR_FC_TABLEEDITBAR, {});
        winport::RegisterToolBar(IDR_FC_SDI_SNAPBAR, kSnapBarButtons);
        winport::RegisterToolBar(IDR_FC_SDI_TABLEEDITBAR, {});
        winport::RegisterToolBar(IDR_FC_ZOOMBAR, kZoomBarButtons);
        return TRUE;
    case DLL_PROCESS_DETACH:
        for (UINT id : kCursors)
            winport::UnregisterCursor(id);
        for (const char* name : kShapeToolCursors)
            winport::UnregisterCursor(name);
        for (const char* name : kMeasureToolCursors)
            winport::UnregisterCursor(name);
        for (const char* name : kSplitToolCursors)
            winport::UnregisterCursor(name);
        winport::UnregisterStringTable(instance);
        flatcanvasres::UnregisterToolDialogTemplates();
        flatcanvasres::UnregisterMoreToolDialogs();
        flatcanvasres::UnregisterZoomResources();
        flatcanvasres::UnregisterTraceDialogs();
        flatcanvasres::UnregisterTransResources();
        flatcanvasres::UnregisterImportResources();
        flatcanvasres::UnregisterPathDesignResources();
        return TRUE;
    default:
        return TRUE;
    }
}
WINPORT_RUN_DLLMAIN(FlatcanvasResDllMain);

} // namespace
