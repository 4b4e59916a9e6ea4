// The texts of the library's string table that the settings files and the drive dialogs show.
#pragma once

namespace sharedui {

// Registers the strings in the language GetResPath names (English for "\English", Chinese otherwise). A
// resource library of the language folder, when one is loaded, is searched before these.
void RegisterOwnStrings();

} // namespace sharedui
