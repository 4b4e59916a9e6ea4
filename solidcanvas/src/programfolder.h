// Files of the program folder: the folder of the running program's executable.
#pragma once

#include "winport.h"

namespace solidcanvas {

// The program folder + "\" + name. The executable's path is taken whole, whatever its length; a path
// without a backslash gives the bare name.
CString ProgramFolderFile(const CString& name);

} // namespace solidcanvas
