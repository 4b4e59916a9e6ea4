// The template that the open dialogs of the import and of pictures add below the file list: an
// owner-drawn frame (1003) in which the hook paints the selected file, and the box (1326) that turns the
// preview on.
#include "importres.h"

#include "winport.h"

namespace {

const char kTemplateName[] = "FilePevView";

winport::DialogTemplate Template() {
    winport::DialogTemplate t;
    t.style = WS_CHILD | WS_CLIPSIBLINGS | DS_CONTROL;
    t.cx = 280;
    t.cy = 110;
    t.items = {
        {1003, "Static", "", SS_OWNERDRAW | WS_BORDER, 8, 4, 160, 96},
        {1326, "Button", "Preview", BS_AUTOCHECKBOX | WS_TABSTOP, 176, 4, 80, 12},
    };
    return t;
}

} // namespace

namespace flatcanvasres {

void RegisterImportResources() { winport::RegisterNamedDialogTemplate(kTemplateName, Template()); }

void UnregisterImportResources() { winport::UnregisterNamedDialogTemplate(kTemplateName); }

} // namespace flatcanvasres
