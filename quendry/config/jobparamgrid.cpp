/*
 * Fills a property grid with a controller's settings and the import parameters by means of static
 * tables, in which each row pairs an item's label and initial text with a function that formats
 * its value. The two Build functions create the items from the tables; WriteJobParamValues later
 * takes the formatted texts from JobParamTexts and deals them out to the items one after another.
 * No item is looked up by name, so the tables, the build order and the text order must agree.
 * BuildJobParamGroups therefore has to run before BuildMovingOptions, and both before the first
 * fill.
 */
#include "config/jobparamgrid.h"

#include "decimalword.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace {

// A lead is stored in units of kLeadUnitsPerMm per millimetre.
constexpr double kLeadUnitsPerMm = 10000.0;
constexpr int kAxisCount = 4; // X, Y, Z and the rotary axis R

// Everything a row's function may read, bundled so that all of them share one signature. It holds
// references only, so it must not outlive the arguments of JobParamTexts, which builds it for the
// length of one call.
struct Source {
    const tagNETDEVICESETTINGS& settings;
    const ImportParameters& params;
    const CString& yes;
    const CString& no;
};

using TextOf = CString (*)(const Source&);

// Tells BuildMovingOptions which option list an item gets; the other tables leave it at Text,
// which adds none.
enum class Kind { Text, YesNo, Axis };

// One grid item. The text member is a plain function pointer, so only functions and lambdas
// without captures fit, and whatever they need must come through Source.
struct Row {
    const char* english;
    const char* chinese; // UTF-8 here, code page at run time
    const char* initial;
    TextOf text;
    Kind kind = Kind::Text;
};

// A text field of the record up to its first zero, never past its 16 bytes.
CString FieldText(const char (&field)[16]) {
    // The length is bounded because a name that fills all 16 bytes has no terminating zero.
    return CString(field, (int)strnlen(field, sizeof field));
}

CString Unsigned(DWORD value) {
    CString s;
    s.Format("%lu", value);
    return s;
}

// Three decimals of the decimal the value stands for, by its kind (a float field's as the float's),
// rounded half away from zero: 1.0005 shows 1.001, where the float 1.0005f is 1.00049996 in binary.
CString Decimal3(tagHELD value) {
    // DecimalWord scales to whole thousandths: a lead of 50000 arrives here as 5.0, becomes 5000
    // and prints as 5.000. If the result is not finite, the unscaled value is printed instead.
    const double thousandths = DecimalWord(value, 3, DECIMAL_ROUND);
    CString s;
    s.Format("%.3f", std::isfinite(thousandths) ? thousandths / 1000 : value.dValue);
    return s;
}

// The result has to equal one of the options BuildMovingOptions added, so both calls need the same
// yes and no texts. Any nonzero value counts as yes.
CString YesNo(const Source& src, int32_t value) {
    return value != 0 ? src.yes : src.no;
}

// The speed words are signed; a negative one shows as the unsigned number of its 32-bit form.
CString SpeedWord(const tagNETSPEEDPARA& speed, int word) {
    // Words are addressed by index, two bytes each, so word 7 lies at byte 14. Widening through
    // int32_t keeps the sign, so -5 prints as 4294967291 and not as 65531.
    int16_t value;
    memcpy(&value, reinterpret_cast<const char*>(&speed) + 2 * word, sizeof value);
    return Unsigned((DWORD)(int32_t)value);
}

// Lead, pulses per revolution and travel of one axis; the rotary axis keeps its three values in the same
// layout right after the linear axes (bytes 56 to 63).
struct AxisValues {
    int32_t lead;
    uint16_t pulses;
    uint16_t travel;
};

// Lets the row functions treat the rotary axis like a linear one. Index 3 yields the rotary
// fields, with the gear value in the place of the travel, so "Length R" shows wRotaryGear.
AxisValues AxisOf(const tagNETDEVICEPARA& dev, int axis) {
    if (axis < 3)
        return {dev.axis[axis].nLead, dev.axis[axis].wPulses, dev.axis[axis].wTravel};
    return {dev.nRotaryValue, dev.wRotaryPulses, dev.wRotaryGear};
}

// The axis is a template argument because a table row holds a bare function pointer: LeadText<0>
// and LeadText<3> are separate functions with the same signature.
template <int Axis> CString LeadText(const Source& s) {
    return Decimal3(AxisOf(s.settings.devPara, Axis).lead / kLeadUnitsPerMm);
}
template <int Axis> CString PulseText(const Source& s) {
    return Unsigned(AxisOf(s.settings.devPara, Axis).pulses);
}
template <int Axis> CString TravelText(const Source& s) {
    return Unsigned(AxisOf(s.settings.devPara, Axis).travel);
}

// These two come first in "Basic Info.", ahead of the axis sub-groups.
const Row kBasic[] = {
    {"Model", "型号", "Vendor", [](const Source& s) { return FieldText(s.settings.devPara.szManufacturer); }},
    {"MachineName", "设备名称", "DeviceName",
     [](const Source& s) { return FieldText(s.settings.devPara.szMachineName); }},
};

struct AxisGroup {
    const char* english;
    const char* chinese;
    Row rows[3];
};

// An entry's position equals the axis number given to its three functions, 3 being the rotary
// axis.
const AxisGroup kAxes[kAxisCount] = {
    {"X",
     "X设置",
     {{"Lead   X", "X导程", "XDistPerCircle", LeadText<0>},
      {"Pulse  X", "X脉冲", "XPulseNumberPerCircle", PulseText<0>},
      {"Length X", "X行程", "XDistance", TravelText<0>}}},
    {"Y",
     "Y设置",
     {{"Lead   Y", "Y导程", "YDistPerCircle", LeadText<1>},
      {"Pulse  Y", "Y脉冲", "YPulseNumberPerCircle", PulseText<1>},
      {"Length Y", "Y行程", "YDistance", TravelText<1>}}},
    {"Z",
     "Z设置",
     {{"Lead   Z", "Z导程", "ZDistPerCircle", LeadText<2>},
      {"Pulse  Z", "Z脉冲", "ZPulseNumberPerCircle", PulseText<2>},
      {"Length Z", "Z行程", "ZDistance", TravelText<2>}}},
    {"R",
     "R设置",
     {{"Lead   R", "R导程", "RDistPerCircle", LeadText<3>},
      {"Pulse  R", "R脉冲", "RPulseNumberPerCircle", PulseText<3>},
      {"Length R", "R行程", "RDistance", TravelText<3>}}},
};

// Word is the index in tagNETSPEEDPARA, not the row's position in the table: the first row of
// kSpeed shows word 1, the second word 0.
template <int Word> CString SpeedText(const Source& s) {
    return SpeedWord(s.settings.speedPara, Word);
}

// Words of the first speed profile, by their index in the profile.
const Row kSpeed[] = {
    {"Min(mm/s)", "最小速度(毫米/秒)", "MinSpeed", SpeedText<1>},
    {"Max.Acc.(mm/秒)", "最大速度(毫米/秒)", "MaxSpeed", SpeedText<0>},
    {"Line Acc.(mm/s/s)", "直线加速度(毫米/秒/秒)", "LineAcc", SpeedText<2>},
    {"Load", "负载系数", "WeightPara", SpeedText<4>},
    {"CurveAcc.(mm/s/s)", "曲线加速度(毫米/秒/秒)", "CurveAcc", SpeedText<3>},
    {"Z Acc.(mm/s/s)", "Z轴加速度(毫米/秒/秒)", "ZCurveAcc", SpeedText<11>},
    {"AxisAcc.(mm/s/s)", "三轴加速度(毫米/秒/秒)", "XYZCurveAcc", SpeedText<12>},
    {"Speed Z(mm/s)", "Z轴速度(毫米/秒)", "MaxZSpeed", SpeedText<7>},
    {"Ref.Radius(mm)", "参考园半径(毫米)", "StandCircleRadius", SpeedText<5>},
    {"Ref.Speed(mm/s)", "参考园速度(毫米/秒)", "StandCircleSpeed", SpeedText<6>},
    {"StableFactor", "稳定系数", "StablePara", SpeedText<13>},
};

const char* const kAxisLetters[] = {"X", "Y", "Z", "R"};

// A row whose function returns YesNo also needs Kind::YesNo, or its item gets no option list.
const Row kMoving[] = {
    {"Use F", "使用G代码中的F指令", "UseGSpeed",
     [](const Source& s) { return YesNo(s, s.params.nUseGSpeed); }, Kind::YesNo},
    {"2.5D", "浮雕路径", "bLmtStartSpeed", [](const Source& s) { return YesNo(s, s.params.nIsImage); },
     Kind::YesNo},
    {"Start for 2.5D(mm)", "浮雕路径起始距离(毫米)", "fLmtStartLength",
     [](const Source& s) { return Decimal3(s.params.fImageStartDistance); }},
    {"Start Limit(mm/s)", "速度上限(毫米/秒)", "fLmtStartSpeed",
     [](const Source& s) { return Decimal3(s.params.fImageSpeedLimit); }},
    {"Smooth", "圆弧过渡", "bSmoothData", [](const Source& s) { return YesNo(s, s.params.nSmoothData); },
     Kind::YesNo},
    {"Error(mm)", "误差不大于(毫米)", "fSmoothError",
     [](const Source& s) { return Decimal3(s.params.fSmoothError); }},
    {"FeedSpeed(mm/s)", "最大加工速度(毫米/秒)", "MaxEngraveSpeed",
     [](const Source& s) { return Decimal3(s.params.fFeedSpeed); }},
    {"TravelSpeed(mm/s)", "最大空走速度(毫米/秒)", "MaxUpSpeed",
     [](const Source& s) { return Decimal3(s.params.fTravelSpeed); }},
    {"PlungeSpeed(mm/s)", "最大入刀速度(毫米/秒)", "MaxToolInSpeed",
     [](const Source& s) { return Decimal3(s.params.fPlungeSpeed); }},
    {"ToolLift(mm)", "抬刀高度(毫米)", "UpHeight",
     [](const Source& s) { return Decimal3(s.params.fLiftHeight); }},
    {"SlowdownDistance(mm)", "减速高度(毫米)", "DownHeight",
     [](const Source& s) { return Decimal3(s.params.fSpeedDownDistance); }},
    {"SpindleDelay(s)", "主轴延时(秒)", "DelayTime",
     [](const Source& s) { return Unsigned((DWORD)s.params.nStopDelay); }},
    {"SetRotate", "设定旋转轴", "SetRotate", [](const Source& s) { return YesNo(s, s.params.nUseRaxis); },
     Kind::YesNo},
    {"RotateAxis", "旋转轴", "RotateAxis",
     [](const Source& s) {
         // An index outside 0 to 3 falls back to R instead of reading past the array: 1 shows Y,
         // -1 and 4 show R.
         const int32_t axis = s.params.nRotateAxis;
         return CString(axis >= 0 && axis < kAxisCount ? kAxisLetters[axis] : "R");
     },
     Kind::Axis},
    {"WorkRadius(mm)", "工件直径(毫米)", "ToolRadius",
     [](const Source& s) { return Decimal3(s.params.fObjectRadius); }},
};

// 2 + 4 * 3 + 11 + 15 = 40. This catches a row added without raising the constant, but not rows
// put in a different order.
static_assert(std::size(kBasic) + kAxisCount * 3 + std::size(kSpeed) + std::size(kMoving) ==
              kJobParamItemCount);

CString Label(BOOL english, const char* en, const char* zh) {
    return CString(winport::Utf8ToAcp(english ? en : zh)); // an English label may hold a Chinese character
}

// The caller must hand the new group to a parent group or to the grid, which then owns it.
CMFCPropertyGridProperty* NewGroup(BOOL english, const char* en, const char* zh) {
    auto* group = new CMFCPropertyGridProperty(Label(english, en, zh));
    group->AllowEdit(FALSE);
    return group;
}

// Ownership passes on as with NewGroup. The initial value is a string because WriteJobParamValues
// later sets strings too.
CMFCPropertyGridProperty* NewItem(BOOL english, const Row& row) {
    auto* item = new CMFCPropertyGridProperty(Label(english, row.english, row.chinese),
                                              COleVariant(row.initial), nullptr);
    item->AllowEdit(FALSE);
    return item;
}

// Every item that is not a group, depth first in display order.
template <class F> void ForEachLeaf(CMFCPropertyGridProperty* prop, F& visit) {
    // A group is never visited itself: the X sub-group uses up three texts, for its lead, pulses
    // and travel, and none for its heading.
    if (!prop->IsGroup()) {
        visit(prop);
        return;
    }
    for (int i = 0; i < prop->GetSubItemsCount(); ++i)
        ForEachLeaf(prop->GetSubItem(i), visit);
}

} // namespace

// Creates the first 25 items: two names, three values for each of four axes and eleven speed
// words.
void BuildJobParamGroups(CMFCPropertyGridCtrl& grid, BOOL english) {
    CMFCPropertyGridProperty* basic = NewGroup(english, "Basic Info.", "基本配置");
    for (const Row& row : kBasic)
        basic->AddSubItem(NewItem(english, row));
    for (const AxisGroup& axis : kAxes) {
        CMFCPropertyGridProperty* sub = NewGroup(english, axis.english, axis.chinese);
        for (const Row& row : axis.rows)
            sub->AddSubItem(NewItem(english, row));
        basic->AddSubItem(sub);
    }
    grid.AddProperty(basic, TRUE, TRUE);

    CMFCPropertyGridProperty* speed = NewGroup(english, "Speed", "切割速度");
    for (const Row& row : kSpeed)
        speed->AddSubItem(NewItem(english, row));
    grid.AddProperty(speed, TRUE, TRUE);
}

// Must follow BuildJobParamGroups on the same grid, since its 15 items take the last 15 texts.
void BuildMovingOptions(CMFCPropertyGridCtrl& grid, BOOL english, const CString& yes, const CString& no) {
    CMFCPropertyGridProperty* moving = NewGroup(english, "Moving Options", "速度规划参数");
    for (const Row& row : kMoving) {
        CMFCPropertyGridProperty* item = NewItem(english, row);
        if (row.kind == Kind::YesNo) {
            item->AddOption(no);
            item->AddOption(yes);
        } else if (row.kind == Kind::Axis) {
            for (const char* letter : kAxisLetters)
                item->AddOption(letter);
        }
        moving->AddSubItem(item);
    }
    grid.AddProperty(moving, TRUE, TRUE);
}

// Walks the tables in the sequence in which the Build functions create the items; a change of
// order in one place needs the same change in the other.
std::vector<CString> JobParamTexts(const tagNETDEVICESETTINGS& settings, const ImportParameters& params,
                                   const CString& yes, const CString& no) {
    const Source src{settings, params, yes, no};
    std::vector<CString> texts;
    texts.reserve(kJobParamItemCount);
    for (const Row& row : kBasic)
        texts.push_back(row.text(src));
    for (const AxisGroup& axis : kAxes)
        for (const Row& row : axis.rows)
            texts.push_back(row.text(src));
    for (const Row& row : kSpeed)
        texts.push_back(row.text(src));
    for (const Row& row : kMoving)
        texts.push_back(row.text(src));
    return texts;
}

void WriteJobParamValues(CMFCPropertyGridCtrl& grid, const tagNETDEVICESETTINGS& settings,
                         const ImportParameters& params, const CString& yes, const CString& no) {
    const std::vector<CString> texts = JobParamTexts(settings, params, yes, no);
    size_t next = 0;
    auto write = [&](CMFCPropertyGridProperty* item) {
        // Items beyond the last text keep their value, and texts without an item go unused. A grid
        // built without "Moving Options" is thus still filled correctly from the first 25 texts.
        if (next < texts.size())
            item->SetValue(COleVariant(texts[next++]));
        item->AllowEdit(FALSE);
    };
    // The position runs on across the groups: "Basic Info." takes texts 0 to 13, so "Speed" begins
    // at text 14.
    for (int g = 0; g < grid.GetPropertyCount(); ++g)
        ForEachLeaf(grid.GetProperty(g), write);
}
