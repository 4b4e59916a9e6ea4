// The device tool bar against a temporary "devall.cfg", the device-choice dialog's flows, the space-cut
// bar's answers and the tree control's label editing.
#include "devicebars.h"
#include "devicelistfile.h"
#include "machinepages.h"
#include "textbartest.h"

#include <cstring>

namespace {

// Fixture that joins a list file, one bar and the two byte blocks the bar fills. Tests put
// machines into the file first and create the bar afterwards, because the bar reads the list and
// the active machine while it is being created.
class DeviceBars : public TextBarTest {
protected:
    void SetUp() override {
        TextBarTest::SetUp();
        GetAllDeviceFileName(m_file);
    }
    void TearDown() override {
        // Tests that never call CreateBar leave the handle null. The window goes before the base
        // class tears down, while the blocks it points to still exist.
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        TextBarTest::TearDown();
    }
    // A two-dimensional machine (kind 1) with its names, ports and chosen port.
    int AddMachine(const char* maker, const char* name, int ports, int portItem, int userList) {
        tagNEWDEVICEPARA e;
        // Only the fields below are given. AddNewDevice itself fills in the slot id, the in-use
        // mark and the block offsets.
        std::memset(&e, 0, sizeof e);
        e.nKind = 1;
        // The two lengths say how many bytes of each block are stored, and a reader later checks
        // them against the kind.
        e.nData1Length = sizeof(tagMACHINE2DPARA);
        e.nData2Length = sizeof(tagCOMMPARA);
        // The port mask has a bit per group of ports. By the expectations below, 0x01 offers items
        // 0 to 3, 0x02 offers 4 and 5, and 0x08 offers 6, so 0x09 gives 0, 1, 2, 3 and 6.
        e.nPorts = ports;
        e.nPortItem = portItem;
        e.nUserList = userList;
        tagMACHINE2DPARA m{};
        // strcpy checks no length, so callers must pass names that fit their fields together with
        // the ending zero.
        std::strcpy(m.szManufacturer, maker);
        std::strcpy(m.szDeviceName, name);
        // This size and the baud rate below are marks: the machine sheet test looks for 600 and
        // 9600 in the sheet and again in the file.
        m.nSize1 = 600;
        tagCOMMPARA c{};
        c.wBaud = 9600;
        return AddNewDevice(m_file, e, &m, &c);
    }
    // The kind mask and both block pointers must be set before CreateOwn, which already fills the
    // boxes and the blocks. A failed ASSERT_EQ leaves only this helper, so the calling test would
    // go on without a bar.
    void CreateBar(int mask) {
        m_bar.SetMachineType(mask);
        m_bar.m_pBlock1 = m_block1;
        m_bar.m_pBlock2 = m_block2;
        ASSERT_EQ(m_bar.CreateOwn(&m_frame), 1);
    }
    // Collects the port numbers kept as item data, in row order. Row and port number differ as
    // soon as a group is left out, so tests compare these and not the rows.
    std::vector<int> PortItems() const {
        std::vector<int> items;
        for (int i = 0; i < m_bar.m_cmbPort.GetCount(); ++i)
            items.push_back((int)m_bar.m_cmbPort.GetItemData(i));
        return items;
    }
    // Reads the record from the file and not from the bar, which proves that a change was stored.
    // EXPECT_EQ is used because the ASSERT macros cannot stand in a function that returns a value.
    tagNEWDEVICEPARA Record(int id) const {
        tagNEWDEVICEPARA r{};
        EXPECT_EQ(GetNewDeviceSet(m_file, r, id), 1);
        return r;
    }

    CString m_file;
    CTBarDeviceSet m_bar;
    // Aligned to 8 because a test reads the bytes through a tagMACHINE2DPARA pointer. The bar gets
    // plain pointers to both blocks, so they must outlive its window.
    alignas(8) uint8_t m_block1[DEVICE_BLOCK1_MAX] = {};
    alignas(8) uint8_t m_block2[DEVICE_BLOCK2_MAX] = {};
};

TEST_F(DeviceBars, BarOffersTheChosenMachinesPortsAndStoresAPortChange) {
    AddMachine("Maker", "Other", 0x01, 0, 1);
    const int id = AddMachine("Maker", "Plotter", 0x09, 6, 1);
    // The active id has to be in the file before the bar exists; the port and the blocks checked
    // below follow from it.
    SetActiveNewDeviceID(m_file, id, 1);
    CreateBar(5);
    ASSERT_EQ(m_bar.m_cmbDevice.GetCount(), 2);
    // The id comes from the item data, so the check holds in whichever row the machine stands.
    EXPECT_EQ((int)m_bar.m_cmbDevice.GetItemData(m_bar.m_cmbDevice.GetCurSel()), id);
    EXPECT_EQ(PortItems(), (std::vector<int>{0, 1, 2, 3, 6}));
    CString text;
    m_bar.m_cmbPort.GetLBText(0, text);
    EXPECT_EQ(text, "COM1");
    // Port 6 stands in row 4 of {0, 1, 2, 3, 6}: the selection is a row, the stored value a port
    // number.
    EXPECT_EQ(m_bar.m_cmbPort.GetCurSel(), 4);
    // The first byte of block 2 carries the chosen port, here the 6 given to AddMachine.
    EXPECT_EQ(m_block2[0], 6);
    EXPECT_STREQ(((const tagMACHINE2DPARA*)m_block1)->szDeviceName, "Plotter");
    EXPECT_EQ(m_bar.m_nDeviceKind, 1);
    // The boxes sit on the separators at positions 1 and 4 with their widths.
    UINT nID, style;
    int width;
    m_bar.GetButtonInfo(1, nID, style, width);
    EXPECT_EQ(nID, (UINT)IDC_DEVICE_LIST);
    EXPECT_EQ(width, 320);
    m_bar.GetButtonInfo(4, nID, style, width);
    EXPECT_EQ(nID, (UINT)IDC_PORT_LIST);
    EXPECT_EQ(width, 96);

    // Row 2 holds port 2. The choice must reach both the record in the file and the owner's block
    // 2.
    Choose(m_bar.m_cmbPort, 2);
    EXPECT_EQ(Record(id).nPortItem, 2);
    EXPECT_EQ(m_block2[0], 2);

    // Another machine of the list becomes the active one.
    Choose(m_bar.m_cmbDevice, m_bar.m_cmbDevice.GetCurSel() == 0 ? 1 : 0);
    tagNEWDEVICEPARA active{};
    // The active id is read back from the file, so a bar that changed only its own display would
    // fail here.
    EXPECT_NE(GetActiveNewDevice(m_file, active, 1), id);
    // "Other" was added with mask 0x01 and port 0, so port 6 disappears from the box and the first
    // byte of block 2 goes from 2 to 0.
    EXPECT_EQ(PortItems(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(m_block2[0], 0);
}

TEST_F(DeviceBars, BarWithoutAnActiveMachineTakesTheFirstOwnOne) {
    // A user-list value of 0 keeps this machine out of the bar although its kind matches the mask.
    AddMachine("Maker", "Hidden", 0x01, 1, 0);
    const int first = AddMachine("Maker", "Mine", 0x02, 5, 1);
    CreateBar(1);
    ASSERT_EQ(m_bar.m_cmbDevice.GetCount(), 1);
    EXPECT_EQ(m_bar.m_cmbDevice.GetCurSel(), 0);
    tagNEWDEVICEPARA active{};
    // The bar does not merely show the first own machine, it also stores it as the active one for
    // kind 1.
    EXPECT_EQ(GetActiveNewDevice(m_file, active, 1), first);
    EXPECT_EQ(PortItems(), (std::vector<int>{4, 5}));
    EXPECT_EQ(m_block2[0], 5);
}

TEST_F(DeviceBars, BarWithoutAnyMachineOffersTheDefaultPort) {
    // A value the bar would not write by itself, so that the 6 expected below must come from the
    // bar.
    m_block2[0] = 0x77;
    CreateBar(5);
    EXPECT_EQ(m_bar.m_cmbDevice.GetCount(), 0);
    EXPECT_EQ(PortItems(), (std::vector<int>{6}));
    EXPECT_EQ(m_block2[0], 6);
}

TEST_F(DeviceBars, BarRefusesAMachineWhoseBlocksDoNotFit) {
    const int id = AddMachine("Maker", "Plotter", 0x01, 2, 1);
    SetActiveNewDeviceID(m_file, id, 1);
    // The length stored in the record is now one byte more than the owner allows, so the bar must
    // refuse the machine instead of copying a part of it.
    m_bar.m_nBlock1Size = sizeof(tagMACHINE2DPARA) - 1; // the owner's buffer is one byte short
    // The pattern shows whether anything was copied: a byte sampled at the end must still be 0x5A.
    std::memset(m_block1, 0x5A, sizeof m_block1);
    CreateBar(1);
    // A refused machine leaves the bar as if none were chosen: id -1, kind 0 and the default port
    // 6, not the machine's own port 2.
    EXPECT_EQ(m_bar.m_nDeviceId, -1);
    EXPECT_EQ(m_bar.m_nDeviceKind, 0);
    EXPECT_EQ(PortItems(), (std::vector<int>{6}));
    EXPECT_EQ(m_block2[0], 6);
    EXPECT_EQ(m_block1[10], 0x5A);
}

// The device-choice dialog, opened from the bar's button.
class DeviceChoice : public DeviceBars {
protected:
    // Control ids used below: 1252 manufacturer box, 1253 device box, 1254 own list, 1255 take,
    // 1256 new, 1257 drop, 1258 edit. The pointer is dereferenced unchecked, so the id must exist
    // in the dialog.
    static CComboBox& Box(CDialog& d, int id) { return *(CComboBox*)d.GetDlgItem(id); }
    static CListBox& List(CDialog& d) { return *(CListBox*)d.GetDlgItem(1254); }
    static bool Enabled(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // Opens the dialog from the bar, lets the driver act in it and closes it with Cancel. What the
    // tests then find in the file was therefore stored by the single buttons, not by closing the
    // dialog.
    void RunChoice(std::function<void(CDialog&)> driver) {
        // The handler must be registered before the click, because the click runs the modal
        // dialog. A failed ASSERT inside the driver returns from the driver alone, so Cancel still
        // closes the dialog.
        winport::user::OnNextModal(IDD_DEVICE_CHOICE, [&](CDialog& d) {
            driver(d);
            winport::user::Click(&d, IDCANCEL);
        });
        Click(m_bar, ID_DEVICE_CHOICE);
    }
};

TEST_F(DeviceChoice, TakeDropAndButtons) {
    const int a = AddMachine("Alpha", "A1", 0x01, 0, 1);
    const int b = AddMachine("Alpha", "A2", 0x01, 0, 0);
    AddMachine("Beta", "B1", 0x08, 6, 0);
    SetActiveNewDeviceID(m_file, a, 1);
    CreateBar(1);
    RunChoice([&](CDialog& d) {
        // Alpha has two machines but one row, so the box holds Alpha and Beta. The device box
        // shows the two machines of the active one's manufacturer.
        EXPECT_EQ(Box(d, 1252).GetCount(), 2);
        EXPECT_EQ(Box(d, 1252).GetCurSel(), 0);
        EXPECT_EQ(Box(d, 1253).GetCount(), 2);
        // Only A1 was added with a user-list value of 1; the boxes above list machines whatever
        // that value is.
        EXPECT_EQ(List(d).GetCount(), 1);
        EXPECT_FALSE(Enabled(d, 1255)); // the active machine is in the own list
        EXPECT_FALSE(Enabled(d, 1257)); // no selection in the list
        EXPECT_FALSE(Enabled(d, 1256)); // both names are known
        EXPECT_TRUE(Enabled(d, 1258));
        winport::user::Select(&d, 1253, 1); // A2
        EXPECT_TRUE(Enabled(d, 1255));
        winport::user::Click(&d, 1255);
        EXPECT_EQ(List(d).GetCount(), 2);
        EXPECT_FALSE(Enabled(d, 1255));
        // A3 is not among Alpha's devices, and that makes the New button available.
        winport::user::Type(&d, 1253, "A3");
        EXPECT_TRUE(Enabled(d, 1256));
    });
    EXPECT_EQ(Record(b).nUserList, 1);
    tagNEWDEVICEPARA active{};
    // Taking a machine also makes it the active one, in place of A1.
    EXPECT_EQ(GetActiveNewDevice(m_file, active, 1), b);
    // The bar is filled again: both machines, the taken one chosen.
    EXPECT_EQ(m_bar.m_cmbDevice.GetCount(), 2);
    EXPECT_EQ((int)m_bar.m_cmbDevice.GetItemData(m_bar.m_cmbDevice.GetCurSel()), b);

    RunChoice([&](CDialog& d) {
        ASSERT_EQ(List(d).GetCount(), 2);
        winport::user::Select(&d, 1254, 0);
        EXPECT_TRUE(Enabled(d, 1257));
        winport::user::Click(&d, 1257);
        EXPECT_EQ(List(d).GetCount(), 1);
        // A double click drops too.
        List(d).SetCurSel(0);
        // SetCurSel sends no notification, so the double click is sent by hand: control id in the
        // low word, notification code in the high word.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(1254, LBN_DBLCLK), (LPARAM)List(d).m_hWnd);
        EXPECT_EQ(List(d).GetCount(), 0);
    });
    // Dropping clears the user-list value but keeps the machine, which is why the next run still
    // finds both manufacturers.
    EXPECT_EQ(Record(a).nUserList, 0);
    EXPECT_EQ(Record(b).nUserList, 0);

    // The manufacturer box's choice fills the device box and chooses its first machine.
    RunChoice([&](CDialog& d) {
        winport::user::Select(&d, 1252, 1);
        ASSERT_EQ(Box(d, 1253).GetCount(), 1);
        EXPECT_EQ(Box(d, 1253).GetCurSel(), 0);
        EXPECT_TRUE(Enabled(d, 1255));
        // Enter in the manufacturer box takes the first entry beginning with the typed text; in the device
        // box it does nothing.
        winport::user::Type(&d, 1252, "Al");
        winport::user::PressKey(Box(d, 1252).m_hWnd, VK_RETURN);
        EXPECT_EQ(Box(d, 1252).GetCurSel(), 0);
        EXPECT_EQ(Box(d, 1253).GetCount(), 2);
        // Enter must not reach a button that closes the dialog, hence the check that it is still
        // visible.
        winport::user::PressKey(Box(d, 1253).m_hWnd, VK_RETURN);
        EXPECT_TRUE(d.IsWindowVisible());
    });
}

// Editing reads the lists again: the own-list row and the machine chosen in the boxes stay chosen by
// their ids, so that Drop then takes the row the user chose, not the active machine's or none.
TEST_F(DeviceChoice, AnEditKeepsTheChosenRowAndMachine) {
    // Three different machines play the three parts: a is active, b is the chosen own row and c is
    // chosen in the boxes. Any mix-up between them after the edit shows as a wrong id.
    const int a = AddMachine("Alpha", "A1", 0x01, 0, 1);
    const int b = AddMachine("Alpha", "A2", 0x01, 0, 1);
    const int c = AddMachine("Beta", "B1", 0x08, 6, 0);
    SetActiveNewDeviceID(m_file, a, 1);
    CreateBar(1);
    RunChoice([&](CDialog& d) {
        winport::user::Select(&d, 1252, 1);
        ASSERT_EQ((int)Box(d, 1253).GetItemData(Box(d, 1253).GetCurSel()), c);
        ASSERT_EQ((int)List(d).GetItemData(1), b);
        winport::user::Select(&d, 1254, 1);
        // Registered from inside the driver, because the Edit click opens the sheet as a second
        // modal window above the dialog.
        winport::user::OnNextModal<CSheetCfgMachine>(
            [](CSheetCfgMachine& s) { winport::user::Click(&s, IDOK); });
        winport::user::Click(&d, 1258);
        // Stops the driver when no row is selected, as the next line would otherwise ask for the
        // data of row -1.
        ASSERT_GE(List(d).GetCurSel(), 0);
        EXPECT_EQ((int)List(d).GetItemData(List(d).GetCurSel()), b);
        CString maker;
        Box(d, 1252).GetLBText(Box(d, 1252).GetCurSel(), maker);
        EXPECT_EQ(maker, CString("Beta"));
        ASSERT_GE(Box(d, 1253).GetCurSel(), 0);
        EXPECT_EQ((int)Box(d, 1253).GetItemData(Box(d, 1253).GetCurSel()), c);
        EXPECT_TRUE(Enabled(d, 1257));
        winport::user::Click(&d, 1257);
    });
    // The active machine a keeps its place in the own list; the drop hit b alone.
    EXPECT_EQ(Record(a).nUserList, 1);
    EXPECT_EQ(Record(b).nUserList, 0);
}

TEST_F(DeviceChoice, EditAndNewStoreThroughTheMachineSheet) {
    const int a = AddMachine("Alpha", "A1", 0x01, 0, 1);
    SetActiveNewDeviceID(m_file, a, 1);
    CreateBar(1);
    // Both names are longer than their fields. The file must end up with 31 and 47 characters,
    // which leaves room for the ending zero.
    const std::string longMaker(40, 'M'), longDevice(60, 'D');
    RunChoice([&](CDialog& d) {
        winport::user::Type(&d, 1252, longMaker.c_str());
        winport::user::Type(&d, 1253, longDevice.c_str());
        winport::user::OnNextModal<CSheetCfgMachine>([](CSheetCfgMachine& s) {
            // The sheet opens with the stored blocks of the chosen machine, though other names
            // were typed in the boxes.
            EXPECT_EQ(s.m_machine.nSize1, 600);
            EXPECT_EQ(s.m_comm.wBaud, 9600);
            s.m_nPortFlags = 0;
            CPageSlctPort* port = (CPageSlctPort*)s.GetPage(0);
            // This 1258 is a check box on the port page; the same number on the dialog is its Edit
            // button.
            winport::user::Check(port, 1258); // the second port of the first family
            winport::user::Click(&s, IDOK);
        });
        winport::user::Click(&d, 1258); // edit the chosen machine
        // Alpha's only machine was renamed, so Alpha is gone and the shortened new name stands in
        // row 0.
        EXPECT_EQ(Box(d, 1252).FindStringExact(-1, std::string(31, 'M').c_str()), 0);
    });
    tagNEWDEVICEPARA record{};
    tagMACHINE2DPARA machine{};
    tagCOMMPARA comm{};
    ASSERT_EQ(GetNewDevicePara(m_file, a, record, &machine, &comm), 1);
    EXPECT_EQ(std::string(machine.szManufacturer), std::string(31, 'M'));
    EXPECT_EQ(std::string(machine.szDeviceName), std::string(47, 'D'));
    EXPECT_EQ(machine.nSize1, 600);
    EXPECT_EQ(comm.wBaud, 9600);
    // The machine had mask 0x01, and the box checked in the sheet adds 0x02, which makes 0x03.
    EXPECT_EQ(record.nPorts, 0x03);

    // New: a copy of the chosen machine under a new slot; Cancel in the sheet adds nothing.
    RunChoice([&](CDialog& d) {
        EXPECT_FALSE(Enabled(d, 1256));
        winport::user::Type(&d, 1253, "copy");
        ASSERT_TRUE(Enabled(d, 1256));
        // The first New is cancelled and the second confirmed. A count of 2 afterwards, not 3,
        // shows that Cancel added nothing.
        winport::user::OnNextModal<CSheetCfgMachine>(
            [](CSheetCfgMachine& s) { winport::user::Click(&s, IDCANCEL); });
        winport::user::Click(&d, 1256);
        winport::user::OnNextModal<CSheetCfgMachine>(
            [](CSheetCfgMachine& s) { winport::user::Click(&s, IDOK); });
        winport::user::Click(&d, 1256);
        EXPECT_EQ(Box(d, 1253).GetCount(), 2);
    });
    CStringArray names;
    CWordArray ids;
    GetAllNewDeviceName(m_file, names, ids, 1);
    ASSERT_EQ(names.GetSize(), 2);
    // The copy bears the chosen machine's stored name; the typed "copy" served to make the button
    // available.
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(Record(ids[1]).nUserList, 1); // the copy carries the index record as it was
}

TEST_F(DeviceBars, SpaceCutBarAnswersItsSubOperationAndDistance) {
    CTBarSpaceCutJoin bar;
    ASSERT_TRUE(bar.CreateOwn(&m_frame));
    EXPECT_FALSE(bar.IsWindowVisible());
    struct Case {
        UINT command;
        int subOper;
    } cases[] = {{40060, 3}, {40061, 1}, {40062, 2}};
    // The main window hears of each change before the command is taken.
    struct MainFrame : CFrameWnd {
        int changes = 0;
        // Counts the notice and still passes it on, so the frame otherwise behaves as usual.
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_SPACECUT_CHANGE)
                ++changes;
            return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    } main;
    ASSERT_TRUE(main.Create(nullptr, "main"));
    // The bar's notices reach the application's main window, so the counting frame takes that
    // place for this test.
    m_app.m_pMainWnd = &main;
    int changes = 0;
    for (const Case& c : cases) {
        Click(bar, c.command);
        EXPECT_EQ(main.changes, ++changes);
        int subOper = -1;
        double distance = 0;
        // The bar answers through the two pointers, the sub-operation in the first and the
        // distance in the second. A return value of 1 means it handled the request.
        EXPECT_EQ(bar.SendMessage(WM_SPACECUT_SUBOPER, (WPARAM)&subOper, (LPARAM)&distance), 1);
        EXPECT_EQ(subOper, c.subOper);
        EXPECT_NEAR(distance, 1.0, 1e-6);
    }
    // A length of 0 is raised to the smallest distance, 0.1, while the 2.5 typed later comes back
    // as it is.
    bar.m_editLength.SetWindowText("0");
    double distance = -1;
    int subOper = -1;
    bar.SendMessage(WM_SPACECUT_SUBOPER, (WPARAM)&subOper, (LPARAM)&distance);
    EXPECT_DOUBLE_EQ(distance, 0.1);
    bar.m_editLength.SetWindowText("2.5");
    bar.SendMessage(WM_SPACECUT_SUBOPER, (WPARAM)&subOper, (LPARAM)&distance);
    EXPECT_NEAR(distance, 2.5, 1e-6);

    // No sub-operation chosen: the int is left alone.
    CTBarSpaceCutJoin fresh;
    ASSERT_TRUE(fresh.CreateOwn(&m_frame));
    subOper = 42;
    fresh.SendMessage(WM_SPACECUT_SUBOPER, (WPARAM)&subOper, (LPARAM)&distance);
    EXPECT_EQ(subOper, 42);
    fresh.DestroyWindow();
    bar.DestroyWindow();
    // The fixture's frame is put back before the local frame is destroyed, so the application does
    // not keep a pointer to a dead window.
    m_app.m_pMainWnd = &m_frame;
    main.DestroyWindow();
}

TEST_F(DeviceBars, TreeLabelEditsTakeTheTypedText) {
    CTreeCtrlEdit tree;
    // Without TVS_EDITLABELS a tree control does not let its labels be edited.
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_EDITLABELS, CRect(0, 0, 100, 100), &m_frame, 100));
    HTREEITEM item = tree.InsertItem("old");
    EXPECT_EQ(winport::user::EditTreeLabel(tree.m_hWnd, item, "new"), 0);
    EXPECT_EQ(tree.GetItemText(item), "new");
    // A null text stands for a cancelled edit, after which the text of the first edit must remain.
    winport::user::EditTreeLabel(tree.m_hWnd, item, nullptr); // cancelled
    EXPECT_EQ(tree.GetItemText(item), "new");
    tree.DestroyWindow();
}

} // namespace
