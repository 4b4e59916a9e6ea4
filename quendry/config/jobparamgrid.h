// The job parameter grid: the settings record a controller reported (tagNETDEVICESETTINGS) and the
// station's import parameters, shown read-only. "Basic Info." holds the machine and maker names and one
// sub-group per axis (lead, pulses per revolution, travel); "Speed" holds words of the first speed profile;
// "Moving Options" holds the import parameters. Until the first fill each item shows its initial text.
//
// Units: a lead is stored in 0.0001 mm and shown in mm with three decimals; speed words are signed 16-bit
// values shown as the unsigned 32-bit number of their sign-extended value (-1 shows 4294967295); the
// decimal import parameters are floats shown with three decimals.
//
// Filling walks every item that is not a group, depth first in display order, and takes the texts of
// JobParamTexts in the same order; the tables in jobparamgrid.cpp say which item shows what.
#pragma once

#include "config/workparameters.h"
#include "netdevicepara.h"
#include "winport.h"

#include <vector>

inline constexpr int kJobParamItemCount = 40;

// "Basic Info." (with the four axis sub-groups) and "Speed", labels English when english is set.
void BuildJobParamGroups(CMFCPropertyGridCtrl& grid, BOOL english);
// "Moving Options"; yes and no are the option texts of the yes/no items.
void BuildMovingOptions(CMFCPropertyGridCtrl& grid, BOOL english, const CString& yes, const CString& no);
// The texts of all items, in display order.
std::vector<CString> JobParamTexts(const tagNETDEVICESETTINGS& settings, const ImportParameters& params,
                                   const CString& yes, const CString& no);
// Writes JobParamTexts into the items and makes each read-only again.
void WriteJobParamValues(CMFCPropertyGridCtrl& grid, const tagNETDEVICESETTINGS& settings,
                         const ImportParameters& params, const CString& yes, const CString& no);
