// The device information grid: the connected controller's identity record (CNC_PROFILE) shown read-only in
// five groups (overview, status, network, components, maker's data), one plain text item per value.
//
// The grid is built once with labels and empty values; a fill writes every item from one profile. Filling
// walks the groups and their items in display order and takes the texts of DeviceInfoTexts in the same
// order, so the table in deviceinfogrid.cpp is the one place that says which row shows what.
#pragma once

#include "netcncdriver/cncprofile.h"
#include "winport.h"

#include <vector>

inline constexpr int kDeviceInfoGroupCount = 5;
inline constexpr int kDeviceInfoItemCount = 33;

// Adds the five groups with their labels (English when english is set, else Chinese) and empty values.
void BuildDeviceInfoGroups(CMFCPropertyGridCtrl& grid, BOOL english);
// Sets the value of every item of every top-level group to an empty text.
void EmptyDeviceInfoValues(CMFCPropertyGridCtrl& grid);
// The texts of all items, in display order.
std::vector<CString> DeviceInfoTexts(const CNC_PROFILE& profile);
// Writes DeviceInfoTexts(profile) into the items.
void WriteDeviceInfoValues(CMFCPropertyGridCtrl& grid, const CNC_PROFILE& profile);
