// The checked exchange of record fields (fieldexchange.h).
#include "fieldexchange.h"

#include "realequal.h"
#include "unitedit.h"

#include "decimalword.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace sharedui {
namespace {

constexpr int kMaxDecimals = 12;
// Counts from this magnitude on are beyond a 64-bit word.
constexpr double kCountLimit = 9.2e18;

// The unit a value is shown in (read anew), or read back in (the unit its text was shown in).
tagLENGTHUNIT UnitOf(int block, HWND edit, bool reading) {
    if (block != 0)
        return reading ? TextUnit(edit, block) : ReadUnitRecord(block);
    tagLENGTHUNIT plain{};
    plain.dFactor = 1.0;
    plain.nDecimals = 0;
    return plain;
}

// Decimals that show every stored count apart in the unit: one shown step no larger than one count.
// A negative result means a value without resolution, shown with 15 significant digits.
int DecimalsOf(const FieldRule& rule, const tagLENGTHUNIT& unit) {
    if (!(rule.resolution > 0))
        return -1;
    const int needed = WholeWithin<int>(std::log10(unit.dFactor / rule.resolution) - 1e-9, WHOLE_CEIL, 0);
    return std::clamp(std::max(needed, (int)unit.nDecimals), 0, kMaxDecimals);
}

// A value without resolution shows with the significant digits of its type (15 for a double, 6 for a
// float), as the class library's exchange shows it.
CString Shown(double value, int decimals, const tagLENGTHUNIT& unit, int digits) {
    CString text;
    if (decimals < 0)
        text.Format("%.*g", digits, value / unit.dFactor);
    else
        text.Format("%.*f", decimals, value / unit.dFactor);
    return text;
}

CString TextOf(CDataExchange* pDX, int nIDC) {
    HWND edit = pDX->PrepareEditCtrl(nIDC);
    const int length = ::GetWindowTextLength(edit);
    std::string text(length + 1, '\0');
    ::GetWindowText(edit, text.data(), length + 1);
    return CString(text.c_str());
}

} // namespace

void FailRange(CDataExchange* pDX, const CString& lo, const CString& hi) {
    CString text;
    text.Format("Please enter a number between %s and %s.", (const char*)lo, (const char*)hi);
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    pDX->Fail();
}

int64_t StoredCount(tagHELD value, double resolution) {
    // On the decimal the value stands for, by its kind (a float field's as the float's): 0.35 at 0.1 is 4,
    // not the 3 of 0.35 / 0.1 in binary.
    const double count = DecimalRatio(value, 1.0, resolution, DECIMAL_ROUND);
    // Beyond the decimal's reach the binary quotient, rounded; past a 64-bit word at its end, NaN as 0 (the
    // fields that store a count took it typed within their range).
    return std::fabs(count) < kCountLimit ? WholeWithin<int64_t>(count, WHOLE_TRUNCATE, 0)
                                          : WholeWithin<int64_t>(value.dValue / resolution, WHOLE_ROUND, 0);
}

static void ExchangeReal(CDataExchange* pDX, int nIDC, double& value, const FieldRule& rule, int digits) {
    HWND edit = pDX->PrepareEditCtrl(nIDC);
    const tagLENGTHUNIT unit = UnitOf(rule.unitBlock, edit, pDX->m_bSaveAndValidate);
    const int decimals = DecimalsOf(rule, unit);
    if (!pDX->m_bSaveAndValidate) {
        if (rule.unitBlock != 0)
            NoteTextUnit(edit, rule.unitBlock, unit); // before the text changes, as the unit edits do
        ::SetWindowText(edit, Shown(value, decimals, unit, digits));
        return;
    }
    if (TextOf(pDX, nIDC) == Shown(value, decimals, unit, digits))
        return;
    double typed = 0;
    DDX_Text(pDX, nIDC, typed);
    const double res = rule.resolution > 0 ? rule.resolution : 1.0;
    // The stored count of a typed number (the value itself without resolution), if the field holds it.
    const auto count = [&](double number, double& out) {
        const double v = number * unit.dFactor;
        out = rule.resolution > 0 ? DecimalRatio(number, unit.dFactor, res, DECIMAL_ROUND) : v;
        return std::isfinite(v) && out >= rule.lo && out <= rule.hi;
    };
    double stored = 0;
    if (!count(typed, stored)) {
        // The limits named are numbers the field takes typed back, shown as the field shows values.
        const auto accepts = [&](const CString& limit) {
            double ignored = 0;
            return count(std::strtod(limit, nullptr), ignored);
        };
        const int shown = decimals < 0 ? -digits : decimals;
        FailRange(pDX, InwardLimitText(rule.lo * res / unit.dFactor, false, shown, accepts),
                  InwardLimitText(rule.hi * res / unit.dFactor, true, shown, accepts));
    }
    value = rule.resolution > 0 ? stored * res : stored;
}

void ExchangeField(CDataExchange* pDX, int nIDC, double& value, const FieldRule& rule) {
    ExchangeReal(pDX, nIDC, value, rule, 15);
}

void ExchangeField(CDataExchange* pDX, int nIDC, float& value, const FieldRule& rule) {
    // Shown as the decimal the float holds; a text left as shown leaves the float itself alone.
    double v = DecimalValue(value);
    const double before = v;
    ExchangeReal(pDX, nIDC, v, rule, 6);
    if (!Unchanged(v, before))
        value = (float)v;
}

void ExchangeField(CDataExchange* pDX, int nIDC, int& value, int lo, int hi) {
    if (!pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, nIDC, value);
        return;
    }
    if (TextOf(pDX, nIDC) == std::to_string(value).c_str())
        return;
    int typed = 0;
    DDX_Text(pDX, nIDC, typed);
    DDV_MinMaxInt(pDX, typed, lo, hi);
    value = typed;
}

} // namespace sharedui
