// The template of the open dialog with a preview: the preview frame and the preview box.
#pragma once

namespace flatcanvasres {
void RegisterImportResources();
void UnregisterImportResources();
} // namespace flatcanvasres
