// Values the tests compare: listing arrays as plain vectors, 32-bit fields of file bytes.
#pragma once

#include "winport.h"

#include <cstdint>
#include <cstring>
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

inline int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at) {
    int32_t v;
    memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}
