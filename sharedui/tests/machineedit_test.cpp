// Editing a machine of the device choice dialog: the machine is the one chosen when Edit was pressed.
// Another program may change the device list while the machine's settings are open; the edit is then
// stored into that machine where it still is, or nothing is written and the user is told which machine.
#include "devicebars.h"
#include "devicelistfile.h"
#include "machinepages.h"
#include "textbartest.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

class MachineEditTest : public TextBarTest {
protected:
    void SetUp() override {
        TextBarTest::SetUp();
        GetAllDeviceFileName(m_file);
    }
    void TearDown() override {
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        TextBarTest::TearDown();
    }
    // A two-dimensional machine (kind 1) as another program adds it: its slot.
    int AddMachine(const char* maker, const char* name, int size) {
        tagNEWDEVICEPARA e{};
        e.nKind = 1;
        e.nData1Length = sizeof(tagMACHINE2DPARA);
        e.nData2Length = sizeof(tagCOMMPARA);
        e.nPorts = 1;
        e.nUserList = 1;
        tagMACHINE2DPARA m{};
        std::strcpy(m.szManufacturer, maker);
        std::strcpy(m.szDeviceName, name);
        m.nSize1 = size;
        tagCOMMPARA c{};
        return AddNewDevice(m_file, e, &m, &c);
    }
    // "name size" of the machine in a slot, or "free".
    std::string Machine(int id) {
        tagNEWDEVICEPARA r{};
        tagMACHINE2DPARA m{};
        tagCOMMPARA c{};
        if (GetNewDevicePara(m_file, id, r, &m, &c) != 1 || r.nInUse == 0)
            return "free";
        return std::string(m.szDeviceName) + " " + std::to_string(m.nSize1);
    }

    CString m_file;
    CTBarDeviceSet m_bar;
    alignas(8) uint8_t m_block1[DEVICE_BLOCK1_MAX] = {};
    alignas(8) uint8_t m_block2[DEVICE_BLOCK2_MAX] = {};
};

TEST_F(MachineEditTest, AnEditIsStoredIntoTheMachineChosenOrNowhereAndSaysWhich) {
    struct Case {
        const char* name;
        std::function<void(const CString&, int)> meanwhile; // another program, given the file and A2's slot
        const char* after;                                  // A2's slot afterwards
        int portItem;                                       // its chosen port afterwards
        bool told;
    };
    const Case cases[] = {
        {"nothing changes", nullptr, "A2 777", 0, false},
        {"another machine added", [this](const CString&, int) { AddMachine("Beta", "B1", 300); }, "A2 777", 0,
         false},
        // The chosen port is a setting of the machine, kept as the other program set it.
        {"its chosen port changed",
         [](const CString& file, int id) {
             tagNEWDEVICEPARA r{};
             ASSERT_EQ(GetNewDeviceSet(file, r, id), 1);
             r.nPortItem = 2;
             ASSERT_EQ(ResetNewDeviceSet(file, r, id), 1);
         },
         "A2 777", 2, false},
        {"it was removed", [](const CString& file, int id) { ASSERT_EQ(RemoveNewDevice(file, id), 1); },
         "free", 0, true},
        {"it was removed and its slot given to a new machine",
         [this](const CString& file, int id) {
             ASSERT_EQ(RemoveNewDevice(file, id), 1);
             ASSERT_EQ(AddMachine("Gamma", "G1", 400), id);
         },
         "G1 400", 0, true},
        {"another program changed it",
         [](const CString& file, int id) {
             tagNEWDEVICEPARA r{};
             tagMACHINE2DPARA m{};
             tagCOMMPARA c{};
             ASSERT_EQ(GetNewDevicePara(file, id, r, &m, &c), 1);
             m.nSize1 = 650;
             ASSERT_EQ(ChangeNewDevice(file, id, r, &m, &c), 1);
         },
         "A2 650", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_bar.m_hWnd)
            m_bar.DestroyWindow();
        DeleteFile(m_file);
        GetAllDeviceFileName(m_file);
        const int a = AddMachine("Alpha", "A1", 500);
        const int b = AddMachine("Alpha", "A2", 600);
        SetActiveNewDeviceID(m_file, a, 1);
        m_bar.SetMachineType(1);
        m_bar.m_pBlock1 = m_block1;
        m_bar.m_pBlock2 = m_block2;
        ASSERT_EQ(m_bar.CreateOwn(&m_frame), 1);
        std::vector<winport::user::MessageBoxRecord> boxes;
        winport::user::OnNextModal(IDD_DEVICE_CHOICE, [&](CDialog& d) {
            CListBox& own = *(CListBox*)d.GetDlgItem(1254);
            int row = -1;
            for (int i = 0; i < own.GetCount(); ++i)
                if ((int)own.GetItemData(i) == b)
                    row = i;
            ASSERT_GE(row, 0);
            winport::user::Select(&d, 1254, row);
            winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
                // The size page, never shown, takes the value as if typed.
                tagMACHINE2DPARA typed = s.m_machine;
                typed.nSize1 = 777;
                static_cast<CPageSet2DSize*>(s.GetPage(1))->SetInitData(typed);
                if (c.meanwhile)
                    c.meanwhile(m_file, b);
                winport::user::Click(&s, IDOK);
            });
            winport::user::ClearMessageBoxes();
            winport::user::Click(&d, 1258);
            boxes = winport::user::MessageBoxes();
            winport::user::Click(&d, IDCANCEL);
        });
        Click(m_bar, ID_DEVICE_CHOICE);
        EXPECT_EQ(Machine(b), c.after);
        EXPECT_EQ(Machine(a), "A1 500");
        if (c.after != std::string("free")) {
            tagNEWDEVICEPARA r{};
            ASSERT_EQ(GetNewDeviceSet(m_file, r, b), 1);
            EXPECT_EQ(r.nPortItem, c.portItem);
        }
        ASSERT_EQ(boxes.size(), c.told ? 1u : 0u);
        if (c.told) {
            CString told;
            told.Format(IDS_MACHINE_GONE, "A2");
            EXPECT_EQ(boxes[0].text, std::string(told));
        }
    }
}

} // namespace
