// Inside the layer: the object behind a CreateFile handle.
#pragma once

#include "kernelobject.h"

#include <string>

namespace winport::detail {

class FileObject : public KernelObject {
public:
    ~FileObject() override;
    int fd = -1;
    bool readable = false;
    bool writable = false;
    bool deleteOnClose = false;
    std::string path;
};

} // namespace winport::detail
