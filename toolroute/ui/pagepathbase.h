// The base of the path parameter pages. A page keeps its values as public members; GetPathPara writes
// them into a path and SetPathPara takes them from one. Neither touches the controls: the sheet that owns
// the page exchanges data (from the controls before GetPathPara, to them after SetPathPara) while the
// page has a window, so a page that was never shown still carries its values.
#pragma once

#include "basepath.h"
#include "decimalword.h"
#include "pathpageids.h"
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

// The value, or least when the value is below PATH_PAGE_FLOOR_EPS.
inline float PathPageFloor(float value, float least) {
    return DecimalValue(value) < PATH_PAGE_FLOOR_EPS ? least : value;
}

// The least sweep line spacing (mm): the sweep pages' default, and what a spacing below
// PATH_PAGE_FLOOR_EPS becomes where a page floors it.
inline constexpr float SWEEP_LINE_SPACE_LEAST = 0.04f;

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
