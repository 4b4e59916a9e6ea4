// The texts of the library's string table and the templates of its dialogs, registered in code.
#pragma once

namespace sharedui {

// Registers the strings in the language GetResPath names (English for "\English", Chinese otherwise). A
// resource library of the language folder, when one is loaded, is searched before these.
void RegisterOwnStrings();
// Registers the strings and the templates of the progress dialog and the drive selection dialog.
void RegisterOwnDialogs();
// Registers the template and the line formats of the error hint bar, once.
void RegisterHintListResources();

} // namespace sharedui
