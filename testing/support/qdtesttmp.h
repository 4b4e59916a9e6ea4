// Temporary files of the tests: below $TMPDIR (CTest points it at a folder of the build tree for each
// test program), or below /tmp when it is not set.
#pragma once

#include <cstdlib>
#include <string>

namespace qdtest {

// "<temporary folder>/<name>", for instance a mkdtemp template when the name ends in XXXXXX.
inline std::string TempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp";
    if (path.back() != '/')
        path += '/';
    return path + name;
}

} // namespace qdtest
