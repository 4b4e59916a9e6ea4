// Checked exchange of the page values that end up in fixed-width fields of a device or speed record.
//
// A field is described by its stored range (in stored counts) and by its resolution: how much of the
// page's value (mm, mm/s or a plain number) one stored count is. An edit shows the value in the user's
// length or speed unit (or as a plain number) with as many decimals as the resolution needs in that
// unit, so that the text read back gives the same count again. A text is read back in the unit it was
// shown in (unitedit.h), also when the options changed the unit since.
//
// Saving, an edit whose text is still the text the value shows as in that unit leaves the value alone:
// a value the user did not touch is neither rounded through the edit nor checked. Any other text must
// be a number; it is converted, rounded to the resolution and must lie within the stored range, else the
// exchange fails with the class library's range message naming the limits in the shown unit (the page
// stays open and nothing is stored).
#pragma once

#include "decimalword.h"
#include "winport.h"

#include <cstdint>

namespace sharedui {

struct FieldRule {
    double lo, hi;     // stored counts
    double resolution; // page units per stored count; 0 keeps a double as typed (no rounding)
    int unitBlock;     // SYSPARA_LENGTH_UNIT_BLOCK, SYSPARA_SPEED_UNIT_BLOCK, or 0 for a plain number
};

void ExchangeField(CDataExchange* pDX, int nIDC, double& value, const FieldRule& rule);
void ExchangeField(CDataExchange* pDX, int nIDC, float& value, const FieldRule& rule);
// Whole numbers typed as integers within lo to hi.
void ExchangeField(CDataExchange* pDX, int nIDC, int& value, int lo, int hi);

// Refuses a typed number with the class library's range message naming lo and hi (texts as the field
// shows numbers); the exchange fails, the page stays open.
[[noreturn]] void FailRange(CDataExchange* pDX, const CString& lo, const CString& hi);

// The stored count of a page value: value / resolution rounded half away from zero.
int64_t StoredCount(tagHELD value, double resolution);

} // namespace sharedui
