// The range check of a value read through a unit edit, whose refusal names the range in the unit of the
// edit's text.
#pragma once

#include "sharedui_api.h"
#include "winport.h"

// Significant digits of the limits a unit range names, as the class library's float exchange shows a float.
inline constexpr int UNIT_LIMIT_DIGITS = 6;

// After the exchange of the edit holding it: a value (mm or mm/s) outside least to most fails the
// exchange with "Please enter a number between <least> <unit> and <most> <unit>.", both limits in the
// unit a unit exchange showed the edit's text in, each a number the edit takes typed back
// (InwardLimitText). An edit no unit exchange showed gets the class library's float range check.
SHAREDUI_API void DDV_UnitMinMax(CDataExchange* pDX, const float& value, float least, float most);
