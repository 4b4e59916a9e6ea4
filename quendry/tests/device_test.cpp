/*
 * Checks how CDevice profiles pass between .pam text files and memory, one at a time through
 * LoadProfile and SaveProfile, and as the table g_Devices through LoadDeviceProfiles and
 * SaveDeviceProfiles. A test typically writes raw file bytes into a temporary program folder,
 * calls the profile code, and compares fields or the bytes now on disk. The program folder and the
 * table are global to the process, so the fixture must set them before a test and clear them after
 * it. The last tests limit file size or change file permissions to see what a save leaves behind
 * when it is refused or cut short.
 */
#include "config/device.h"
#include "filesizelimit.h"
#include "killedsave.h"
#include "qdtesttmp.h"
#include "savecopies.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Table loading accepts only files that carry this ID, and a saved file must begin with exactly
// these bytes, line endings included.
const std::string kIdLine = "[File]\r\nID=Parameters for Corvanel Tolvane\r\n";

// Binary mode keeps each \r\n as it is on disk, which the byte comparisons below depend on. A file
// that cannot be opened gives an empty string, the same result as an empty file.
std::string ReadNative(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder of its own; the profile table is emptied before and after each test.
class Profiles : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X characters, so the template has to be a modifiable
    // string. The slash added afterwards is needed because PamPath and the tests join paths by
    // plain concatenation.
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-pam-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        winport::SetProgramFolder(m_folder.c_str());
        g_nDevices = 0;
    }
    void TearDown() override {
        g_nDevices = 0;
        winport::SetProgramFolder(nullptr);
        std::filesystem::remove_all(m_folder);
    }
    std::string PamPath(const std::string& name) const { return m_folder + "Devices/" + name + ".pam"; }
    // The Devices folder is made here and not in SetUp, so a test that writes no profile starts
    // without one. The temporary stream closes at the end of its statement, so the bytes are in
    // the file before any load that follows.
    void WritePam(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(m_folder + "Devices");
        std::ofstream(PamPath(name), std::ios::binary) << text;
    }

    std::string m_folder;
};

TEST_F(Profiles, LoadSaveRoundTripWithTheIdentificationLine) {
    // Y resolution and MaxY are left out on purpose so that their defaults show up below, and the
    // model word is in lower case to show that a save writes it back as "Laser".
    WritePam("Router",
             kIdLine + "[Device]\r\nName=Router\r\nControllerModel=V7\r\nDescription=three axes\r\n"
                       "InitialString=G21\r\nEndString=M30\r\nCommandSet=HPGL\r\nXYHome=RT\r\nZDir=Down\r\n"
                       "ArcSupport=1\r\nSpindles=2\r\n2D_3D_type=2D\r\n"
                       "Model(Plasma/Laser/Cutter/LogEngraver/Other)=laser\r\n"
                       "[Dimension(mm)]\r\nX=1300\r\nY=900.5\r\nZ=120\r\n"
                       "[Resolution(StepsPerInch)]\r\nX=2000.125\r\n"
                       "[RatedSpeed(mm/s)]\r\nMaxX=300\r\nLoForContinue=4\r\n"
                       "[SpeedCurve]\r\nCoeff=12\r\n[Acceleration]\r\nMax=900\r\nParamN=3\r\n"
                       "[LogEngraving]\r\nRotateAxis=y\r\nPCR=1234.5\r\n");
    CDevice a;
    ASSERT_EQ(a.LoadProfile("Router"), 1);
    EXPECT_STREQ(a.m_szName, "Router");
    EXPECT_STREQ(a.m_szControllerModel, "V7");
    EXPECT_STREQ(a.m_szEndString, "M30");
    EXPECT_EQ(a.m_nCommandSet, DEVICE_COMMANDS_HPGL);
    EXPECT_EQ(a.m_nHomeCorner, DEVICE_HOME_RT);
    EXPECT_EQ(a.m_nZDir, 0);
    EXPECT_EQ(a.m_nArcSupport, 1);
    EXPECT_EQ(a.m_nSpindles, 2);
    EXPECT_EQ(a.m_n2D3DType, 1);
    EXPECT_EQ(a.m_nModel, DEVICE_MODEL_LASER);
    EXPECT_EQ(a.m_nRotateAxis, 1);
    EXPECT_EQ(a.m_dDimY, 900.5);
    EXPECT_EQ(a.m_dResX, 2000.125);
    EXPECT_EQ(a.m_dResY, 1016.0); // default
    EXPECT_EQ(a.m_dMaxX, 300);
    EXPECT_EQ(a.m_dMaxY, 160); // default
    EXPECT_EQ(a.m_dParamN, 3);
    EXPECT_EQ(a.m_dPCR, 1234.5);
    EXPECT_EQ(std::string(a.m_szFilePath), winport::WindowsPath(PamPath("Router")).GetString());

    // Saving under another name writes every key; loading that file gives the same profile.
    strcpy(a.m_szName, "Copy");
    // The target file follows from m_szName, not from the path the profile was loaded from: a came
    // from Router.pam, and the save creates Copy.pam.
    ASSERT_TRUE(a.SaveProfile());
    const std::string saved = ReadNative(PamPath("Copy"));
    // rfind with position 0 can match only at the very start, so this asks whether the file begins
    // with the identification line.
    EXPECT_EQ(saved.rfind(kIdLine, 0), 0u) << saved;
    EXPECT_NE(saved.find("Model(Plasma/Laser/Cutter/LogEngraver/Other)=Laser\r\n"), std::string::npos);
    // Resolutions are written with eight decimals, so 2000.125 becomes 2000.12500000, while
    // lengths such as MinX get three.
    EXPECT_NE(saved.find("[Resolution(StepsPerInch)]\r\nX=2000.12500000\r\n"), std::string::npos);
    EXPECT_NE(saved.find("ParamN=3\r\n"), std::string::npos);
    CDevice b;
    ASSERT_EQ(b.LoadProfile("Copy"), 1);
    EXPECT_TRUE(a.IsSameProfile(b));
}

TEST_F(Profiles, ProfileWithoutANameTakesTheFileNameAndIsWrittenWhole) {
    // With no Name key the load itself completes the file: no SaveProfile is called here, yet the
    // bytes read below hold all the listed keys. ParamN=0.3 is loaded as 1 and is also written
    // back as 1.
    WritePam("Plasma1", kIdLine + "[Device]\r\nZDir=DOWN\r\n[Acceleration]\r\nParamN=0.3\r\n");
    CDevice a;
    ASSERT_EQ(a.LoadProfile("Plasma1"), 1);
    EXPECT_STREQ(a.m_szName, "Plasma1");
    EXPECT_EQ(a.m_nZDir, 0);
    EXPECT_EQ(a.m_dParamN, 1);
    const std::string first = ReadNative(PamPath("Plasma1"));
    for (const char* line :
         {"Name=Plasma1\r\n", "ControllerModel=V5\r\n", "InitialString=IN;ZZ2;SP1\r\n", "CommandSet=G\r\n",
          "XYHome=LB\r\n", "ZDir=Down\r\n", "ParamN=1\r\n", "MinX=0.500\r\n", "KRThreshold(mm)=20.000\r\n",
          "PCR=20000.000\r\n", "2D_3D_type=3D\r\n", "Spindles=1\r\n"})
        EXPECT_NE(first.find(line), std::string::npos) << line;

    // Loading the completed file must not change it again, otherwise each start of the program
    // would rewrite the profile.
    CDevice b;
    ASSERT_EQ(b.LoadProfile("Plasma1"), 1);
    EXPECT_EQ(ReadNative(PamPath("Plasma1")), first);
}

TEST_F(Profiles, SelectorWords) {
    struct Case {
        const char* key;
        const char* value;
        int CDevice::*field;
        // Stored in the field before the load, which does not reset it. A word the loader does not
        // accept therefore shows as this value unchanged: CommandSet=GCODE starts at 7 and ends at
        // 7.
        int before;
        int expected;
    };
    // The keys differ in strictness. Blanks around a word are ignored for CommandSet and XYHome,
    // and CommandSet, ZDir, the 2D/3D type and the model accept other letter cases, but XYHome=lb
    // leaves the field at 3. An unknown model is not ignored like an unknown command set: Saw
    // turns 2 into DEVICE_MODEL_OTHER.
    const Case cases[] = {
        {"CommandSet", " hpgl ", &CDevice::m_nCommandSet, 0, DEVICE_COMMANDS_HPGL},
        {"CommandSet", "GCODE", &CDevice::m_nCommandSet, 7, 7},
        {"XYHome", "lb", &CDevice::m_nHomeCorner, 3, 3},
        {"XYHome", " Center", &CDevice::m_nHomeCorner, 0, DEVICE_HOME_CENTER},
        {"ZDir", "DOWN", &CDevice::m_nZDir, 1, 0},
        {"ZDir", "up", &CDevice::m_nZDir, 0, 1},
        {"2D_3D_type", "2d", &CDevice::m_n2D3DType, 0, 1},
        {"Model(Plasma/Laser/Cutter/LogEngraver/Other)", "LOGENGRAVER", &CDevice::m_nModel, 0,
         DEVICE_MODEL_LOG_ENGRAVER},
        {"Model(Plasma/Laser/Cutter/LogEngraver/Other)", "Saw", &CDevice::m_nModel, 2, DEVICE_MODEL_OTHER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        WritePam("P", kIdLine + "[Device]\r\nName=P\r\n" + c.key + "=" + c.value + "\r\n");
        CDevice device;
        device.*c.field = c.before;
        ASSERT_EQ(device.LoadProfile("P"), 1);
        EXPECT_EQ(device.*c.field, c.expected);
    }
}

TEST_F(Profiles, OverLongValuesAreCutToTheirFields) {
    const std::string longName(300, 'n');
    const std::string longModel(100, 'm');
    WritePam("Long", kIdLine + "[Device]\r\nName=" + longName + "\r\nControllerModel=" + longModel + "\r\n");
    CDevice device;
    ASSERT_EQ(device.LoadProfile("Long"), 1);
    EXPECT_EQ(std::string(device.m_szName), std::string(255, 'n'));
    EXPECT_EQ(std::string(device.m_szControllerModel), std::string(79, 'm'));

    // A double-byte character that does not fit whole is left out, not cut in half.
    const std::string gbk = std::string(78, 'm') + "\xD6\xD0";
    // The 78 letters and the two-byte character make 80 bytes, one more than the 79 the field
    // takes. A plain cut at 79 would keep the lone lead byte 0xD6, so the text has to end after
    // 78.
    WritePam("Gbk", kIdLine + "[Device]\r\nName=Gbk\r\nControllerModel=" + gbk + "\r\n");
    ASSERT_EQ(device.LoadProfile("Gbk"), 1);
    EXPECT_EQ(std::string(device.m_szControllerModel), std::string(78, 'm'));
}

TEST_F(Profiles, TableLoadingRejectsForeignFilesAndLoadsEachFileOnce) {
    WritePam("A", kIdLine + "[Device]\r\nName=A\r\n");
    // Its Name differs from its file name, so the checks below can tell that the table takes the
    // name from inside the file.
    WritePam("A.old", kIdLine + "[Device]\r\nName=A-backup\r\n");
    WritePam("Foreign", "[File]\r\nID=Parameters for something else\r\n[Device]\r\nName=F\r\n");
    WritePam("NoId", "[Device]\r\nName=N\r\n");
    WritePam("Empty", "");
    // A directory whose name ends in .pam, which the loader must skip as it does the files with a
    // wrong or absent ID.
    std::filesystem::create_directories(PamPath("Folder"));
    LoadDeviceProfiles();
    // Files come in name order: "A.old.pam" before "A.pam".
    ASSERT_EQ(g_nDevices, 2);
    EXPECT_STREQ(g_Devices[0].m_szName, "A-backup");
    EXPECT_EQ(std::string(g_Devices[0].m_szFilePath), winport::WindowsPath(PamPath("A.old")).GetString());
    EXPECT_STREQ(g_Devices[1].m_szName, "A");

    // Without A.pam the older file still loads from itself.
    std::filesystem::remove(PamPath("A"));
    // A second load replaces the table instead of adding to it: the count drops from 2 to 1.
    LoadDeviceProfiles();
    ASSERT_EQ(g_nDevices, 1);
    EXPECT_STREQ(g_Devices[0].m_szName, "A-backup");
}

TEST_F(Profiles, MissingFolderIsCreatedAndTheTableStaysEmpty) {
    // A stale count that the load must clear even though there is no folder to read.
    g_nDevices = 5;
    LoadDeviceProfiles();
    EXPECT_EQ(g_nDevices, 0);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder + "Devices"));
}

TEST_F(Profiles, MoreThanAHundredFilesFillTheTableAndNoMore) {
    // Starting at 1000 gives every file name four digits, so name order equals number order;
    // without it P10 would come before P2 and the last slot could not be predicted.
    for (int i = 0; i < kMaxDevices + 5; ++i)
        WritePam("P" + std::to_string(1000 + i), kIdLine + "[Device]\r\nName=N" + std::to_string(i) + "\r\n");
    LoadDeviceProfiles();
    EXPECT_EQ(g_nDevices, kMaxDevices);
    // The last slot holds the hundredth file in name order, so the surplus files are the ones at
    // the end, P1100 to P1104.
    EXPECT_STREQ(g_Devices[kMaxDevices - 1].m_szName, "N99");
}

TEST_F(Profiles, FindAndNameLookUpIgnoreCaseAndTakeTheFirst) {
    WritePam("1", kIdLine + "[Device]\r\nName=Laser\r\nControllerModel=First\r\n");
    WritePam("2", kIdLine + "[Device]\r\nName=LASER\r\nControllerModel=Second\r\n");
    LoadDeviceProfiles();
    ASSERT_EQ(g_nDevices, 2);

    CDevice found;
    // A marker showing that a successful find copies the profile's settings but leaves the
    // caller's m_szFilePath alone.
    strcpy(found.m_szFilePath, "kept");
    ASSERT_EQ(FindDeviceProfile("laser", found), 1);
    EXPECT_STREQ(found.m_szControllerModel, "First");
    EXPECT_STREQ(found.m_szFilePath, "kept");

    CDevice untouched;
    strcpy(untouched.m_szName, "same");
    EXPECT_EQ(FindDeviceProfile("Router", untouched), 0);
    EXPECT_STREQ(untouched.m_szName, "same");

    // Only the text before the @ is compared with the table. "Las@er" is thus looked up as "Las"
    // and fails, although the letters without the @ would spell a known name.
    EXPECT_EQ(IsDeviceProfileName("laser@192.168.1.10:7878"), 1);
    EXPECT_EQ(IsDeviceProfileName("Laser"), 1);
    EXPECT_EQ(IsDeviceProfileName("Las@er"), 0);
}

// A name read from a file never makes a save write outside the Devices folder.
TEST_F(Profiles, NamesThatWouldLeaveTheFolderAreNotWritten) {
    // The profile still loads into the table, because its own file lies in Devices; it is the
    // save, which builds its path from Name, that must refuse it.
    WritePam("Evil", kIdLine + "[Device]\r\nName=..\\..\\evil\r\n");
    LoadDeviceProfiles();
    ASSERT_EQ(g_nDevices, 1);
    EXPECT_FALSE(SaveDeviceProfiles()); // the profile that would leave the folder is not saved
    // From Devices, two steps up end beside the program folder, which is this path. The next check
    // covers a name that climbs only one step.
    EXPECT_FALSE(std::filesystem::exists(m_folder + "../evil.pam"));
    EXPECT_FALSE(std::filesystem::exists(m_folder + "evil.pam"));
    CDevice device;
    // This path leads back to the Evil.pam that exists, so the 0 comes from refusing a name with a
    // path in it, not from a missing file.
    EXPECT_EQ(device.LoadProfile("../Devices/Evil"), 0);
}

TEST_F(Profiles, CurveCoefficient) {
    struct Case {
        double coeff, minK, threshold, radius, expected;
    };
    // Between radius 0 and the threshold the result rises in a straight line from m_dMinK to
    // m_dCoeff: 2 + (17 - 2) * 10 / 20 = 9.5. At or above the threshold it is m_dCoeff, and below
    // zero it is m_dMinK. The threshold decides first: with -4, radius -3 gives 17 although it is
    // negative. With threshold 0 each radius falls in one of the two fixed cases, so nothing is
    // divided by zero.
    const Case cases[] = {
        {17, 2, 20, 0, 2}, {17, 2, 20, 10, 9.5}, {17, 2, 20, 20, 17}, {17, 2, 20, 35, 17}, {17, 2, 20, -5, 2},
        {17, 2, 0, 0, 17}, {17, 2, 0, -1, 2},    {17, 2, -4, -10, 2}, {17, 2, -4, -3, 17},
    };
    for (const Case& c : cases) {
        CDevice device;
        device.m_dCoeff = c.coeff;
        device.m_dMinK = c.minK;
        device.m_dKRThreshold = c.threshold;
        EXPECT_EQ(device.GetCurveCoeff(c.radius), c.expected) << c.threshold << " " << c.radius;
    }
}

TEST_F(Profiles, ResetInitListsAndBackup) {
    CDevice device;
    // The argument sets only the file path; m_szName stays empty until a load or the caller fills
    // it.
    device.InitProfile("Fresh");
    EXPECT_EQ(device.m_szName[0], '\0');
    EXPECT_EQ(std::string(device.m_szFilePath), winport::WindowsPath(PamPath("Fresh")).GetString());
    EXPECT_EQ(device.m_nHomeCorner, DEVICE_HOME_LB);
    EXPECT_EQ(device.m_nZDir, 1);
    EXPECT_EQ(device.m_nSpindles, 1);
    EXPECT_EQ(device.m_dPCR, 20000);

    WritePam("Fresh", kIdLine + "[Device]\r\nList=a, b:  c,,d\r\nOne= single \r\n");
    // Commas and colons both separate items, blanks around an item are dropped, and an empty place
    // between two commas is kept as an empty item. A missing key with an empty default gives no
    // items at all, not one empty item.
    const struct {
        const char* key;
        std::vector<std::string> items;
    } lists[] = {{"List", {"a", "b", "c", "", "d"}}, {"One", {"single"}}, {"Missing", {}}};
    for (const auto& l : lists) {
        CStringArray items;
        // Left in the array to show that ReadProfileList empties it before adding.
        items.Add("stale");
        device.ReadProfileList("Device", l.key, "", items);
        ASSERT_EQ(size_t(items.GetSize()), l.items.size()) << l.key;
        for (size_t i = 0; i < l.items.size(); ++i)
            EXPECT_EQ(std::string(items[int(i)].GetString()), l.items[i]);
    }

    const std::string backup = PamPath("Fresh") + ".bak";
    std::ofstream(backup, std::ios::binary) << "older backup";
    // The backup is a move that replaces an earlier .bak: afterwards the .pam is gone and the .bak
    // holds its text.
    device.BackupProfile();
    EXPECT_FALSE(std::filesystem::exists(PamPath("Fresh")));
    EXPECT_NE(ReadNative(backup).find("List="), std::string::npos);
}

// A profile saved on a disk that takes only part of it, or by a program killed at that write, stays as it
// was byte for byte: every key is written into a copy that replaces the file only when all were written.
TEST_F(Profiles, AProfileSaveThatFailsPartWayLeavesTheOldProfile) {
    const std::string old = kIdLine + "[Device]\r\nName=Router\r\nDescription=the user's own\r\n";
    // The old file is 95 bytes long, 44 of them the identification lines. The limits therefore
    // stop a save before its first byte, inside those lines, and at a point beyond the old length,
    // where a check of size alone would not notice the loss.
    for (const rlim_t limit : {rlim_t(0), rlim_t(40), rlim_t(300)}) {
        WritePam("Router", old);
        CDevice a;
        ASSERT_EQ(a.LoadProfile("Router"), 1);
        strcpy(a.m_szDescription, "a new description that makes the file longer than the disk");
        {
            // The inner block ends the limit right after the save, so it cannot affect the
            // WritePam of the next round.
            FileSizeLimit disk(limit);
            EXPECT_FALSE(a.SaveProfile()) << limit;
        }
        EXPECT_EQ(ReadNative(PamPath("Router")), old) << limit;
        // From the second round on this also covers a copy the killed save of the round before may
        // have left: the next save must clear it away even when it fails itself.
        EXPECT_EQ(qdtest::SaveCopiesBeside(PamPath("Router")), 0) << limit; // nor what a killed save left
        EXPECT_TRUE(KilledAtWrite(limit, [&] { EXPECT_FALSE(a.SaveProfile()); })) << limit;
        EXPECT_EQ(ReadNative(PamPath("Router")), old) << limit;
    }
    // Whatever the last killed save left behind must not keep an ordinary load and save from
    // working.
    CDevice a;
    ASSERT_EQ(a.LoadProfile("Router"), 1);
    strcpy(a.m_szDescription, "saved");
    ASSERT_TRUE(a.SaveProfile());
    CDevice b;
    ASSERT_EQ(b.LoadProfile("Router"), 1);
    EXPECT_STREQ(b.m_szDescription, "saved");
}

// A profile saved over the user's keeps its rights, stays a link to the file kept elsewhere (which is
// written), and one made read-only is kept as it is.
TEST_F(Profiles, ASavedProfileKeepsItsRightsItsLinkAndItsReadOnlyMark) {
    const std::string old = kIdLine + "[Device]\r\nName=Router\r\nDescription=the user's own\r\n";
    WritePam("Router", old);
    // A new file commonly gets 0644, so 0640 reveals a replacement that did not take over the old
    // file's mode.
    ASSERT_EQ(::chmod(PamPath("Router").c_str(), 0640), 0);
    std::filesystem::create_directories(m_folder + "elsewhere");
    std::ofstream(m_folder + "elsewhere/laser.pam", std::ios::binary) << kIdLine << "[Device]\r\nName=Laser\r\n";
    // Renaming a finished copy onto the link would turn it into a regular file and leave the real
    // profile unchanged, so both the link and its target are checked below.
    std::filesystem::create_symlink(m_folder + "elsewhere/laser.pam", PamPath("Laser"));
    WritePam("Plotter", kIdLine + "[Device]\r\nName=Plotter\r\n");
    // On POSIX systems a rename needs write permission on the folder, not on the file it replaces.
    // A save that swaps in a copy would therefore overwrite this file unless it looks at the mode
    // first.
    ASSERT_EQ(::chmod(PamPath("Plotter").c_str(), 0444), 0);
    const std::string plotter = ReadNative(PamPath("Plotter"));

    for (const char* name : {"Router", "Laser", "Plotter"}) {
        CDevice d;
        ASSERT_EQ(d.LoadProfile(name), 1) << name;
        strcpy(d.m_szDescription, "changed");
        EXPECT_EQ(d.SaveProfile() != FALSE, std::string(name) != "Plotter") << name; // read-only: refused
        EXPECT_EQ(qdtest::SaveCopiesBeside(PamPath(name)), 0) << name;
    }
    EXPECT_NE(ReadNative(PamPath("Router")).find("Description=changed\r\n"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(PamPath("Router")).permissions(),
              std::filesystem::perms(0640));
    EXPECT_TRUE(std::filesystem::is_symlink(PamPath("Laser")));
    EXPECT_NE(ReadNative(m_folder + "elsewhere/laser.pam").find("Description=changed\r\n"), std::string::npos);
    EXPECT_EQ(ReadNative(PamPath("Plotter")), plotter);
    EXPECT_EQ(std::filesystem::status(PamPath("Plotter")).permissions(), std::filesystem::perms(0444));
}

} // namespace
