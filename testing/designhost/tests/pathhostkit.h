// What the path design view's tests in a design host share: the paths of one element, in list order.
#pragma once

#include "pathmanager.h"

#include <vector>

inline std::vector<CBasePath*> ElementPaths(CPathManager& manager, int id) {
    CWordArray ids;
    manager.GetPathIDArray(ids, id);
    std::vector<CBasePath*> out;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        out.push_back(manager.GetPath(ids[i]));
    return out;
}
