// The library's own strings, in English and Chinese.
#include "ownstrings.h"
#include "shareduibase.h"

#include <iterator>

namespace {

struct Text {
    UINT id;
    const char* english;
    const char* chinese;
};

const Text kTexts[] = {
    {40089, "None", "无"},
    {40090, "Mode 1", "方式1"},
    {40091, "Mode 2", "方式2"},
    {40092, "Count:", "次数:"},
    {40093, "Halving", "对分"},
    {40094, "No halving", "不对分"},
    {40095, "%.0f MB free", "可用 %.0f MB"},
    {40117, "Option 1", "选项1"},
    {40118, "Option 2", "选项2"},
    {40119, "Option 3", "选项3"},
};

} // namespace

void sharedui::RegisterOwnStrings() {
    CString language;
    GetResPath(language);
    const bool english = language.CompareNoCase("\\English") == 0;
    winport::StringTableEntry entries[std::size(kTexts)];
    for (size_t i = 0; i < std::size(kTexts); ++i)
        entries[i] = {kTexts[i].id, english ? kTexts[i].english : kTexts[i].chinese};
    winport::RegisterStringTable(nullptr, entries, std::size(entries));
}
