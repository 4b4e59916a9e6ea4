/*
 * Checks a store that holds one 272-byte settings record and keeps it in .nst files inside the
 * program's EDevices folder. Loading or saving under a name makes that name current, and the
 * setters then change their part of the record and write it back to the current file. Tests fill
 * files with byte patterns and compare record and file whole, which exposes shifted blocks and
 * partial copies. Failed loads must keep the record, and failed saves must keep the file.
 */
#include "config/configdeviceset.h"
#include "filesizelimit.h"
#include "killedsave.h"
#include "qdtesttmp.h"
#include "savecopies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The step of 7 makes the bytes repeat after 256 places, so a block copied from a slightly wrong
// offset does not match. Seeds below 256 that differ give a different byte at every position; with
// seeds 1 and 50, byte 0 is 1 or 50.
Bytes Pattern(size_t size, unsigned seed) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7);
    return bytes;
}

// Copies the settings without the head of the entry, so the result can be compared directly with
// the content of a file and does not change with later loads.
Bytes RecordBytes(CConfigDeviceSet& store) {
    const auto* p = reinterpret_cast<const unsigned char*>(&store.GetConfigEntry()->settings);
    return Bytes(p, p + sizeof(tagNETDEVICESETTINGS));
}

// A program folder with its EDevices folder, and a store of its own per test.
class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-nst-XXXXXX");
        // mkdtemp replaces the XXXXXX inside the string itself, so the folder name may be taken
        // from it only afterwards. The slash added below is needed because NstPath joins the parts
        // without one.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        std::filesystem::create_directory(m_folder + "EDevices");
        winport::SetProgramFolder(m_folder.c_str());
    }
    void TearDown() override {
        // Resets the program folder before the directory goes, so no later test is left pointing
        // at a deleted path.
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string NstPath(const std::string& name) const { return m_folder + "EDevices/" + name + ".nst"; }
    void WriteNst(const std::string& name, const Bytes& bytes) const {
        // Replaces any earlier content. The stream closes when the function returns, so the bytes
        // are in the file before the store reads it.
        std::ofstream out(NstPath(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes ReadNst(const std::string& name) const {
        // A file that cannot be opened reads as empty, which no comparison with 272 bytes can
        // mistake for a saved record.
        std::ifstream in(NstPath(name), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    std::string m_folder;
    // Constructed with the fixture, before SetUp sets the program folder, so the folder matters
    // when loading and saving, not at construction.
    CConfigDeviceSet m_store;
};

TEST_F(SettingsFiles, RoundTripByteForByteAndReloadUnderTheCurrentName) {
    const Bytes file = Pattern(272, 3);
    WriteNst("A", file);
    ASSERT_EQ(m_store.Load("A"), 1);
    EXPECT_EQ(RecordBytes(m_store), file);
    EXPECT_EQ(m_store.GetName(), "A");
    const CNC_CONFIG_ENTRY* entry = m_store.GetConfigEntry();
    // The three head fields are joined with OR, so one comparison fails if any of them is not
    // zero.
    EXPECT_EQ(entry->nNext | entry->nXID | entry->dwReceived, 0u); // the head stays zero

    // Saving under B also makes B the current name, which the load with an empty name below
    // depends on.
    ASSERT_EQ(m_store.Save("B"), 1);
    EXPECT_EQ(ReadNst("B"), file);

    // An empty name means the current one, now B.
    WriteNst("B", Pattern(272, 90));
    ASSERT_EQ(m_store.Load(""), 1);
    EXPECT_EQ(RecordBytes(m_store), Pattern(272, 90));
}

// A load that cannot read the whole record keeps the record as it was: never a mix of two files.
TEST_F(SettingsFiles, FileSizes) {
    struct Case {
        int size; // -1: no file
        int result;
    };
    // 271 is one byte short and fails, 272 is the exact record, and a file of 300 loads with its
    // last 28 bytes ignored.
    const Case cases[] = {{-1, 0}, {0, 0}, {200, 0}, {271, 0}, {272, 1}, {300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // Gives the record known content before each size is tried, so a failed load can be told
        // from one that cleared or partly filled it.
        WriteNst("before", Pattern(272, 1));
        ASSERT_EQ(m_store.Load("before"), 1);
        // Removes the file of the previous round; otherwise the case without a file could find an
        // old one.
        std::filesystem::remove(NstPath("probe"));
        const Bytes file = Pattern(c.size < 0 ? 0 : size_t(c.size), 50);
        if (c.size >= 0)
            WriteNst("probe", file);
        EXPECT_EQ(m_store.Load("probe"), c.result);
        // The name changes even when the load fails. After a failure the record still holds the
        // old settings but already carries the new name, so a save without a name of its own would
        // go to the new file.
        EXPECT_EQ(m_store.GetName(), "probe");
        const Bytes expected = c.result ? Bytes(file.begin(), file.begin() + 272) : Pattern(272, 1);
        EXPECT_EQ(RecordBytes(m_store), expected);
    }
}

TEST_F(SettingsFiles, MissingFileLeavesAZeroRecordZero) {
    EXPECT_EQ(m_store.Load("none"), 0);
    EXPECT_EQ(RecordBytes(m_store), Bytes(272, 0));
}

TEST_F(SettingsFiles, FolderNamedLikeAFileIsNotLoaded) {
    std::filesystem::create_directory(NstPath("dir"));
    EXPECT_EQ(m_store.Load("dir"), 0);
    EXPECT_EQ(RecordBytes(m_store), Bytes(272, 0));
}

TEST_F(SettingsFiles, GettersCopyTheirBlocks) {
    const Bytes file = Pattern(272, 11);
    WriteNst("A", file);
    ASSERT_EQ(m_store.Load("A"), 1);
    tagNETDEVICEPARA dev;
    tagNETSPEEDPARA speed, speed2;
    tagNETSWEEPACCPARA sweep;
    m_store.GetDevicePara(dev);
    m_store.GetSpeedPara(speed);
    m_store.GetSpeedPara2(speed2);
    m_store.GetSweepAccPara(sweep);
    // The four blocks lie one after another without gaps: 148 + 32 + 32 + 60 = 272 bytes.
    EXPECT_EQ(memcmp(&dev, &file[0], 148), 0);
    EXPECT_EQ(memcmp(&speed, &file[148], 32), 0);
    EXPECT_EQ(memcmp(&speed2, &file[180], 32), 0);
    EXPECT_EQ(memcmp(&sweep, &file[212], 60), 0);
}

// Each setter changes its own bytes of the record, takes them from the source, and rewrites the file.
TEST_F(SettingsFiles, EachSetterTouchesOnlyItsBytes) {
    Bytes source = Pattern(272, 200);
    // Texts of 15 characters and their zero, so the two text fields are copied whole.
    memcpy(&source[0], "MACHINE-NAME-15", 16);
    memcpy(&source[16], "MANUFACTURER-15", 16);
    tagNETDEVICESETTINGS src;
    memcpy(&src, source.data(), sizeof src);

    struct Case {
        const char* name;
        size_t first, end;
        std::function<void(CConfigDeviceSet&)> set;
    };
    // The ranges include the first byte and exclude the end. Bytes 106 to 111 belong to none of
    // these setters, so they must keep their old values throughout.
    const Case cases[] = {
        {"SetBasePara", 0, 96, [&](CConfigDeviceSet& s) { s.SetBasePara(src.devPara); }},
        {"SetLimitPara", 96, 104, [&](CConfigDeviceSet& s) { s.SetLimitPara(src.devPara); }},
        {"SetMotorMask", 104, 106, [&](CConfigDeviceSet& s) { s.SetMotorMask(src.devPara); }},
        {"SetHomePara", 112, 148, [&](CConfigDeviceSet& s) { s.SetHomePara(src.devPara); }},
        {"SetSpeedPara", 148, 180, [&](CConfigDeviceSet& s) { s.SetSpeedPara(src.speedPara); }},
        {"SetSpeedPara2", 180, 212, [&](CConfigDeviceSet& s) { s.SetSpeedPara2(src.speedPara2); }},
        {"SetSweepAccPara", 212, 272, [&](CConfigDeviceSet& s) { s.SetSweepAccPara(src.sweepAccPara); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts from the same file and record, so a change left by the previous
        // setter cannot hide a fault in the next one.
        const Bytes before = Pattern(272, 5);
        WriteNst("A", before);
        ASSERT_EQ(m_store.Load("A"), 1);
        c.set(m_store);
        const Bytes after = RecordBytes(m_store);
        for (size_t i = 0; i < 272; ++i) {
            // Checks both directions at once: bytes inside the range must come from the source,
            // and those outside must be unchanged.
            const bool inside = i >= c.first && i < c.end;
            ASSERT_EQ(after[i], inside ? source[i] : before[i]) << "byte " << i;
        }
        // No Save is called here; the setter itself has to write the whole record to A, the name
        // set by the load.
        EXPECT_EQ(ReadNst("A"), after);
    }
}

TEST_F(SettingsFiles, LimitInputsAndOverLongTexts) {
    WriteNst("A", Bytes(272, 0));
    ASSERT_EQ(m_store.Load("A"), 1);
    tagNETDEVICEPARA para{};
    // X- active high, X+ active low, every other input ignored.
    para.nInputMask = (1u << NET_INPUT_X_MINUS) | (1u << NET_INPUT_X_PLUS);
    para.nInputLevels = 1u << NET_INPUT_X_PLUS;
    m_store.SetLimitPara(para);
    const Bytes file = ReadNst("A");
    ASSERT_EQ(file.size(), 272u);
    // The input mask starts at byte 100 and the levels at byte 96. X minus and X plus together
    // give mask 0x3, and the level bit of X plus alone gives 0x2.
    EXPECT_EQ(file[100], 0x3);
    EXPECT_EQ(file[96], 0x2);

    // Sixteen characters without a zero keep their first fifteen and a terminating zero.
    memcpy(para.szMachineName, "0123456789ABCDEF", 16);
    memcpy(para.szManufacturer, "short\0", 6);
    m_store.SetBasePara(para);
    tagNETDEVICEPARA dev;
    m_store.GetDevicePara(dev);
    EXPECT_STREQ(dev.szMachineName, "0123456789ABCDE");
    EXPECT_EQ(dev.szManufacturer[5], '\0');
    EXPECT_STREQ(dev.szManufacturer, "short");
}

TEST_F(SettingsFiles, SaveFailures) {
    // No EDevices folder: nothing is created.
    std::filesystem::remove_all(m_folder + "EDevices");
    // A missing folder makes the save fail rather than bringing the folder into being, so a wrong
    // program folder does not collect settings.
    EXPECT_EQ(m_store.Save("A"), 0);
    EXPECT_FALSE(std::filesystem::exists(m_folder + "EDevices"));
    EXPECT_EQ(m_store.Save(""), 0);

    // Names that would leave the folder are refused both ways.
    std::filesystem::create_directory(m_folder + "EDevices");
    // Covers both kinds of slash, a path that first goes down and then climbs out, a drive prefix
    // and a character Windows does not allow in file names.
    for (const char* name : {"..\\outside", "../outside", "sub\\..\\..\\outside", "C:x", "a|b"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_store.Save(name), 0);
        EXPECT_EQ(m_store.Load(name), 0);
    }
    // This is where "../outside" would end up, seen from EDevices.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "outside.nst"));
}

TEST(FileSort, ComparesTimesAsUnsignedNumbers) {
    // The second member is the time. Read as a signed number, 0x80000000 would be negative and
    // sort before 5. An entry must also not be less than itself, which std::sort requires of its
    // ordering.
    const FILE_SORT old{0, 5}, late{1, 0x80000000u};
    EXPECT_TRUE(old < late);
    EXPECT_TRUE(late > old);
    EXPECT_FALSE(old > late);
    EXPECT_FALSE(old < old);
}

// Settings saved over the user's on a disk that takes only part of the 272 bytes, or by a program killed
// at that write: the file stays byte for byte and the save says it failed.
TEST_F(SettingsFiles, ASaveThatFailsPartWayLeavesTheOldSettings) {
    const Bytes old = Pattern(272, 3), changed = Pattern(272, 9);
    // Puts the new settings into the store first; the loop then restores the old ones in the file,
    // so the two can be told apart after every attempt.
    WriteNst("A", changed);
    ASSERT_EQ(m_store.Load("A"), 1);
    // The limits stop the write at nothing, at the first byte, in the middle and one byte before
    // the end.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), rlim_t(100), rlim_t(271)}) {
        WriteNst("A", old);
        {
            // The inner block confines the limit object to the save, so the checks and the next
            // round's WriteNst come after its lifetime.
            FileSizeLimit disk(limit);
            EXPECT_EQ(m_store.Save("A"), 0) << limit;
        }
        EXPECT_EQ(ReadNst("A"), old) << limit;
        // A failed save must not leave a working copy next to the settings file either.
        EXPECT_EQ(qdtest::SaveCopiesBeside(NstPath("A")), 0) << limit;
        EXPECT_TRUE(KilledAtWrite(limit, [&] { m_store.Save("A"); })) << limit;
        EXPECT_EQ(ReadNst("A"), old) << limit;
    }
    // The same save without a limit succeeds, which shows that the failures above came from the
    // limit and not from the name or the record.
    ASSERT_EQ(m_store.Save("A"), 1);
    EXPECT_EQ(ReadNst("A"), changed);
}

} // namespace
