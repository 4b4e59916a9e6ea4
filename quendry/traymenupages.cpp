#include "traymenupages.h"

#include "config/deviceconfigdlg.h"
#include "movecontroldlg.h"
#include "origincheckdlg.h"
#include "remotejobdlg.h"
#include "upgradedlg.h"

namespace {

constexpr StationPageSlot kSlots[kStationPageCount] = {
    {144, 137, "Job Manager"},      // remote jobs
    {141, 137, "Moving Control"},   // move control
    {183, 137, "Origin Check"},     // origin check
    {133, 134, "Settings"},         // device configuration
    {142, 137, "Firmware Upgrade"}, // firmware upgrade
};

// The page of a slot whose own class is not in the program: the template and the tab, nothing more.
class CPlainStationPage : public CXPropertyPage {
public:
    explicit CPlainStationPage(const StationPageSlot& slot) : CXPropertyPage(slot.templateId) {
        caption = slot.caption; // not the string of the template's id, which may be another text
    }
};

} // namespace

const StationPageSlot* GetStationPageSlot(int slot) {
    return slot >= 1 && slot <= kStationPageCount ? &kSlots[slot - 1] : nullptr;
}

CXPropertyPage* CreateStationPage(int slot) {
    const StationPageSlot* s = GetStationPageSlot(slot);
    if (!s)
        return nullptr;
    if (slot == 1)
        return new CRemoteJobDlg;
    if (slot == 2)
        return new CMoveControlDlg;
    if (slot == 3)
        return new COriginCheckDlg;
    if (slot == 4)
        return new CDeviceConfigDlg;
    if (slot == 5)
        return new CUpgradeDlg;
    return new CPlainStationPage(*s);
}
