// Programs that change one settings file at once, as the device panel and the design program both keep the
// device list: every add a program is answered with a slot for (or told succeeded) is in the file
// afterwards, in the device list, a device slot file, a symbol library and a graphic library, on a file
// that is there and on a new installation's (no file yet).
#include "devicelistfile.h"
#include "devicepara.h"
#include "deviceparafile.h"
#include "machine2dpara.h"
#include "programsatonce.h"
#include "dlgpararecord.h"
#include "shareduitestdir.h"
#include "unprivileged.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <sstream>

namespace {

// Runs several programs that change the same file at the same moment and checks that what each was
// told matches what the file holds afterwards. Each program returns a text report of its
// successful adds; once they have ended, the test reads the file back and compares both sides, so
// a lost add, a slot given twice and an entry nobody was told of each fail. Names, ring counts and
// widths are built from the program number, which keeps entries distinct. The last test covers a
// refused save instead, running without privileges against a folder it may not read.
constexpr int kAdds = 20; // each program's

// The result must hold no blank, since Answered reads it back as one word; program 1's add 3 is
// "p1-3".
std::string NameOf(int program, int i) {
    return "p" + std::to_string(program) + "-" + std::to_string(i);
}

// "<slot> <name>" lines, one for each add answered with a slot.
std::map<int, std::string> Answered(const std::vector<std::string>& reports, std::string& found) {
    std::map<int, std::string> slots;
    for (const std::string& report : reports) {
        std::istringstream in(report);
        int slot;
        std::string name;
        // emplace keeps the first name for a slot, so a second answer with that slot is reported
        // with both names and leaves the map one short.
        while (in >> slot >> name)
            if (!slots.emplace(slot, name).second)
                found +=
                    "slot " + std::to_string(slot) + " answered twice (" + name + ", " + slots[slot] + ")\n";
    }
    return slots;
}

// What the file's listing lacks of the answered adds, and what it has beyond them.
std::string Compare(const std::map<int, std::string>& answered, const CStringArray& names,
                    const CWordArray& ids) {
    std::string found;
    std::map<int, std::string> listed;
    for (INT_PTR i = 0; i < ids.GetSize(); ++i)
        listed[ids[i]] = std::string(names[i]);
    // count is asked before listed[slot] is read, because operator[] would insert an empty entry
    // for a lost slot and upset the size compared below.
    for (const auto& [slot, name] : answered)
        if (listed.count(slot) == 0 || listed[slot] != name)
            found += "the add of " + name + " answered with slot " + std::to_string(slot) + " is lost (" +
                     (listed.count(slot) ? "the slot holds " + listed[slot] : "the slot is empty") + ")\n";
    // Finds entries no program was answered for: 41 listed against 40 answered means one entry too
    // many, even when each answered add is present.
    if (listed.size() != answered.size())
        found +=
            std::to_string(listed.size()) + " listed, " + std::to_string(answered.size()) + " answered\n";
    return found;
}

class ConcurrentChanges : public ProgramFolderTest {};

TEST_F(ConcurrentChanges, ProgramsAddingMachinesToOneDeviceListKeepEveryAdd) {
    for (const int programs : {2, 4})
        for (const bool newInstallation : {false, true}) {
            const std::string what =
                std::to_string(programs) + " programs" + (newInstallation ? ", no list yet: " : ": ");
            CString file;
            GetAllDeviceFileName(file);
            // GetAllDeviceFileName has just created the list if it was missing, so it is deleted
            // after that call; the programs then race to create it as well as to add.
            if (newInstallation) {
                ASSERT_TRUE(DeleteFile(file));
            }
            const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [](int program) {
                CString name;
                GetAllDeviceFileName(name); // creates the list where it is missing
                std::string report;
                for (int i = 0; i < kAdds; ++i) {
                    tagMACHINE2DPARA machine;
                    memset(&machine, 0, sizeof machine);
                    strcpy(machine.szManufacturer, "maker");
                    strcpy(machine.szDeviceName, NameOf(program, i).c_str());
                    tagCOMMPARA comm;
                    memset(&comm, program, sizeof comm);
                    tagNEWDEVICEPARA entry;
                    memset(&entry, 0, sizeof entry);
                    entry.nKind = 1;
                    entry.nData1Length = sizeof machine;
                    entry.nData2Length = sizeof comm;
                    const int slot = AddNewDevice(name, entry, &machine, &comm);
                    // A negative slot is a refused add; it stays out of the report and shows up
                    // below as too few answers.
                    if (slot >= 0)
                        report += std::to_string(slot) + " " + NameOf(program, i) + "\n";
                }
                return report;
            });
            ASSERT_EQ(run.whyNot, "") << what;
            std::string found;
            const std::map<int, std::string> answered = Answered(run.reports, found);
            // Two programs must give 40 answers and four 80; a slot answered twice also lowers
            // this number.
            EXPECT_EQ(answered.size(), size_t(programs * kAdds)) << what << "every add is answered";
            CStringArray names;
            CWordArray ids;
            GetAllNewDeviceName(file, names, ids, -1);
            found += Compare(answered, names, ids);
            EXPECT_EQ(found, "") << what;
            ASSERT_TRUE(DeleteFile(file));
        }
}

TEST_F(ConcurrentChanges, ProgramsAddingToOneDeviceSlotFileKeepEveryAdd) {
    for (const int programs : {2, 4}) {
        CString file;
        GetDeviceFileName(file);
        const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [&](int program) {
            std::string report;
            for (int i = 0; i < kAdds; ++i) {
                tagDEVICEPARA device;
                memset(&device, 0, sizeof device);
                strcpy(device.szManufacturer, "maker");
                strcpy(device.szDeviceName, NameOf(program, i).c_str());
                const int slot = AddNewDevice(file, device);
                if (slot >= 0)
                    report += std::to_string(slot) + " " + NameOf(program, i) + "\n";
            }
            return report;
        });
        ASSERT_EQ(run.whyNot, "");
        std::string found;
        const std::map<int, std::string> answered = Answered(run.reports, found);
        EXPECT_EQ(answered.size(), size_t(programs * kAdds));
        CStringArray names;
        CWordArray ids;
        GetAllDeviceName(file, names, ids);
        found += Compare(answered, names, ids);
        EXPECT_EQ(found, "") << programs << " programs";
        // The round of four must not find the 40 devices of the first round, which would be listed
        // without an answer.
        ASSERT_TRUE(DeleteFile(file));
    }
}

// A symbol told apart by its number of rings.
void Rects(CRingArray& rings, int count) {
    for (int i = 0; i < count; ++i)
        rings.Add(CDRect(10.0 * i, 0, 10.0 * i + 5, 4), nullptr);
}

TEST_F(ConcurrentChanges, ProgramsAddingSymbolsToOneLibraryKeepEverySymbol) {
    constexpr int kSymbols = 8;
    for (const int programs : {2, 4}) {
        CString file = "lib.smb";
        // The library is made before the programs start, so they compete over adding and not over
        // creating it.
        ASSERT_EQ(CreateNewSymbolmanage(Folder(), file, "Title"), 1);
        const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [&](int program) {
            std::string report;
            for (int i = 1; i <= kSymbols; ++i) {
                CRingArray rings;
                // Ring counts identify the symbols: program 1 adds 9 to 16 rings and program 2
                // adds 17 to 24, so no two symbols match. i starts at 1 to give even program 0 a
                // ring.
                Rects(rings, program * kSymbols + i);
                if (AddNewSymbolManage(file, rings) == 1)
                    report += std::to_string(program * kSymbols + i) + "\n";
            }
            return report;
        });
        ASSERT_EQ(run.whyNot, "");
        std::vector<int> told, listed;
        for (const std::string& report : run.reports) {
            std::istringstream in(report);
            for (int rings; in >> rings;)
                told.push_back(rings);
        }
        EXPECT_EQ(told.size(), size_t(programs * kSymbols));
        tagSymbolManageHead head;
        ASSERT_EQ(GetSymbolManageHead(file, head), 1);
        for (int i = 0; i < head.nCount; ++i) {
            CRingArray rings;
            EXPECT_EQ(GetSymbol(file, i, rings), 1);
            listed.push_back(rings.GetRingNumbers());
        }
        // The order in which programs get their turn varies, so both lists are sorted; equality
        // then also catches a symbol stored twice.
        std::sort(told.begin(), told.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, told) << programs << " programs";
        ASSERT_TRUE(DeleteFile(file));
    }
}

// The graphic library's callers hold the list they read and write it back whole: a program whose list
// another program changed meanwhile is refused (and reads the list again), never undoing the other's add.
TEST_F(ConcurrentChanges, ProgramsAddingGraphicsToOneLibraryLoseNoneTheyWereToldOf) {
    constexpr int kTries = 10;
    for (const int programs : {2, 4}) {
        const CString file = Path("g.kvd");
        const qdtest::ProgramsRun run = qdtest::RunProgramsAtOnce(programs, [&](int program) {
            std::string report;
            CRingArray rings;
            Rects(rings, 1);
            for (int i = 0; i < kTries; ++i) {
                CTukuManageArray list;
                tagTUKUHEAD head{};
                // No library exists at the start, and the read must still answer 1 for the first
                // add to go on.
                if (ReadTukuManage(list, head, file) != 1)
                    return std::string("unreadable\n");
                tagTUKUMANAGE m;
                memset(&m, 0, sizeof m);
                // The width identifies the graphic: try 3 of program 1 is 103, and ten tries stay
                // below the step of 100.
                m.dWidth = 100 * program + i;
                m.dHeight = 1;
                m.nGroupPosition = -1;
                if (InsertNewTuku(list, m, head, file, rings) == 1)
                    report += std::to_string(100 * program + i) + "\n";
            }
            return report;
        });
        ASSERT_EQ(run.whyNot, "");
        std::vector<int> told, listed;
        for (const std::string& report : run.reports) {
            std::istringstream in(report);
            for (int width; in >> width;)
                told.push_back(width);
        }
        // A program is refused when another's add went in since its read, so its refusals cannot
        // outnumber the others' successes. Seven refusals among one program's ten tries need at
        // least seven adds elsewhere, and with its own three that makes ten.
        EXPECT_GE(told.size(), size_t(kTries)) << "at least one program's adds all go through";
        CTukuManageArray list;
        tagTUKUHEAD head{};
        ASSERT_EQ(ReadTukuManage(list, head, file), 1);
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            listed.push_back((int)list[i].dWidth);
        std::sort(told.begin(), told.end());
        std::sort(listed.begin(), listed.end());
        // Equality works both ways: a width told but not listed is a lost add, and one listed but
        // not told is a refused add that was written.
        EXPECT_EQ(listed, told) << programs << " programs";
        ASSERT_TRUE(DeleteFile(file));
    }
}

} // namespace

namespace {

// A dialog record the dialog-parameter file's folder refuses (the user may enter it but not read it, so its
// lock cannot be taken) is not stored, and the user is told, naming the file; with no file at all nothing
// is stored and nothing said.
TEST_F(ConcurrentChanges, ARecordTheFolderRefusesIsToldAndNothingIsStored) {
    CString file;
    GetDlgParaFileName(file);
    const std::string native = winport::NativePath(file);
    const std::string folder = native.substr(0, native.rfind('/'));
    const BYTE record[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(sharedui::WriteDlgParaRecord(40001, record, sizeof record));
    std::ifstream in(native, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(folder));
    // The file itself is writable to anyone, so the refusal can come from the folder's rights
    // alone.
    ASSERT_EQ(::chmod(native.c_str(), 0666), 0);
    // 0311 lets the owner write to and enter the folder and others enter it, but gives nobody the
    // right to read it.
    ASSERT_EQ(::chmod(folder.c_str(), 0311), 0);
    // Run without privileges because root passes over permission bits and the save would succeed.
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        std::string found;
        winport::user::ClearMessageBoxes();
        const BYTE changed[8] = {9, 9, 9, 9, 9, 9, 9, 9};
        if (sharedui::WriteDlgParaRecord(40001, changed, sizeof changed))
            found += "the refused save said it was made\n";
        const auto boxes = winport::user::MessageBoxes();
        // The message must name the file as GetDlgParaFileName gives it, not by its native path.
        if (boxes.size() != 1 || boxes[0].text.find(std::string(file)) == std::string::npos)
            found += std::to_string(boxes.size()) + " message boxes, none naming the file\n";
        return found;
    });
    ::chmod(folder.c_str(), 0755);
    // The folder's rights are restored before this, as a skip leaves the test at once and later
    // steps must reach the file.
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
    std::ifstream again(native, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), {}), before);

    ASSERT_TRUE(DeleteFile(file));
    // A directory under the file's name means no record file can be opened there; the save must
    // fail without a message, unlike the refusal above.
    ASSERT_TRUE(std::filesystem::create_directory(native)); // a folder in its place
    winport::user::ClearMessageBoxes();
    EXPECT_FALSE(sharedui::WriteDlgParaRecord(40001, record, sizeof record));
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

} // namespace
