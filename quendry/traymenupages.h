// The five pages of the tray dialog's sheet, in tab order and at their indexes of the station window
// registry (1 remote jobs, 2 move control, 3 origin check, 4 device configuration, 5 firmware upgrade).
// CreateStationPage makes the page of a slot; a slot whose page class is not part of the program yet gets
// a plain page with the same template, caption and icon, so the sheet and the registry keep their layout.
#pragma once

#include "common/xpropertypage.h"

inline constexpr int kStationPageCount = 5;

struct StationPageSlot {
    UINT templateId; // the page's dialog template
    UINT iconId;     // its tab icon
    const char* caption;
};

// Slot 1 to kStationPageCount; null for any other.
const StationPageSlot* GetStationPageSlot(int slot);
// A new page object for the slot (it deletes itself when its window is destroyed); null for a bad slot.
CXPropertyPage* CreateStationPage(int slot);
