// The templates of the library's small dialogs (control ids, kinds, groups and rough places; their texts
// are not kept), registered once before the first of them is made.
#pragma once

namespace sharedui {

void RegisterSmallDialogTemplates();

} // namespace sharedui
