// The base of the path parameter pages. A page keeps its values as public members; GetPathPara writes
// them into a path and SetPathPara takes them from one. Neither touches the controls: the sheet that owns
// the page exchanges data (from the controls before GetPathPara, to them after SetPathPara) while the
// page has a window, so a page that was never shown still carries its values.
#pragma once

#include "basepath.h"
#include "decimalword.h"
#include "laserreach.h"
#include "lengthunit.h"
#include "pathfloors.h"
#include "pathpageids.h"
#include "realequal.h"
#include "routerranges.h"
#include "toolroute_api.h"
#include "unitedit.h"
#include "unitrange.h"
#include "winport.h"

#include <cfloat>

// Values below this count as 0 where a page replaces them by a least value.
inline constexpr double PATH_PAGE_FLOOR_EPS = 0.00001;

class TOOLROUTE_API CPagePathBase : public CPageUnitSet {
    DECLARE_DYNCREATE(CPagePathBase)
public:
    CPagePathBase();
    explicit CPagePathBase(UINT nIDTemplate);
    void DoDataExchange(CDataExchange* pDX) override;

    // Page to path; empty here.
    virtual void GetPathPara(CBasePath* path);
    // Path to page; empty here.
    virtual void SetPathPara(CBasePath* path);

protected:
    // Enables a control while the page has a window.
    void EnableItem(int id, BOOL enable);
    DECLARE_MESSAGE_MAP()
};

// The least sweep line spacing (mm): the sweep pages' default, and what a spacing that lays nothing
// becomes (pathfloors.h).
inline constexpr float SWEEP_LINE_SPACE_LEAST = SWEEP_LINE_SPACING_FLOOR.least;

// The laser cut sides the cut pages offer: 0 and 1 offset to one side of the contour, 2 on the contour,
// which is also their default. The rotary side 3 belongs to rotary cuts alone (their own page writes it).
inline constexpr int CUT_SIDE_ON_CONTOUR = 2;
inline constexpr int CUT_SIDE_COUNT = 3;

inline bool IsOfferedCutSide(int side) {
    return side >= 0 && side < CUT_SIDE_COUNT;
}

// A cut side read from settings, a drawing, a template or a record that no cut page offers (the rotary
// side 3, -1, any other) becomes the default side, its offset check cleared as that side clears it; the
// offset distance stays as stored. A side the pages offer is left as it is. True when it was changed.
template <class Side, class Check> bool SettleCutSide(Side& side, Check& offsetOn) {
    if (IsOfferedCutSide((int)side))
        return false;
    side = (Side)CUT_SIDE_ON_CONTOUR;
    offsetOn = 0;
    return true;
}

// The check of a typed speed, spacing, depth or count, right after its exchange: 0 (not set) up to most,
// the largest value the field's spin keeps (none: any). A negative value, one above most or one that is
// not a number gets the range message and fails the exchange, so nothing typed there is taken; the
// message names the range in the unit the edit's text is in.
inline void DDV_PathValue(CDataExchange* pDX, const float& value, float most = FLT_MAX) {
    DDV_UnitMinMax(pDX, value, 0.0f, most);
}

// The check of a length typed into a field whose stored values may lie below 0 (a signed router field,
// routerranges.h, whose stored rule keeps such a value and cuts it as stored; earlier versions took it
// typed), right after its exchange through a length edit (DDX_TextMetric): a value the edit still shows
// as it was loaded, its text untouched, is taken back unchanged, its stored bytes kept, where the stored
// rule keeps it; a value typed anew gets DDV_PathValue's range, 0 to the field's most, and its message.
inline void DDV_KeptPathValue(CDataExchange* pDX, const float& value, const tagROUTERRANGE& range) {
    double loaded = 0;
    if (pDX->m_bSaveAndValidate &&
        UntouchedValue(pDX->m_hWndLastControl, SYSPARA_LENGTH_UNIT_BLOCK, loaded) &&
        Unchanged(loaded, BinaryWidened(value)) && InStoredRange(DecimalValue(value), range))
        return;
    DDV_PathValue(pDX, value, (float)range.most);
}

// The check of a laser sweep's backlash, right after its exchange through a length edit: a value typed
// below 0 or past the laser reach (laserreach.h), which the job refuses where it writes the path's own
// backlash, gets DDV_PathValue's range message and fails the exchange. A value the edit still shows as it
// was loaded, its text untouched, is taken back unchanged: where the machine's sweep table gives the
// backlash, the path's own value is never written.
inline void DDV_SweepBacklash(CDataExchange* pDX, const float& value) {
    double loaded = 0;
    if (pDX->m_bSaveAndValidate &&
        UntouchedValue(pDX->m_hWndLastControl, SYSPARA_LENGTH_UNIT_BLOCK, loaded) &&
        Unchanged(loaded, BinaryWidened(value)))
        return;
    DDV_PathValue(pDX, value, LASER_LENGTH_REACH);
}

// The edits' own exchanges of a spacing, for DDX_FlooredSpacing.
inline const auto DDX_MetricSpacing = [](CDataExchange* pDX, int id, float& value) {
    DDX_TextMetric(pDX, id, value);
};
inline const auto DDX_PlainMetricSpacing = [](CDataExchange* pDX, int id, float& value) {
    DDX_TextPlainMetric(pDX, id, value);
};
inline const auto DDX_PlainSpacing = [](CDataExchange* pDX, int id, float& value) { DDX_Text(pDX, id, value); };

// Tells that a typed spacing (as typed) lays nothing and was raised to its field's least value.
TOOLROUTE_API void TellSpacingRaised(const tagPATHFLOOR& floor, float typed);

// The exchange of a typed spacing, ddx(pDX, id, value) being the edit's own exchange: the range of
// DDV_PathValue (below 0 refused with the range message), then a spacing that lays nothing (0, -0, 0.00,
// below PATH_FLOOR_EPS) raised to the field's least value, shown in the edit and told.
template <class Ddx>
void DDX_FlooredSpacing(CDataExchange* pDX, int id, float& value, const tagPATHFLOOR& floor, Ddx ddx) {
    ddx(pDX, id, value);
    DDV_PathValue(pDX, value);
    if (!pDX->m_bSaveAndValidate)
        return;
    const float typed = value;
    if (!RaiseToFloor(value, floor))
        return;
    CDataExchange shown(pDX->m_pDlgWnd, FALSE);
    ddx(&shown, id, value);
    TellSpacingRaised(floor, typed);
}
