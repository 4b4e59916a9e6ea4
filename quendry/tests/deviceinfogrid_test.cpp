/*
 * Fills a property grid with the fields of a device profile and compares each item's path and text
 * with what is expected. Building creates the groups and items with empty values in the chosen
 * language, writing turns a profile into texts, and emptying takes the texts away again, so the
 * groups must be built before values are written. One known profile serves all the tests; the
 * conversion test changes one field of it per case.
 */
#include "config/deviceinfogrid.h"

#include "gridpaths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The values are chosen to show their conversion. The ID 3000000001 exceeds the signed 32-bit
// range and would print as negative if treated as signed. Version 0x010A holds 1 in the high byte
// and 10 in the low byte, shown as V1.10. The build date carries its decimal digits as hex digits,
// so 0x20120315 reads 2012-03-15.
CNC_PROFILE KnownProfile() {
    CNC_PROFILE p;
    // Fields not set below stay 0, and the text fields are terminated whatever their length.
    memset(&p, 0, sizeof p);
    strcpy(p.name, "Router-7");
    p.xid = 3000000001u;
    p.did[0] = 1, p.did[1] = 2, p.did[2] = 4000000000u, p.did[3] = 4;
    p.version = 0x010A;
    p.buildDate = 0x20120315;
    strcpy(p.model, "QX-6090");
    p.heads = 2;
    p.status = CNC_STATUS_WORKING | CNC_STATUS_SD_CARD;
    strcpy(p.drive, "S");
    p.state = 3;
    p.sendRate = 2500;
    p.receiveRate = 0;
    strcpy(p.mac, "00:11:22:33:44:55");
    p.dhcp = 1;
    p.ip = 0xC0A80001; // 192.168.0.1
    p.subnet = 0xFFFFFF00;
    p.gateway = 0xC0A800FE;
    p.dns = 0x08080808;
    p.port = 7878;
    p.ownerIP = 0x7F000001;
    p.ownerPort = 0xC61E; // 7878 in network order
    p.log = 5;
    p.type = 0x12AB;
    p.factory = 0xFFFFFFFF;
    p.language = 1;
    p.functions = 0x80000001;
    return p;
}

TEST(DeviceInfoGrid, ShowsEveryFieldOfAKnownProfileInItsGroup) {
    CMFCPropertyGridCtrl grid;
    BuildDeviceInfoGroups(grid, TRUE);
    // The groups are counted before any value is written, so a grid built wrongly ends the test
    // here.
    ASSERT_EQ(grid.GetPropertyCount(), kDeviceInfoGroupCount);
    WriteDeviceInfoValues(grid, KnownProfile());

    // In display order. The group is part of the path because labels repeat: (F/W) is the firmware
    // version under Overview and a status flag under Components. A rate is divided by 1000, not
    // 1024, so 2500 becomes 2.50KB/s. The subtype 0x12AB is padded to eight hex digits.
    const std::vector<GridItem> expected = {
        {"Overview/(Name)", "Router-7"},
        {"Overview/(ID)", "3000000001"},
        {"Overview/(Full SN)", "1 2 4000000000 4"},
        {"Overview/(F/W)", "V1.10"},
        {"Overview/(Build)", "2012-03-15"},
        {"Overview/(Model)", "QX-6090"},
        {"Status/(Heads)", "2"},
        {"Status/(Upgrade)", "0"},
        {"Status/(SD Card)", "1"},
        {"Status/(U Flash)", "0"},
        {"Status/(Paused)", "0"},
        {"Status/(Drive)", "S"},
        {"Status/(Working)", "1"},
        {"Status/(Connect)", "3"},
        {"Status/(TxRate)", "2.50KB/s"},
        {"Status/(RxRate)", "0.00B/s"},
        {"Network/(MAC)", "00:11:22:33:44:55"},
        {"Network/(DHCP)", "1"},
        {"Network/(IP)", "C0A80001"},
        {"Network/(Subnet)", "FFFFFF00"},
        {"Network/(Gateway)", "C0A800FE"},
        {"Network/(DNS)", "08080808"},
        {"Network/(Port)", "7878"},
        {"Network/(Owner)", "7F000001"},
        {"Network/(OwnerPort)", "7878"},
        {"Network/(Log)", "5"},
        {"Components/(Logo)", "0"},
        {"Components/(F/W)", "0"},
        {"Components/(Font)", "0"},
        {"OEM/(Subtype)", "000012AB"},
        {"OEM/(Vendor)", "FFFFFFFF"},
        {"OEM/(Language)", "1"},
        {"OEM/(Function)", "80000001"},
    };
    const std::vector<GridItem> got = GridItems(grid);
    // Stops the test when the counts differ, so that the loop cannot index past the end of got.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(got[i].path, expected[i].path) << i;
        EXPECT_EQ(got[i].value, expected[i].value) << expected[i].path;
    }
    EXPECT_TRUE(AllReadOnly(grid));
}

TEST(DeviceInfoGrid, ValueConversions) {
    struct Case {
        const char* path;
        void (*set)(CNC_PROFILE&);
        const char* text;
    };
    // The minor version always has two digits: 0x0105 gives V1.05 and 0x0C00 gives V12.00. The
    // status cases replace the whole status word, so one flag alone has to switch its item to 1.
    // For the owner port, 0x12345001 is cut to 0x5001, and swapping its bytes gives 0x0150, which
    // is 336.
    const Case cases[] = {
        {"Overview/(F/W)", [](CNC_PROFILE& p) { p.version = 0x0105; }, "V1.05"},
        {"Overview/(F/W)", [](CNC_PROFILE& p) { p.version = 0x0C00; }, "V12.00"},
        {"Overview/(Build)", [](CNC_PROFILE& p) { p.buildDate = 0x20261213; }, "2026-12-13"},
        {"Status/(TxRate)", [](CNC_PROFILE& p) { p.sendRate = 0; }, "0.00B/s"},
        {"Status/(RxRate)", [](CNC_PROFILE& p) { p.receiveRate = 3500000; }, "3.50MB/s"},
        {"Status/(Paused)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_PAUSED; }, "1"},
        {"Status/(Upgrade)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_UPGRADE_MODE; }, "1"},
        {"Status/(U Flash)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_USB_DRIVE; }, "1"},
        {"Components/(Logo)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_LOGO; }, "1"},
        {"Components/(F/W)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_WORKING_CODE; }, "1"},
        {"Components/(Font)", [](CNC_PROFILE& p) { p.status = CNC_STATUS_FONT_LIBRARY; }, "1"},
        {"Network/(OwnerPort)", [](CNC_PROFILE& p) { p.ownerPort = 0x12345001; }, "336"}, // low 16 bits only
        {"Network/(IP)", [](CNC_PROFILE& p) { p.ip = 0x0A000001; }, "0A000001"},
        // A text that fills its field without a terminator is read within the field.
        {"Overview/(Model)", [](CNC_PROFILE& p) { memset(p.model, 'M', sizeof p.model); },
         "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"},
        {"Status/(Drive)", [](CNC_PROFILE& p) { memset(p.drive, 'U', sizeof p.drive); }, "UUUUUUUU"},
    };
    for (const Case& c : cases) {
        // A fresh grid and a fresh profile for each case, so no text is left over from the case
        // before.
        CMFCPropertyGridCtrl grid;
        BuildDeviceInfoGroups(grid, TRUE);
        CNC_PROFILE p = KnownProfile();
        c.set(p);
        WriteDeviceInfoValues(grid, p);
        EXPECT_EQ(GridValues(grid)[c.path], c.text) << c.path;
    }
}

TEST(DeviceInfoGrid, LabelsFollowTheLanguageAndEmptyingClearsEveryValue) {
    CMFCPropertyGridCtrl grid;
    BuildDeviceInfoGroups(grid, FALSE);
    const std::vector<GridItem> items = GridItems(grid);
    ASSERT_EQ(items.size(), (size_t)kDeviceInfoItemCount);
    EXPECT_EQ(items.front().path, winport::Utf8ToAcpString("设备概况/(设备名称)"));
    // The overview group has 6 items and the status group 10, so index 16 is the first network
    // item.
    EXPECT_EQ(items[16].path, winport::Utf8ToAcpString("网络设置/(网卡地址)"));
    EXPECT_EQ(items.back().path, winport::Utf8ToAcpString("设备定制/(功能字)"));
    for (const GridItem& item : items)
        EXPECT_EQ(item.value, "") << item.path; // built without values

    // The grid is filled first, so that the empty texts checked afterwards come from the emptying
    // and not from a grid that never had values.
    WriteDeviceInfoValues(grid, KnownProfile());
    EXPECT_EQ(GridItems(grid).front().value, "Router-7");
    EmptyDeviceInfoValues(grid);
    for (const GridItem& item : GridItems(grid))
        EXPECT_EQ(item.value, "") << item.path;
}

} // namespace
