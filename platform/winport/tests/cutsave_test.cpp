// A save that writes into the file itself and is cut off is put right only from what the saver itself
// recorded: marks and old copies that any writer of the file can plant give no rights and no bytes, bytes
// written into the file since the cut are never written over, a cut of another user's save is refused as
// it is with its place named, a cut made through a link to the folder is found by the folder's own name,
// a read-write open reads one whole version, and set-ID bits survive a kill at any step.
#include "inplacesave.h"
#include "savecopies.h"
#include "unprivileged.h"
#include "winport/ini.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/scripted_user.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kMark = "user.quendry.cutwrite";

// The save these tests cut: kNew written whole over the file through CSaveFile.
bool SaveNew(const CString& path) { return qdtest::SaveWholeThroughCopy(path, kNew); }

// The regular files below folder whose bytes hold needle.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& needle) {
    std::vector<std::string> found;
    std::error_code none;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, none);
         it != std::filesystem::recursive_directory_iterator(); it.increment(none))
        if (it->is_regular_file(none) && !it->is_symlink(none) &&
            ReadRaw(it->path().string()).find(needle) != std::string::npos)
            found.push_back(it->path().string());
    return found;
}

} // namespace

class CutSaveTest : public InPlaceSaveTest {
protected:
    static constexpr uid_t kOwner = qdtest::kUnprivilegedId;
    static constexpr uid_t kMember = qdtest::kMemberId;
    static constexpr gid_t kTeam = qdtest::kUnprivilegedId; // the owner's group, the member's second one

    // The test folder as a team folder of the owner's: group-writable, set-group-ID, no sticky bit; a
    // private folder for each user's own state below it.
    bool TeamFolder() {
        if (geteuid() != 0)
            return false;
        if (::chown(m_native.c_str(), kOwner, kTeam) != 0 || ::chmod(m_native.c_str(), 02775) != 0)
            return false;
        for (const auto& [name, uid] : {std::pair<const char*, uid_t>{"stateA", kOwner}, {"stateB", kMember},
                                        {"stateB2", kMember}, {"homeA", kOwner}})
            if (::mkdir(Native(name).c_str(), 0700) != 0 || ::chown(Native(name).c_str(), uid, uid) != 0)
                return false;
        return ::mkdir(Native("tmp").c_str(), 01777) == 0 && ::chmod(Native("tmp").c_str(), 01777) == 0;
    }
    // Each user's own surroundings in the child that runs as them.
    void AsOwner() {
        setenv("XDG_STATE_HOME", Native("stateA").c_str(), 1);
        setenv("TMPDIR", Native("tmp").c_str(), 1);
    }
    void AsMember(const char* state = "stateB") {
        setenv("XDG_STATE_HOME", Native(state).c_str(), 1);
        setenv("TMPDIR", Native("tmp").c_str(), 1);
    }
};

// Another member of the group plants what the earlier mend trusted: one of the owner's own group files
// renamed to the old bytes' name and filled with the member's bytes, the owner's private file moved there,
// or a folder of the member's where the owner's own temporary folder is looked for; and a mark on the
// owner's file that names the plant with any rights. The owner's open, settings read, read-write open and
// save all refuse the file, telling that a save was cut; its bytes and rights stay as they were, every
// plant stays where it is, and no private byte is found anywhere it was not.
TEST_F(CutSaveTest, APlantedMarkOrOldCopyGivesNoRightsNorBytes) {
    if (!TeamFolder())
        GTEST_SKIP() << "two users are needed: the test runs as the administrator only";
    const std::string secret = "the owner's private words";
    const std::string chosen = Settings("the member's choice", 10);
    const std::string victim = Native("victim.ini");
    Make("victim.ini", 0664, kOwner, kTeam);
    struct stat st {};
    ASSERT_EQ(::stat(victim.c_str(), &st), 0);
    const std::string beside = victim + "." + std::to_string(st.st_ino) + ".~old";
    const std::string planted = Native("tmp/quendry-aside-" + std::to_string(kOwner));
    const std::string inPlanted = planted + "/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino);

    struct Plant {
        const char* what;
        std::function<std::string()> make; // returns the path the mark names
    };
    const std::vector<Plant> plants = {
        {"the owner's group file renamed and filled by the member",
         [&] {
             Make("other.ini", 0664, kOwner, kTeam, chosen);
             ::rename(Native("other.ini").c_str(), beside.c_str());
             return beside;
         }},
        {"the owner's private file moved to the old bytes' name",
         [&] {
             Make("private.ini", 0600, kOwner, kOwner, secret);
             ::rename(Native("private.ini").c_str(), beside.c_str());
             return beside;
         }},
        {"a folder of the member's where the owner's temporary folder is looked for",
         [&] {
             std::filesystem::create_directories(planted);
             ::chown(planted.c_str(), kMember, kMember);
             ::chmod(planted.c_str(), 0755);
             Make(inPlanted.substr(m_native.size() + 1) + ".~old", 0644, kMember, kMember, chosen);
             Make(inPlanted.substr(m_native.size() + 1) + ".~rec", 0644, kMember, kMember, chosen);
             return inPlanted + ".~old";
         }},
    };
    std::string found;
    for (const Plant& plant : plants) {
        for (const char* rights : {"4755", "6777", "0666", "65534", "65533"}) {
            const std::string where = std::string(plant.what) + ", mark " + rights + ": ";
            Make("victim.ini", 0664, kOwner, kTeam);
            const std::string named = plant.make();
            const std::string plantBytes = ReadRaw(named);
            const mode_t plantMode = ModeOf(named);
            const std::string mark = std::string(rights) + " " + named;
            if (::setxattr(victim.c_str(), kMark, mark.data(), mark.size(), 0) != 0)
                GTEST_SKIP() << "this file system keeps no marks of a user's";
            const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
                // The planted folder stands where the owner's temporary folder is looked for.
                setenv("TMPDIR", Native("tmp").c_str(), 1);
                unsetenv("XDG_STATE_HOME");
                setenv("HOME", Native("homeA").c_str(), 1);
                std::string seen;
                winport::user::ClearMessageBoxes();
                if (Opened("T:\\victim.ini") != "<refused>")
                    seen += "the open read the file\n";
                char value[64] = "";
                GetPrivateProfileString("s", "k", "none", value, sizeof value, "T:\\victim.ini");
                if (std::string(value) != "none")
                    seen += "the settings read gave " + std::string(value) + "\n";
                CFile rw;
                if (rw.Open("T:\\victim.ini", CFile::modeReadWrite))
                    seen += "the read-write open opened the file\n";
                if (WritePrivateProfileString("s", "k", "mine", "T:\\victim.ini") || SaveNew("T:\\victim.ini"))
                    seen += "a save went on\n";
                if (AllBoxes().find("half-written") == std::string::npos)
                    seen += "the user was not told: " + AllBoxes() + "\n";
                return seen;
            });
            if (!run.ran)
                GTEST_SKIP() << run.whyNot;
            if (!run.failures.empty())
                found += where + run.failures;
            if (ReadRaw(victim) != kOld || ModeOf(victim) != 0664)
                found += where + "the file's bytes or rights changed (" + std::to_string(ModeOf(victim)) + ")\n";
            if (ReadRaw(named) != plantBytes || ModeOf(named) != plantMode)
                found += where + "the plant was moved or changed\n";
            const std::vector<std::string> holding = FilesHolding(m_native, secret);
            if (plantBytes == secret && (holding.size() != 1 || holding[0] != named))
                found += where + "the private bytes are somewhere new\n";
            std::filesystem::remove_all(planted);
            ::unlink(beside.c_str());
            ::removexattr(victim.c_str(), kMark);
        }
    }
    EXPECT_EQ(found, "");
}

// The owner's own save of a file with a second name is killed in the middle of its write; then another
// program writes into the file (a copy over it, truncated and written, its rights changed) or nothing does.
// With nothing changed the owner's open gives the old version back; a changed file is left exactly as it
// is, the open refused and the user told where the earlier version is kept, which stays there whole.
TEST_F(CutSaveTest, AFileChangedAfterACutIsLeftAsItIsAndTold) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    OwnFolder("state");
    const std::string backup = Settings("from the backup", 2400);
    struct Change {
        const char* what;
        std::function<void(const std::string& file)> make;
        std::string bytes; // the file's afterwards ("": the cut bytes, whatever they are)
        mode_t mode;
    };
    const std::vector<Change> changes = {
        {"nothing", [](const std::string&) {}, kOld, 0664},
        {"a copy over it", [&](const std::string& f) { Overwrite(f, backup); }, backup, 0664},
        {"truncated and written",
         [](const std::string& f) {
             ::truncate(f.c_str(), 0);
             std::ofstream(f, std::ios::binary | std::ios::app) << "[s]\r\nk=typed\r\n";
         },
         "[s]\r\nk=typed\r\n", 0664},
        {"the same length written", [](const std::string& f) { Overwrite(f, std::string(kOld.size(), 'e')); },
         std::string(kOld.size(), 'e'), 0664},
        {"its rights changed", [](const std::string& f) { ::chmod(f.c_str(), 0600); }, "", 0600},
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        Make("c" + std::to_string(i) + ".ini", 0664, me, group);
        ASSERT_EQ(::link(Native("c" + std::to_string(i) + ".ini").c_str(), Native("c" + std::to_string(i) + ".2").c_str()), 0);
    }
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        std::string found;
        for (size_t i = 0; i < changes.size(); ++i) {
            const Change& change = changes[i];
            const std::string file = Native("c" + std::to_string(i) + ".ini");
            const CString windows = winport::WindowsPath(file);
            const std::string where = std::string(change.what) + ": ";
            if (!KilledAtNamedStep("write", 2, [&] { SaveNew(windows); })) {
                found += where + "the save was not cut\n";
                continue;
            }
            const std::vector<std::string> kept = AsideCopies(file, Native("state"));
            const std::string cut = ReadRaw(file);
            change.make(file);
            const std::string expected = change.bytes.empty() ? cut : change.bytes;
            winport::user::ClearMessageBoxes();
            const std::string opened = Opened(windows);
            if (std::string(change.what) == "nothing") {
                if (opened != kOld || !AsideCopies(file, Native("state")).empty() || ModeOf(file) != 0664)
                    found += where + "the old version did not come back\n";
                continue;
            }
            if (opened != "<refused>")
                found += where + "the open read the file\n";
            if (ReadRaw(file) != expected || ModeOf(file) != change.mode)
                found += where + "the file was not left as it was\n";
            if (kept.size() != 1 || ReadRaw(kept[0]) != kOld ||
                AllBoxes().find(winport::WindowsPath(kept[0]).GetString()) == std::string::npos ||
                AllBoxes().find("changed after a save") == std::string::npos)
                found += where + "the user was not told where the earlier version is: " + AllBoxes() + "\n";
            if (SaveNew(windows) || ReadRaw(file) != expected)
                found += where + "a save went on over the change\n";
        }
        return found;
    });
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}

// A member's save of the owner's group file (written in place, the file being the owner's) is killed in the
// middle of its write. The owner's open and save are refused with the place of the earlier version named,
// and leave the file as it is; so is the member's own open where its state folder is another. The member's
// open with its own state puts the old version back, which the owner then reads. The same where the file
// has a second name, whose old bytes wait in the member's own folder.
TEST_F(CutSaveTest, TheOwnerOfAFileIsRefusedAMembersCutWithItsPlaceNamed) {
    if (!TeamFolder())
        GTEST_SKIP() << "two users are needed: the test runs as the administrator only";
    std::string found;
    for (const bool second : {false, true}) {
        const std::string name = second ? "linked.ini" : "plain.ini";
        const std::string file = Native(name);
        const CString windows = winport::WindowsPath(file);
        const std::string where = name + ": ";
        Make(name, 0664, kOwner, kTeam);
        if (second) {
            ASSERT_EQ(::link(file.c_str(), Native(name + ".2").c_str()), 0);
        }
        qdtest::UnprivilegedRun run = qdtest::RunAsMember([&] {
            AsMember();
            return KilledAtNamedStep("write", 2, [&] { SaveNew(windows); }) ? "" : "the member's save was not cut\n";
        });
        if (!run.ran)
            GTEST_SKIP() << run.whyNot;
        found += run.failures;
        const std::string cut = ReadRaw(file);
        const std::vector<std::string> kept = AsideCopies(file, Native("stateB"));
        if (kept.size() != 1 || ReadRaw(kept[0]) != kOld) {
            found += where + "the member's old bytes are not kept\n";
            continue;
        }
        run = qdtest::RunUnprivileged([&] {
            AsOwner();
            std::string seen;
            winport::user::ClearMessageBoxes();
            if (Opened(windows) != "<refused>")
                seen += "the owner's open read the file\n";
            if (AllBoxes().find(winport::WindowsPath(kept[0]).GetString()) == std::string::npos)
                seen += "the owner was not told where the earlier version is: " + AllBoxes() + "\n";
            if (SaveNew(windows))
                seen += "the owner's save went on\n";
            return seen;
        });
        found += run.failures;
        if (ReadRaw(file) != cut || ModeOf(file) != 0664)
            found += where + "the owner's open or save changed the file\n";
        run = qdtest::RunAsMember([&] {
            AsMember("stateB2");
            return Opened(windows) == "<refused>" ? "" : "the member's open under another state folder read it\n";
        });
        found += run.failures;
        run = qdtest::RunAsMember([&] {
            AsMember();
            return Opened(windows) == kOld ? "" : "the member's own open did not give the old version back\n";
        });
        found += run.failures;
        run = qdtest::RunUnprivileged([&] {
            AsOwner();
            return Opened(windows) == kOld ? "" : "the owner did not read the old version after it\n";
        });
        found += run.failures;
        if (!AsideCopies(file, Native("stateB")).empty() || ModeOf(file) != 0664)
            found += where + "something was left after the mend\n";
    }
    EXPECT_EQ(found, "");
}

// A save through a link to the folder is killed in the middle of its write, its old bytes kept in the
// user's own folder (the file has a second name) or beside the file (the administrator's group file); an
// open by the folder's own name gives the old version back, and the other way round. A read-write open (a
// record file's, a symbol library's) reads the old version too.
TEST_F(CutSaveTest, ACutIsPutRightByEveryNameOfTheFileAndByReadWriteOpens) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    OwnFolder("state");
    OwnFolder("real", 0775);
    if (geteuid() == 0) {
        ASSERT_EQ(::chown(Native("real").c_str(), 0, group), 0);
    }
    ASSERT_EQ(::chmod(Native("real").c_str(), 0775), 0); // whatever the mask: the group writes there
    ASSERT_EQ(::symlink("real", Native("via").c_str()), 0);
    struct Road {
        const char* saved;
        const char* opened;
        bool readWrite;
    };
    const Road roads[] = {{"T:\\via\\f.ini", "T:\\real\\f.ini", false},
                          {"T:\\real\\f.ini", "T:\\via\\f.ini", false},
                          {"T:\\via\\f.ini", "T:\\real\\f.ini", true},
                          {"T:\\real\\f.ini", "T:\\real\\f.ini", true}};
    std::string found;
    for (const bool beside : {false, true}) {
        if (beside && geteuid() != 0)
            break; // only another owner's file is written in place with one name
        for (const Road& road : roads) {
            const std::string where = std::string(beside ? "beside, " : "own folder, ") + road.saved + " opened as " +
                                      road.opened + (road.readWrite ? " to read and write: " : ": ");
            const std::string file = Native("real/f.ini");
            ::unlink(file.c_str());
            ::unlink(Native("real/f.2").c_str());
            Make("real/f.ini", 0664, beside ? 0 : me, group);
            if (!beside) {
                ASSERT_EQ(::link(file.c_str(), Native("real/f.2").c_str()), 0);
            }
            const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
                setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
                if (!KilledAtNamedStep("write", 2, [&] { SaveNew(road.saved); }))
                    return std::string("the save was not cut\n");
                std::string opened;
                if (road.readWrite) {
                    CFile f;
                    if (f.Open(road.opened, CFile::modeReadWrite)) {
                        opened.resize((size_t)f.GetLength());
                        opened.resize(f.Read(opened.data(), (UINT)opened.size()));
                    }
                } else {
                    opened = Opened(road.opened);
                }
                return std::string(opened != kOld ? "the open did not read the old version\n" : "");
            });
            if (!run.ran)
                GTEST_SKIP() << run.whyNot;
            if (!run.failures.empty())
                found += where + run.failures;
            if (!AsideCopies(file, Native("state")).empty() || ::getxattr(file.c_str(), kMark, nullptr, 0) >= 0)
                found += where + "the cut was not put right\n";
        }
    }
    std::error_code none;
    if (std::distance(std::filesystem::directory_iterator(Native("state/quendry/aside"), none), {}) > 0)
        found += "something was left in the user's own folder\n";
    EXPECT_EQ(found, "");
}

// Files of 02775 and 04755 with a second name, saved by their owner, killed at every step of the save: the
// owner's open then reads a whole version and the file has its rights, set-ID bits included.
TEST_F(CutSaveTest, SetIdBitsStayWhereverASaveIsKilled) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    InMemory();
    ASSERT_TRUE(qdtest::GiveFolderToUnprivileged(m_native));
    OwnFolder("state");
    for (const mode_t mode : {02775, 04755}) {
        const std::string name = "f" + std::to_string(mode) + ".ini";
        Make(name, mode, me, group);
        ASSERT_EQ(::link(Native(name).c_str(), Native(name + ".2").c_str()), 0);
    }
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        std::string found;
        for (const mode_t mode : {02775, 04755}) {
            const std::string file = Native("f" + std::to_string(mode) + ".ini");
            const CString windows = winport::WindowsPath(file);
            ::chmod(file.c_str(), mode);
            if (ModeOf(file) != mode)
                continue; // this system would not let the owner set them
            bool ranToItsEnd = false;
            for (int step = 1; !ranToItsEnd && step < 60; ++step) {
                const std::string where = std::to_string(mode) + ", killed at step " + std::to_string(step) + ": ";
                ranToItsEnd = !KilledAtStep(step, [&] { SaveNew(windows); });
                const std::string opened = Opened(windows);
                if (opened != kOld && opened != kNew)
                    found += where + "the open did not read a whole version\n";
                if (ModeOf(file) != mode)
                    found += where + "rights " + std::to_string(ModeOf(file)) + "\n";
                Overwrite(file, kOld);
                ::chmod(file.c_str(), mode);
            }
            if (!ranToItsEnd)
                found += std::to_string(mode) + ": the save never ran to its end\n";
        }
        return found;
    });
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}
