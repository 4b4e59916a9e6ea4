// The contents of the listing arrays as plain vectors, for comparisons in the tests.
#pragma once

#include "winport.h"

#include <string>
#include <vector>

inline std::vector<std::string> TextsOf(const CStringArray& a) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.emplace_back(a[i].GetString());
    return out;
}

inline std::vector<int> IdsOf(const CWordArray& a) {
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i]);
    return out;
}
