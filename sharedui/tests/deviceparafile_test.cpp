// Device and speed parameter files: names and creation, slots byte for byte, free slots, the active
// slot, listings, damaged heads.
#include "savecopies.h"
#include "filesizelimit.h"
#include "shareduitestdir.h"

namespace {

// The seed goes into fields and carried bytes far apart, so that a shifted or shortened slot shows
// in the byte comparison.
tagDEVICEPARA Device(const char* maker, const char* name, int seed) {
    tagDEVICEPARA d;
    memset(&d, 0, sizeof d);
    strcpy(d.szManufacturer, maker);
    strcpy(d.szDeviceName, name);
    d.nMachineDelay = seed;
    d.reserved154[0] = (uint8_t)seed; // carried bytes are stored as given
    d.axis[3].dTravel = 2.5 * seed;
    // Deliberately not a slot number used in these tests: an id found later must have been set by
    // the library.
    d.nId = 77;
    return d;
}

// The group serves as the filter for the template listing, and the last carried byte shows that
// the record is stored to its end.
tagSPEEDPARA Speed(const char* name, int group) {
    tagSPEEDPARA s;
    memset(&s, 0, sizeof s);
    strcpy(s.szName, name);
    s.nGroup = group;
    s.dSpeed = 10 * group;
    s.reserved308[35] = 0xAB;
    return s;
}

// The 12 bytes in front of the slots: version, slot count and active slot, with -1 for none.
Bytes Head(int32_t slots, int32_t active) {
    return BytesOf(tagPARAFILEHEAD{PARAFILE_VERSION, slots, active});
}

// The bytes a slot must have in the file: the record with its id replaced. It is passed by value,
// so the caller's record keeps its own id.
template <class Rec> Bytes Slot(Rec rec, int32_t id) {
    rec.nId = id;
    return BytesOf(rec);
}

std::vector<std::string> Texts(const CStringArray& a) {
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.emplace_back(a[i].GetString());
    return out;
}

std::vector<int> Ids(const CWordArray& a) {
    std::vector<int> out;
    for (INT_PTR i = 0; i < a.GetSize(); ++i)
        out.push_back(a[i]);
    return out;
}

using ParaFileNames = ProgramFolderTest;

TEST_F(ParaFileNames, NameTheProgramFolderFileAndCreateAnEmptyOne) {
    // The name is both input and output. GetDeviceFileName keeps a given name such as
    // mydevices.cfg, while the cut and speed functions replace what they are given: deviceset.cfg
    // becomes devicecut.cfg, and x becomes speedset.cfg.
    const struct {
        int (*name)(CString&);
        const char* given;
        const char* file;
    } cases[] = {{GetDeviceFileName, "", "deviceset.cfg"},
                 {GetDeviceFileName, "mydevices.cfg", "mydevices.cfg"},
                 {GetCutDeviceFileName, "deviceset.cfg", "devicecut.cfg"},
                 {GetSpeedParaFileName, "x", "speedset.cfg"},
                 {GetCutSpeedParaFileName, "", "speedcut.cfg"}};
    for (const auto& c : cases) {
        CString name = c.given;
        EXPECT_EQ(c.name(name), 1);
        EXPECT_EQ(name, Path(c.file)) << c.file;
        // A new file is the bare head: no slots and no active one.
        EXPECT_EQ(Read(c.file), Head(0, -1)) << c.file;
    }
    // An existing file is left as it is.
    Write("speedset.cfg", Head(0, 5));
    CString name;
    // The active value 5 written before differs from a new head's -1, so a file created anew would
    // be noticed.
    GetSpeedParaFileName(name);
    EXPECT_EQ(Read("speedset.cfg"), Head(0, 5));
}

// Fixture with an empty device file and three devices, two of them by the same manufacturer, for
// the listing tests.
class DeviceFile : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        m_file = "";
        GetDeviceFileName(m_file);
    }
    void AddThree() {
        // Taken by reference, so adding also writes the new ids 0, 1 and 2 into m_devices.
        for (auto& d : m_devices)
            AddNewDevice(m_file, d);
    }
    CString m_file;
    tagDEVICEPARA m_devices[3] = {Device("Maker A", "one", 1), Device("Maker B", "two", 2),
                                  Device("Maker A", "three", 3)};
};

TEST_F(DeviceFile, SlotsLieByteForByteAfterTheHead) {
    // A copy, so that the id set by the call can be seen while m_devices[0] stays as it was built.
    tagDEVICEPARA first = m_devices[0];
    EXPECT_EQ(AddNewDevice(m_file, first), 0);
    EXPECT_EQ(first.nId, 0); // the caller's record gets its id
    EXPECT_EQ(Read("deviceset.cfg"), Head(1, -1) + Slot(m_devices[0], 0));

    EXPECT_EQ(AddNewDevice(m_file, m_devices[1]), 1);
    EXPECT_EQ(AddNewDevice(m_file, m_devices[2]), 2);
    // Slots follow the head without gaps, 304 bytes each, so three of them make a file of 924
    // bytes.
    EXPECT_EQ(Read("deviceset.cfg"),
              Head(3, -1) + Slot(m_devices[0], 0) + Slot(m_devices[1], 1) + Slot(m_devices[2], 2));

    tagDEVICEPARA changed = Device("Maker C", "four", 4);
    EXPECT_EQ(ChangeDevice(m_file, 1, changed), 1);
    // The 77 from the helper is replaced by the slot's number, in the caller's record as well as
    // in the file.
    EXPECT_EQ(changed.nId, 1);
    tagDEVICEPARA back;
    EXPECT_EQ(GetDevicePara(m_file, 1, back), 1);
    EXPECT_EQ(BytesOf(back), Slot(changed, 1));
}

TEST_F(DeviceFile, RemovedSlotIsReusedAndItsBytesStay) {
    AddThree();
    EXPECT_EQ(RemoveDevice(m_file, 0), 1);
    const Bytes file = Read("deviceset.cfg");
    // Slot 0 covers bytes 12 to 315. Removal sets its id to -1 and leaves the rest of the record
    // in place.
    EXPECT_EQ(Bytes(file.begin() + 12, file.begin() + 12 + 304), Slot(m_devices[0], -1));

    tagDEVICEPARA freed;
    EXPECT_EQ(GetDevicePara(m_file, 0, freed), 1); // a free slot still reads
    EXPECT_EQ(freed.nId, -1);

    tagDEVICEPARA next = Device("Maker D", "five", 5);
    EXPECT_EQ(AddNewDevice(m_file, next), 0);
    const Bytes after = Read("deviceset.cfg");
    // The freed slot is filled again, so neither the file size nor the count of 3 changes.
    EXPECT_EQ(after.size(), 12u + 3 * 304);
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 12), Head(3, -1));
}

TEST_F(DeviceFile, IdsOutsideTheSlotsChangeNothing) {
    AddThree();
    const Bytes before = Read("deviceset.cfg");
    // Two equal records: d goes through the refused calls, and untouched is what it must still
    // equal afterwards.
    tagDEVICEPARA d = Device("X", "y", 9), untouched = d;
    // With three slots, 3 is the first id past the end; -1 and 1000 lie further outside on either
    // side.
    for (int id : {-1, 3, 1000}) {
        EXPECT_EQ(ChangeDevice(m_file, id, d), 0);
        EXPECT_EQ(RemoveDevice(m_file, id), 0);
        EXPECT_EQ(GetDevicePara(m_file, id, d), 0);
        SetActiveDeviceID(m_file, id); // id equal to the slot count included
    }
    EXPECT_EQ(BytesOf(d), BytesOf(untouched));
    EXPECT_EQ(Read("deviceset.cfg"), before);
}

TEST_F(DeviceFile, ActiveSlotAndItsRemoval) {
    AddThree();
    tagDEVICEPARA out = Device("untouched", "", 0);
    const Bytes untouched = BytesOf(out);
    // A new file has -1 as its active slot, and the caller's record is left alone.
    EXPECT_EQ(GetActiveDevice(m_file, out), -1);
    SetActiveDeviceID(m_file, 2);
    EXPECT_EQ(GetActiveDevice(m_file, out), 2);
    EXPECT_EQ(BytesOf(out), Slot(m_devices[2], 2));

    // The removed active slot is no active record; the head keeps its id.
    EXPECT_EQ(RemoveDevice(m_file, 2), 1);
    // The successful read above filled the record, so it is set back before checking that the next
    // call leaves it alone.
    memcpy(&out, untouched.data(), sizeof out);
    EXPECT_EQ(GetActiveDevice(m_file, out), -1);
    EXPECT_EQ(BytesOf(out), untouched);
    const Bytes after = Read("deviceset.cfg");
    // The head still names slot 2. The slot's own id of -1 is what tells a reader that the record
    // is free.
    EXPECT_EQ(Bytes(after.begin(), after.begin() + 12), Head(3, 2));
}

TEST_F(DeviceFile, ListingsAppendUsedSlotsInOrder) {
    AddThree();
    // After these steps slot 1 holds "six" and slot 3 is free again, so both reuse and removal
    // show in the listings.
    RemoveDevice(m_file, 1);
    tagDEVICEPARA b = Device("Maker B", "six", 6);
    AddNewDevice(m_file, b); // slot 1 again
    tagDEVICEPARA c = Device("Maker C", "seven", 7);
    AddNewDevice(m_file, c); // slot 3
    RemoveDevice(m_file, 3);

    CStringArray makers;
    // A manufacturer already in the array is not added a second time, and Maker A appears once for
    // its two devices. Maker C is missing because its only slot was removed.
    makers.Add("Maker B");
    GetAllManufactureName(m_file, makers);
    EXPECT_EQ(Texts(makers), (std::vector<std::string>{"Maker B", "Maker A"}));

    CStringArray names;
    CWordArray ids;
    names.Add("kept");
    ids.Add(99);
    // Names and ids are appended in step, so the entries put in beforehand stay in front and both
    // arrays keep matching.
    GetAllDeviceName(m_file, "Maker A", names, ids);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"kept", "one", "three"}));
    EXPECT_EQ(Ids(ids), (std::vector<int>{99, 0, 2}));
    GetAllDeviceName(m_file, "maker a", names, ids); // exact bytes only
    EXPECT_EQ(names.GetSize(), 3);

    names.RemoveAll();
    ids.RemoveAll();
    GetAllDeviceName(m_file, names, ids);
    // The order is that of the slots, not of adding: "six" came after "three" but stands in slot
    // 1.
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"one", "six", "three"}));
    EXPECT_EQ(Ids(ids), (std::vector<int>{0, 1, 2}));
}

// Names that fill their whole field, without a terminating zero, are read to the field's end.
TEST_F(DeviceFile, UnterminatedNamesStopAtTheirField) {
    tagDEVICEPARA d = Device("", "", 1);
    // All 64 bytes are filled, without an ending zero. A plain C string read would run on into the
    // fields behind.
    memset(d.szManufacturer, 'M', sizeof d.szManufacturer);
    memset(d.szDeviceName, 'N', sizeof d.szDeviceName);
    AddNewDevice(m_file, d);
    CStringArray makers, names;
    CWordArray ids;
    GetAllManufactureName(m_file, makers);
    GetAllDeviceName(m_file, names, ids);
    ASSERT_EQ(makers.GetSize(), 1);
    // The lengths are the field sizes, 64 and 28, so reading stopped at the end of each field.
    EXPECT_EQ(makers[0].GetLength(), 64);
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0].GetLength(), 28);
}

TEST_F(DeviceFile, DamagedHeadsReadAsTheSlotsThatAreThere) {
    const Bytes two = Slot(m_devices[0], 0) + Slot(m_devices[1], 1);
    // The number of slots comes from the whole records in the file when the head disagrees. In the
    // last case 608 - 100 = 508 bytes are left, which is one slot of 304 and a remainder that does
    // not count.
    const struct {
        const char* what;
        Bytes file;
        int slotsThere;
        int active;
    } cases[] = {
        {"negative count", Head(-5, 0) + two, 2, 0},
        {"count beyond the file", Head(10, 1) + two, 2, 1},
        {"last slot cut short", Head(2, 1) + Bytes(two.begin(), two.end() - 100), 1, 1},
    };
    for (const auto& c : cases) {
        Write("deviceset.cfg", c.file);
        CStringArray names;
        CWordArray ids;
        GetAllDeviceName(m_file, names, ids);
        EXPECT_EQ(names.GetSize(), c.slotsThere) << c.what;
        tagDEVICEPARA d;
        // The id just past the real slots is refused, even where the head announces ten.
        EXPECT_EQ(GetDevicePara(m_file, c.slotsThere, d), 0) << c.what;
        tagDEVICEPARA added = m_devices[2];
        // The new slot goes directly behind the last whole one; in the third case it takes the
        // place of the remainder.
        EXPECT_EQ(AddNewDevice(m_file, added), c.slotsThere) << c.what;
        const Bytes after = Read("deviceset.cfg");
        // Adding also corrects the count in the head, for example from 10 to 3, and keeps the
        // active slot.
        EXPECT_EQ(Bytes(after.begin(), after.begin() + 12), Head(c.slotsThere + 1, c.active)) << c.what;
        // The slots there before are still there, beside the added one.
        names.RemoveAll();
        ids.RemoveAll();
        GetAllDeviceName(m_file, names, ids);
        EXPECT_EQ(names.GetSize(), c.slotsThere + 1) << c.what;
    }
}

// A full disk while a slot is added, changed, removed or made active: the file stays as it was and the
// call reports the failure.
TEST_F(DeviceFile, FailedWritesLeaveTheFileAsItWas) {
    for (tagDEVICEPARA d : m_devices)
        ASSERT_GE(AddNewDevice(m_file, d), 0);
    const Bytes before = Read("deviceset.cfg");
    {
        // Half of 924 bytes is 462, which is less than the complete file needs. The limit ends
        // with the inner block, before the file is read back.
        FileSizeLimit full(before.size() / 2);
        tagDEVICEPARA d = m_devices[0];
        EXPECT_EQ(AddNewDevice(m_file, d), -1);
        EXPECT_EQ(ChangeDevice(m_file, 1, d), 0);
        EXPECT_EQ(RemoveDevice(m_file, 1), 0);
        // This call returns nothing the test could check, so its failure shows only in the
        // unchanged file below.
        SetActiveDeviceID(m_file, 2);
    }
    EXPECT_EQ(Read("deviceset.cfg"), before);
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("deviceset.cfg")), 0);
}

TEST_F(DeviceFile, MissingOrHeadlessFileFails) {
    // The empty value stands for no file at all; the other is a file of three bytes, too short for
    // the 12-byte head.
    for (const Bytes& content : {Bytes{}, Bytes{100, 0, 0}}) {
        // Each round starts without the file, so that nothing carries over from the round before.
        std::filesystem::remove(Native("deviceset.cfg"));
        if (!content.empty())
            Write("deviceset.cfg", content);
        tagDEVICEPARA d = m_devices[0];
        EXPECT_EQ(AddNewDevice(m_file, d), -1);
        EXPECT_EQ(ChangeDevice(m_file, 0, d), 0);
        EXPECT_EQ(RemoveDevice(m_file, 0), 0);
        EXPECT_EQ(GetDevicePara(m_file, 0, d), 0);
        EXPECT_EQ(GetActiveDevice(m_file, d), -1);
        CStringArray names;
        CWordArray ids;
        GetAllDeviceName(m_file, names, ids);
        // A listing that cannot read the file leaves the arrays empty.
        EXPECT_EQ(names.GetSize(), 0);
    }
}

class SpeedFile : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        GetSpeedParaFileName(m_file);
    }
    CString m_file;
};

TEST_F(SpeedFile, SlotsTemplatesAndTheActiveOne) {
    tagSPEEDPARA speeds[3] = {Speed("fast", 1), Speed("slow", 2), Speed("fine", 1)};
    // Ids are given in order from 0, as in the device files, since both have the same head and
    // slot scheme.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AddNewSpeedPara(m_file, speeds[i]), i);
    EXPECT_EQ(Read("speedset.cfg"),
              Head(3, -1) + Slot(speeds[0], 0) + Slot(speeds[1], 1) + Slot(speeds[2], 2));

    CStringArray names;
    CWordArray ids;
    // The group is the filter: 1 gives slots 0 and 2, with their real ids beside the names.
    GetAllSpeedParaTmplName(m_file, 1, names, ids);
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"fast", "fine"}));
    EXPECT_EQ(Ids(ids), (std::vector<int>{0, 2}));

    tagSPEEDPARA out = Speed("untouched", 0);
    const Bytes untouched = BytesOf(out);
    // Id 3 equals the slot count and is refused, which the test sees from the record staying as it
    // was.
    GetSpeedPara(m_file, 3, out);
    EXPECT_EQ(BytesOf(out), untouched);
    GetSpeedPara(m_file, 1, out);
    EXPECT_EQ(BytesOf(out), Slot(speeds[1], 1));

    tagSPEEDPARA changed = Speed("changed", 2);
    EXPECT_EQ(ChangeSpeedPara(m_file, 3, changed), 0);
    EXPECT_EQ(ChangeSpeedPara(m_file, 0, changed), 1);
    // Refused as well, so the head keeps -1 and no template is active on the next line.
    SetActiveSpeedParaID(m_file, 3);
    EXPECT_EQ(GetActiveSpeedPara(m_file, out), -1);
    SetActiveSpeedParaID(m_file, 0);
    EXPECT_EQ(GetActiveSpeedPara(m_file, out), 0);
    EXPECT_EQ(BytesOf(out), Slot(changed, 0));

    EXPECT_EQ(RemoveSpeedPara(m_file, 0), 1);
    // Set back to its first content, so that the check after the removal can tell whether the call
    // wrote to it.
    memcpy(&out, untouched.data(), sizeof out);
    EXPECT_EQ(GetActiveSpeedPara(m_file, out), -1);
    EXPECT_EQ(BytesOf(out), untouched);
    EXPECT_EQ(AddNewSpeedPara(m_file, speeds[0]), 0);
    // The removed slot 0 was used again: still three slots of 344 bytes behind the head, 1044
    // bytes in all.
    EXPECT_EQ(Read("speedset.cfg").size(), 12u + 3 * 344);
}

} // namespace
