// Test helper: the items of a property grid as "Group/Sub-group/Label" paths with their value texts.
#pragma once

#include "winport.h"

#include <map>
#include <string>
#include <vector>

// One leaf of the grid; groups show up only as parts of the path.
struct GridItem {
    std::string path;
    std::string value;
};

// Walks depth first and adds leaves in display order. The empty prefix at the top avoids a leading
// slash, so "Basic Info.", "X" and "Lead   X" join to "Basic Info./X/Lead   X".
inline void CollectGridItems(CMFCPropertyGridProperty* prop, const std::string& prefix,
                             std::vector<GridItem>& out) {
    const std::string path = prefix.empty() ? std::string(prop->GetName()) : prefix + "/" + prop->GetName();
    if (!prop->IsGroup()) {
        out.push_back({path, std::string((LPCTSTR)prop->GetValue().ToText())});
        return;
    }
    for (int i = 0; i < prop->GetSubItemsCount(); ++i)
        CollectGridItems(prop->GetSubItem(i), path, out);
}

// Keeps display order, so tests can address an item by its index.
inline std::vector<GridItem> GridItems(const CMFCPropertyGridCtrl& grid) {
    std::vector<GridItem> out;
    for (int i = 0; i < grid.GetPropertyCount(); ++i)
        CollectGridItems(grid.GetProperty(i), "", out);
    return out;
}

// Gives access by path but loses display order. If two items share a path, the later one's text
// remains.
inline std::map<std::string, std::string> GridValues(const CMFCPropertyGridCtrl& grid) {
    std::map<std::string, std::string> values;
    for (const GridItem& item : GridItems(grid))
        values[item.path] = item.value;
    return values;
}

// Every property of the grid, groups included, is read-only.
inline bool AllReadOnly(CMFCPropertyGridProperty* prop) {
    // An editable group fails here, before its children are looked at.
    if (prop->IsAllowEdit())
        return false;
    for (int i = 0; i < prop->GetSubItemsCount(); ++i)
        if (!AllReadOnly(prop->GetSubItem(i)))
            return false;
    return true;
}

// An empty grid passes, so a test should check the item count as well.
inline bool AllReadOnly(const CMFCPropertyGridCtrl& grid) {
    for (int i = 0; i < grid.GetPropertyCount(); ++i)
        if (!AllReadOnly(grid.GetProperty(i)))
            return false;
    return true;
}
