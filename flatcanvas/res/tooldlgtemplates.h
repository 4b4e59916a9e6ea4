// The templates of the tool dialogs (control ids, kinds and places in dialog units; no texts), which the
// resource library registers while it is loaded.
#pragma once

namespace flatcanvasres {

void RegisterToolDialogTemplates();
void UnregisterToolDialogTemplates();

} // namespace flatcanvasres
