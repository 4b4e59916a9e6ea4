// The device list file: a new file byte for byte, slots and appended blocks, changes and removal, active
// ids per kind, listings by kind mask, damaged records, the full record area, and the command-text codec.
#include "savecopies.h"
#include "devicepara.h"
#include "testvalues.h"
#include "machine2dpara.h"
#include "filesizelimit.h"
#include "shareduitestdir.h"

namespace {

// Head of 12 bytes, 32 active ids of 4 bytes, and 2048 records of 64 bytes: 131212 bytes in all.
// The blocks of the first machine therefore start at offset 131212.
constexpr size_t kNewFileSize = 12 + 128 + 131072;

// Fills the whole record with the seed, so that a lost or shifted byte shows in a byte comparison,
// and then clears the two name fields so that the names end properly.
tagMACHINE2DPARA Machine(const char* maker, const char* name, uint8_t seed) {
    tagMACHINE2DPARA m;
    memset(&m, seed, sizeof m);
    memset(m.szManufacturer, 0, sizeof m.szManufacturer);
    memset(m.szDeviceName, 0, sizeof m.szDeviceName);
    strcpy(m.szManufacturer, maker);
    strcpy(m.szDeviceName, name);
    return m;
}

tagCOMMPARA Comm(uint8_t seed) {
    tagCOMMPARA c;
    memset(&c, seed, sizeof c);
    return c;
}

// Builds an index record with the kind, lengths and user-list value a test needs. The rest is zero
// apart from two marks, and the library sets the id, in-use mark and offsets when it adds the
// machine.
tagNEWDEVICEPARA Entry(int kind, int len1, int len2, int userList = 0) {
    tagNEWDEVICEPARA e;
    memset(&e, 0, sizeof e);
    e.nKind = kind;
    e.nData1Length = len1;
    e.nData2Length = len2;
    e.nUserList = userList;
    e.nPorts = 5;
    e.reserved44[19] = 0xEE; // carried as given
    return e;
}

// Fixture with a fresh list file in the program folder and one helper for each of the two block
// layouts, so tests can mix kinds in one list.
class DeviceList : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // Besides returning the path, this creates the empty list, which the first test reads
        // without any further call.
        GetAllDeviceFileName(m_file);
    }
    int AddMachine(const char* maker, const char* name, uint8_t seed, int userList = 0) {
        tagNEWDEVICEPARA e = Entry(1, sizeof(tagMACHINE2DPARA), sizeof(tagCOMMPARA), userList);
        const tagMACHINE2DPARA m = Machine(maker, name, seed);
        const tagCOMMPARA c = Comm(seed);
        return AddNewDevice(m_file, e, &m, &c);
    }
    // Kinds are single bits, here 2, 4 or 8, and their blocks are tagDEVICEPARA and tagSPEEDPARA
    // instead of the machine and port records of kind 1.
    int AddUsb(int kind, const char* maker, const char* name) {
        tagDEVICEPARA d;
        memset(&d, 0, sizeof d);
        strcpy(d.szManufacturer, maker);
        strcpy(d.szDeviceName, name);
        tagSPEEDPARA s;
        memset(&s, 0x5A, sizeof s);
        tagNEWDEVICEPARA e = Entry(kind, sizeof d, sizeof s);
        return AddNewDevice(m_file, e, &d, &s);
    }
    CString m_file;
};

TEST_F(DeviceList, NewFileIsHeadActiveTableAndEmptyRecordArea) {
    EXPECT_EQ(m_file, Path("devall.cfg"));
    const Bytes bytes = Read("devall.cfg");
    ASSERT_EQ(bytes.size(), kNewFileSize);
    // The head is three ints: 100, then the slot count, then -1.
    EXPECT_EQ(Int32At(bytes, 0), 100);
    EXPECT_EQ(Int32At(bytes, 4), 0);
    EXPECT_EQ(Int32At(bytes, 8), -1);
    // 32 ids of -1 make 128 bytes of 0xFF: no kind has an active machine yet.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 140), Bytes(128, 0xFF));
    EXPECT_EQ(Bytes(bytes.begin() + 140, bytes.end()), Bytes(131072, 0));

    CStringArray names;
    CWordArray ids;
    // A mask of -1 has every bit set and so asks for all kinds.
    GetAllNewDeviceName(m_file, names, ids, -1);
    GetAllNewManufactureName(m_file, names, -1);
    EXPECT_EQ(names.GetSize(), 0);
    tagNEWDEVICEPARA e{};
    EXPECT_EQ(GetActiveNewDevice(m_file, e, -1), -1);
    EXPECT_EQ(GetNewDeviceSet(m_file, e, 0), 0);

    // An existing file is left alone.
    Write("devall.cfg", Bytes(200, 7));
    // The 200 bytes are no valid list, and still they must not be replaced: an existing file is
    // enough to stop the creation.
    GetAllDeviceFileName(m_file);
    EXPECT_EQ(Read("devall.cfg"), Bytes(200, 7));
}

TEST_F(DeviceList, FirstMachineGoesToSlotZeroWithItsBlocksBehindTheRecordArea) {
    ASSERT_EQ(AddMachine("Maker", "Plotter", 3), 0);
    const Bytes bytes = Read("devall.cfg");
    // The file grows by both blocks, 224 + 16 = 240 bytes. The record itself goes into the area
    // that was there from the start.
    ASSERT_EQ(bytes.size(), kNewFileSize + 224 + 16);
    EXPECT_EQ(Int32At(bytes, 4), 1);
    tagNEWDEVICEPARA rec;
    // Record 0 lies at 12 + 128 = 140, and record n at 140 + 64 * n.
    memcpy(&rec, bytes.data() + 140, sizeof rec);
    EXPECT_EQ(rec.nInUse, 64);
    EXPECT_EQ(rec.nId, 0);
    // Block 1 starts at 131212, where the empty file ended, and block 2 follows directly at
    // 131436.
    EXPECT_EQ(rec.nData1Offset, (int32_t)kNewFileSize);
    EXPECT_EQ(rec.nData2Offset, (int32_t)kNewFileSize + 224);
    EXPECT_EQ(rec.reserved44[19], 0xEE);
    const tagMACHINE2DPARA m = Machine("Maker", "Plotter", 3);
    EXPECT_EQ(Bytes(bytes.begin() + kNewFileSize, bytes.begin() + kNewFileSize + 224), BytesOf(m));
    EXPECT_EQ(Bytes(bytes.begin() + kNewFileSize + 224, bytes.end()), BytesOf(Comm(3)));

    // Read back whole, the way callers do: record first, then the blocks by the stored lengths.
    tagNEWDEVICEPARA set{};
    // The buffers are sized from the stored lengths, so the record has to be read before the
    // blocks.
    ASSERT_EQ(GetNewDeviceSet(m_file, set, 0), 1);
    std::vector<char> one((size_t)set.nData1Length), two((size_t)set.nData2Length);
    tagNEWDEVICEPARA got{};
    ASSERT_EQ(GetNewDevicePara(m_file, 0, got, one.data(), two.data()), 1);
    EXPECT_EQ(BytesOf(got), BytesOf(set));
    EXPECT_EQ(memcmp(one.data(), &m, sizeof m), 0);
    // The name functions take the kind with the raw block, because the kind decides which record
    // layout the bytes have.
    EXPECT_EQ(GetManufactureName(1, one.data()), "Maker");
    EXPECT_EQ(GetDeviceName(1, one.data()), "Plotter");
}

TEST_F(DeviceList, ChangingTwiceLeavesThreeCopiesAndPointsAtTheLast) {
    ASSERT_EQ(AddMachine("M", "first", 1), 0);
    for (uint8_t seed : {2, 3}) {
        // Each change starts from the record now in the file, as an editor would, and passes
        // complete new blocks.
        tagNEWDEVICEPARA e{};
        ASSERT_EQ(GetNewDeviceSet(m_file, e, 0), 1);
        const tagMACHINE2DPARA m = Machine("M", seed == 2 ? "second" : "third", seed);
        const tagCOMMPARA c = Comm(seed);
        EXPECT_EQ(ChangeNewDevice(m_file, 0, e, &m, &c), 1);
    }
    const Bytes bytes = Read("devall.cfg");
    // A change appends both blocks again instead of writing over the old ones: three copies of 240
    // bytes make 720 bytes behind the record area.
    ASSERT_EQ(bytes.size(), kNewFileSize + 3 * 240);
    tagNEWDEVICEPARA rec{};
    ASSERT_EQ(GetNewDeviceSet(m_file, rec, 0), 1);
    // The record points at the third copy, 131212 + 480 = 131692, and its block 2 lies 224 bytes
    // further on. The older copies stay in the file, but nothing refers to them.
    EXPECT_EQ(rec.nData1Offset, (int32_t)(kNewFileSize + 2 * 240));
    EXPECT_EQ(rec.nData2Offset, (int32_t)(kNewFileSize + 2 * 240 + 224));
    CStringArray names;
    CWordArray ids;
    GetAllNewDeviceName(m_file, names, ids, 1);
    EXPECT_EQ(TextsOf(names), (std::vector<std::string>{"third"}));

    tagNEWDEVICEPARA e = Entry(1, 224, 16);
    // One slot exists, so 1 is just past the end. Both ids are refused and nothing is appended, as
    // the unchanged size shows.
    EXPECT_EQ(ChangeNewDevice(m_file, 1, e, nullptr, nullptr), 0);
    EXPECT_EQ(ChangeNewDevice(m_file, -1, e, nullptr, nullptr), 0);
    EXPECT_EQ(Read("devall.cfg").size(), bytes.size());
}

TEST_F(DeviceList, ListingsFollowKindMaskManufacturerAndUserList) {
    // Slots 0 to 4 get the kinds 1, 4, 1, 8 and 2. Only P1 is given a user-list value.
    ASSERT_EQ(AddMachine("Acme", "P1", 1, 1), 0);
    ASSERT_EQ(AddUsb(4, "Bolt", "Laser A"), 1);
    ASSERT_EQ(AddMachine("Acme", "P2", 2), 2);
    ASSERT_EQ(AddUsb(8, "Acme", "Router"), 3);
    ASSERT_EQ(AddUsb(2, "ignored", "ignored"), 4); // a kind without names

    // A machine is listed when its kind shares a bit with the mask: 12 = 4 + 8 takes slots 1 and
    // 3. Manufacturers appear once, in the order they are first met, so Acme's three machines
    // under mask -1 give one entry.
    const struct {
        int mask;
        std::vector<std::string> makers, devices;
        std::vector<int> ids;
    } cases[] = {
        {1, {"Acme"}, {"P1", "P2"}, {0, 2}},
        {12, {"Bolt", "Acme"}, {"Laser A", "Router"}, {1, 3}},
        {2, {""}, {""}, {4}},
        {-1, {"Acme", "Bolt", ""}, {"P1", "Laser A", "P2", "Router", ""}, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        // Fresh arrays for each mask, because the listings append to what the arrays already hold.
        CStringArray makers, devices;
        CWordArray ids;
        GetAllNewManufactureName(m_file, makers, c.mask);
        GetAllNewDeviceName(m_file, devices, ids, c.mask);
        EXPECT_EQ(TextsOf(makers), c.makers) << c.mask;
        EXPECT_EQ(TextsOf(devices), c.devices) << c.mask;
        EXPECT_EQ(IdsOf(ids), c.ids) << c.mask;
    }

    CStringArray names;
    names.Add("kept");
    CWordArray ids;
    // Mask 9 = 1 + 8 together with the name Acme gives slots 0, 2 and 3; the entry already in the
    // array stays in front.
    GetAllNewDeviceName(m_file, CString("Acme"), names, ids, 9);
    EXPECT_EQ(TextsOf(names), (std::vector<std::string>{"kept", "P1", "P2", "Router"}));
    CStringArray users;
    CWordArray userIds;
    EXPECT_EQ(GetUserDeviceName(m_file, users, userIds, -1), 1);
    EXPECT_EQ(TextsOf(users), (std::vector<std::string>{"P1"}));
    EXPECT_EQ(GetUserDeviceName(Path("missing.cfg"), users, userIds, -1), 0);

    // Removal frees the slot for listings and for the next machine, but the record stays readable by id.
    ASSERT_EQ(RemoveNewDevice(m_file, 1), 1);
    // Five slots end at id 4, so 5 is refused.
    EXPECT_EQ(RemoveNewDevice(m_file, 5), 0);
    tagNEWDEVICEPARA rec{};
    // A removed slot is recognised by its id of -1 and its cleared in-use mark, not by a failed
    // read.
    ASSERT_EQ(GetNewDeviceSet(m_file, rec, 1), 1);
    EXPECT_EQ(rec.nId, -1);
    EXPECT_EQ(rec.nInUse, 0);
    CStringArray makers;
    GetAllNewManufactureName(m_file, makers, 12);
    // Slot 1 was Bolt's only machine, so mask 12 now finds just the Router of Acme.
    EXPECT_EQ(TextsOf(makers), (std::vector<std::string>{"Acme"}));
    // The first free slot is taken before the list grows: the new machine gets id 1, not 5.
    EXPECT_EQ(AddMachine("New", "P3", 4), 1);
}

TEST_F(DeviceList, ActiveIdsPerKindBit) {
    ASSERT_EQ(AddMachine("M", "a", 1), 0);
    ASSERT_EQ(AddUsb(4, "M", "b"), 1);
    // Mask 12 covers bits 2 and 3, so the id is written to two entries of the active table; the
    // other 30 stay -1.
    SetActiveNewDeviceID(m_file, 1, 12);
    SetActiveNewDeviceID(m_file, -1, 1); // refused
    const Bytes bytes = Read("devall.cfg");
    for (int bit = 0; bit < 32; ++bit)
        EXPECT_EQ(Int32At(bytes, 12 + 4 * bit), bit == 2 || bit == 3 ? 1 : -1) << bit;

    tagNEWDEVICEPARA rec{};
    EXPECT_EQ(GetActiveNewDevice(m_file, rec, 1), -1);
    // Mask 9 asks bits 0 and 3 in turn. Bit 0 holds -1 and is passed over, bit 3 gives machine 1.
    EXPECT_EQ(GetActiveNewDevice(m_file, rec, 9), 1);
    EXPECT_EQ(rec.nKind, 4);

    // Bit 0 holds an id past the last slot (passed over), bit 1 one above the limit (ends the search).
    Bytes damaged = bytes;
    const int32_t pastLast = 7, aboveLimit = 65280;
    memcpy(damaged.data() + 12, &pastLast, 4);
    memcpy(damaged.data() + 16, &aboveLimit, 4);
    Write("devall.cfg", damaged);
    // Bit 0 holds 7, which is no slot here, so the search goes on to bit 2 and finds 1.
    EXPECT_EQ(GetActiveNewDevice(m_file, rec, 0b101), 1);
    // Bit 2 would give 1 again, but bit 1 comes first and its value ends the search.
    EXPECT_EQ(GetActiveNewDevice(m_file, rec, 0b110), -1);
}

// A damaged record must never make the reader write past the caller's buffers or read from elsewhere.
TEST_F(DeviceList, DamagedBlockRecordIsRefused) {
    ASSERT_EQ(AddMachine("M", "a", 1), 0);
    tagNEWDEVICEPARA good{};
    ASSERT_EQ(GetNewDeviceSet(m_file, good, 0), 1);
    // Each case damages one value of a good record. For the third, the file ends at 131212 + 240 =
    // 131452, while block 1 moved by 100 would run to 131536.
    const struct {
        const char* what;
        int32_t off1, len1, off2, len2;
    } cases[] = {
        {"block 1 longer than its kind's record", good.nData1Offset, 300, good.nData2Offset, 16},
        {"block 2 longer than its kind's record", good.nData1Offset, 224, good.nData2Offset, 17},
        {"block 1 past the end of the file", good.nData1Offset + 100, 224, good.nData2Offset, 16},
        {"negative offset", -4, 224, good.nData2Offset, 16},
        {"negative block 1 length", good.nData1Offset, -1, good.nData2Offset, 16},
    };
    for (const auto& c : cases) {
        tagNEWDEVICEPARA bad = good;
        bad.nData1Offset = c.off1;
        bad.nData1Length = c.len1;
        bad.nData2Offset = c.off2;
        bad.nData2Length = c.len2;
        // ResetNewDeviceSet writes the record as given, without checking its offsets and lengths,
        // and so lets the test plant the damage.
        ASSERT_EQ(ResetNewDeviceSet(m_file, bad, 0), 1);
        tagNEWDEVICEPARA out;
        // The patterns in the record and both buffers show that a refused read hands back nothing,
        // not even the index record.
        memset(&out, 0x11, sizeof out);
        // Exactly the sizes of kind 1's two blocks, which is all the room a caller has to provide.
        std::vector<char> one(224, 0x22), two(16, 0x33);
        EXPECT_EQ(GetNewDevicePara(m_file, 0, out, one.data(), two.data()), 0) << c.what;
        EXPECT_EQ(out.nKind, 0x11111111) << c.what;
        EXPECT_EQ(one, std::vector<char>(224, 0x22)) << c.what;
        EXPECT_EQ(two, std::vector<char>(16, 0x33)) << c.what;
    }
    // Slot 1 does not exist, and resetting a record does not create one.
    EXPECT_EQ(ResetNewDeviceSet(m_file, good, 1), 0);
}

// The record area holds 2048 slots; a further record would overwrite the first machine's blocks.
TEST_F(DeviceList, MachineBeyondTheRecordAreaIsRefused) {
    // The full list is written by hand: a count of 2048 and the in-use mark in each record, since
    // an unmarked slot would count as free and be reused.
    Bytes bytes = Read("devall.cfg");
    const int32_t full = 2048;
    memcpy(bytes.data() + 4, &full, 4);
    for (int slot = 0; slot < 2048; ++slot) {
        const int32_t mark = 64;
        memcpy(bytes.data() + 140 + 64 * slot, &mark, 4);
    }
    Write("devall.cfg", bytes);
    EXPECT_EQ(AddMachine("M", "one too many", 1), -1);
    // The refusal must come before anything is written, so the whole file is compared.
    EXPECT_EQ(Read("devall.cfg"), bytes);

    // Record 2047 ends at 140 + 64 * 2048 = 131212, exactly where the blocks begin. Once it is
    // freed, it is the one slot left to take.
    ASSERT_EQ(RemoveNewDevice(m_file, 2047), 1);
    EXPECT_EQ(AddMachine("M", "fits", 1), 2047);
}

// A head that announces a negative slot count reads as the slots there: the machines stay listed and the
// next one goes after them instead of over slot 0.
TEST_F(DeviceList, NegativeSlotCountReadsTheSlotsThere) {
    ASSERT_EQ(AddMachine("M", "first", 1), 0);
    ASSERT_EQ(AddMachine("M", "second", 2), 1);
    Bytes bytes = Read("devall.cfg");
    const int32_t lying = -3;
    // Offset 4 is the slot count in the head; the records and blocks stay as they were.
    memcpy(bytes.data() + 4, &lying, 4);
    Write("devall.cfg", bytes);
    CStringArray names;
    CWordArray ids;
    GetAllNewDeviceName(m_file, names, ids, -1);
    // An ASSERT, because the next line reads the second entry.
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(names[1], "second");
    // Id 2 shows that the two slots were counted from the records. Starting from the count in the
    // head could have put the machine over an existing one.
    EXPECT_EQ(AddMachine("M", "third", 3), 2);
    names.RemoveAll();
    ids.RemoveAll();
    GetAllNewDeviceName(m_file, names, ids, -1);
    ASSERT_EQ(names.GetSize(), 3);
    EXPECT_EQ(names[0], "first");
    EXPECT_EQ(names[2], "third");
}

// A full disk while a machine is added or changed: the list stays as it was and the call says so.
TEST_F(DeviceList, FailedWritesLeaveTheListAsItWas) {
    ASSERT_EQ(AddMachine("M", "first", 1), 0);
    const Bytes before = Read("devall.cfg");
    {
        // The limit is 100 bytes below the present size, so a save that writes the whole file anew
        // cannot finish either. The inner block ends the limit before the file is read again.
        FileSizeLimit full(before.size() - 100);
        EXPECT_EQ(AddMachine("M", "second", 2), -1);
        tagNEWDEVICEPARA e = Entry(1, sizeof(tagMACHINE2DPARA), sizeof(tagCOMMPARA));
        const tagMACHINE2DPARA m = Machine("M", "changed", 4);
        const tagCOMMPARA c = Comm(4);
        EXPECT_EQ(ChangeNewDevice(m_file, 0, e, &m, &c), 0);
    }
    EXPECT_EQ(Read("devall.cfg"), before);
    // A failed save must also clear away its own temporary copy beside the list.
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("devall.cfg")), 0);
}

TEST(CommandWords, EditableAndStoredFormsBothWays) {
    // Control bytes and bytes from 0x80 up become a backslash and two lower-case hex digits, a
    // backslash is doubled, and carriage return, line feed and tab have letters. 0x7F stays as it
    // is, while 0x1F becomes \1f. The first literal is split so that the A is not read as a
    // further hex digit.
    const struct {
        const char* stored;
        const char* editable;
    } cases[] = {
        {"\r\n\x01"
         "A",
         "\\r\\n\\01A"},
        {"\xB0\xA1", "\\b0\\a1"},
        {"a\\b\tc", "a\\\\b\\tc"},
        {"\x7F\x1F ~", "\x7F\\1f ~"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetEditableWord(c.stored), c.editable) << c.editable;
        char out[32];
        // Filled with x so that a missing ending zero would show in the string comparison.
        memset(out, 'x', sizeof out);
        GetRealOutWord(out, c.editable, sizeof out);
        EXPECT_STREQ(out, c.stored) << c.editable;
    }
}

TEST(CommandWords, StoredFormEdgeCases) {
    // Capital N and R are accepted, and hex digits may have either case: 4A and 4a both give J. A
    // broken escape is copied as written, and reading then goes on, so the line feed after \4g is
    // still converted.
    const struct {
        const char* editable;
        const char* stored;
    } cases[] = {
        {"\\N\\R", "\n\r"},    {"\\4A\\4a", "JJ"}, {"ab\\", "ab"}, // a trailing backslash ends the text
        {"ab\\4", "ab"},                                           // so does an escape cut short
        {"\\zz", "\\zz"},                                          // not hexadecimal: copied as written
        {"\\4g\\n", "\\4g\n"}, {"\\Tx", "\\Tx"},                   // only a lower-case t is a tab
    };
    for (const auto& c : cases) {
        char out[16];
        GetRealOutWord(out, c.editable, sizeof out);
        EXPECT_STREQ(out, c.stored) << c.editable;
    }
    // The field size bounds the output, the zero included.
    char field[8];
    memset(field, 'x', sizeof field);
    // With a size of 5 the escape \41 gives A, then B, C and D follow, and the fifth byte is the
    // zero. The three bytes behind it must stay x.
    GetRealOutWord(field, "\\41BCDEFGHIJ", 5);
    // Both strings are built with a length of 8, so the comparison goes on past the zero in the
    // middle.
    EXPECT_EQ(std::string(field, 8), std::string("ABCD\0xxx", 8));
}

} // namespace
