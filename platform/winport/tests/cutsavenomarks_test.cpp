// Saves that write into the file itself on a file system that keeps no user attributes (ramfs here; older
// network shares are the same), the users' own state folders on the disk: the saver's own save killed at any
// step is put right by its next open, never refused for good; a file changed after the saver's cut is refused
// with a way out that works there; a member's cut of the owner's drawing or settings is never read as the
// file, the owner told where the earlier version waits; and a refusal names only a place it looked at.
#include "inplacesave.h"
#include "savecopies.h"
#include "unprivileged.h"
#include "winport/ini.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "winport/scripted_user.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kCutMarkName = "user.quendry.cutwrite";

// The text between the first quote after `after` and the next one in the messages; "" when none.
std::string QuotedAfter(const std::string& text, const std::string& after) {
    const size_t at = text.find(after);
    if (at == std::string::npos)
        return std::string();
    const size_t open = text.find('\'', at + after.size());
    const size_t close = open == std::string::npos ? open : text.find('\'', open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

// The records of writes in place that wait in the user's own folder below state.
int RecordsIn(const std::string& state) {
    int count = 0;
    std::error_code none;
    for (auto it = std::filesystem::directory_iterator(state + "/quendry/aside", none);
         it != std::filesystem::directory_iterator(); it.increment(none))
        count += it->path().extension() == ".~rec";
    return count;
}

// Settings of many keys, each line its own, spanning two blocks of a save: "key<i>=<value>-<i>".
std::string ManyKeys(const std::string& value, size_t keys) {
    std::string text = "[s]\r\n";
    for (size_t i = 0; i < keys; ++i)
        text += "key" + std::to_string(i) + "=" + value + "-" + std::to_string(i) + std::string(60, '.') + "\r\n";
    return text + "[end]\r\nz=1\r\n";
}

} // namespace

class NoMarksSaveTest : public InPlaceSaveTest {
protected:
    static constexpr uid_t kOwner = qdtest::kUnprivilegedId;
    static constexpr uid_t kMember = qdtest::kMemberId;
    static constexpr gid_t kTeam = qdtest::kUnprivilegedId; // the owner's group, the member's second one

    void TearDown() override {
        if (!m_mounted.empty())
            ::umount2(m_mounted.c_str(), MNT_DETACH);
        InPlaceSaveTest::TearDown();
    }
    // Native("ram"): a file system in memory that keeps no user attributes, of owner and group with rights
    // mode; the test folder around it is opened to every user, whose own folders stay on the disk. False where
    // it cannot be had (only the administrator mounts one).
    bool NoMarksFolder(mode_t mode, uid_t owner, gid_t group) {
        const std::string at = Native("ram");
        if (geteuid() != 0 || ::chmod(m_native.c_str(), 0755) != 0 || ::mkdir(at.c_str(), 0755) != 0 ||
            ::mount("ramfs", at.c_str(), "ramfs", MS_NODEV, "mode=0755") != 0)
            return false;
        m_mounted = at;
        const std::string probe = at + "/probe";
        if (!Overwrite(probe, "x") || ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) == 0)
            return false; // a file system that keeps them after all
        ::unlink(probe.c_str());
        return ::chown(at.c_str(), owner, group) == 0 && ::chmod(at.c_str(), mode) == 0;
    }
    // The owner's and the member's own state folders and a shared temporary folder, on the disk.
    void UsersFolders() {
        for (const auto& [name, uid] : {std::pair<const char*, uid_t>{"stateA", kOwner}, {"stateB", kMember}}) {
            ASSERT_EQ(::mkdir(Native(name).c_str(), 0700), 0);
            ASSERT_EQ(::chown(Native(name).c_str(), uid, uid), 0);
        }
        ASSERT_EQ(::mkdir(Native("tmp").c_str(), 01777), 0);
        ASSERT_EQ(::chmod(Native("tmp").c_str(), 01777), 0);
    }
    void AsOwner() {
        setenv("XDG_STATE_HOME", Native("stateA").c_str(), 1);
        setenv("TMPDIR", Native("tmp").c_str(), 1);
    }
    void AsMember() {
        setenv("XDG_STATE_HOME", Native("stateB").c_str(), 1);
        setenv("TMPDIR", Native("tmp").c_str(), 1);
    }
    std::string m_mounted;
};

// The saver's own save of a settings file and of a drawing, each with a second name (so written into the file
// itself), and of another user's group file, killed at every step: its next open reads a whole version (its
// settings read too), leaves no record and no sign behind, and its next save succeeds. Before, a save killed
// after its record was named and before the old bytes were, left the file refused for good, every save false.
TEST_F(NoMarksSaveTest, TheSaversOwnCutIsPutRightWhereverItIsKilled) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    if (!NoMarksFolder(0775, me, group))
        GTEST_SKIP() << "a file system without user attributes is needed: the test mounts one as the administrator";
    OwnFolder("state");
    OwnFolder("tmp");
    const std::string settingsNew = Settings(std::string(20000, 'n'), 2500);
    struct Road {
        const char* what;
        std::string file;
        bool settings;
    };
    const std::vector<Road> roads = {{"settings with a second name", "ram/s.ini", true},
                                     {"a drawing with a second name", "ram/d.dwg", false},
                                     {"another user's settings the group may write", "ram/t.ini", true}};
    Make("ram/s.ini", 0644, me, group);
    ASSERT_EQ(::link(Native("ram/s.ini").c_str(), Native("ram/s.2").c_str()), 0);
    Make("ram/d.dwg", 0644, me, group);
    ASSERT_EQ(::link(Native("ram/d.dwg").c_str(), Native("ram/d.2").c_str()), 0);
    Make("ram/t.ini", 0664, kMember, group);
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        setenv("TMPDIR", Native("tmp").c_str(), 1);
        std::string found;
        for (const Road& road : roads) {
            const std::string file = Native(road.file);
            const CString windows = winport::WindowsPath(file);
            const std::string fresh = road.settings ? settingsNew : kNew;
            const auto save = [&] {
                return road.settings
                           ? WritePrivateProfileString("s", "k", std::string(20000, 'n').c_str(), windows) != FALSE
                           : qdtest::SaveWholeThroughCopy(windows, kNew);
            };
            bool ranToItsEnd = false;
            for (int step = 1; !ranToItsEnd && step < 80; ++step) {
                const std::string where = std::string(road.what) + ", killed at step " + std::to_string(step) + ": ";
                ranToItsEnd = !KilledAtStep(step, [&] { save(); });
                winport::user::ClearMessageBoxes();
                const std::string opened = Opened(windows);
                if (opened != kOld && opened != fresh)
                    found += where + "the open did not read a whole version: " + AllBoxes() + "\n";
                char z[8] = "";
                if (road.settings && (GetPrivateProfileString("end", "z", "", z, sizeof z, windows) != 1 || z[0] != '1'))
                    found += where + "the settings were not read\n";
                if (ReadRaw(file) != opened || RecordsIn(Native("state")) != 0 || !AsideCopies(file, Native("state")).empty())
                    found += where + "the cut was not put right in the file\n";
                if (!save() || ReadRaw(file) != fresh)
                    found += where + "the next save did not succeed: " + AllBoxes() + "\n";
                Overwrite(file, kOld);
            }
            if (!ranToItsEnd)
                found += std::string(road.what) + ": the save never ran to its end\n";
            if (qdtest::SaveCopiesBeside(file) != 0)
                found += std::string(road.what) + ": copies left beside the file\n";
        }
        // Killed between making the room for the sign and writing it (the room is as the sign's bytes are
        // zeroed here): the old bytes and the room; the saver's open cuts the room off.
        const std::string file = Native("ram/s.ini");
        if (!KilledAtNamedStep("sign synced", 1, [&] { qdtest::SaveWholeThroughCopy(winport::WindowsPath(file), kNew); }))
            return found + "the save was not cut at its sign\n";
        const std::string signedFile = ReadRaw(file);
        if (signedFile.size() <= kNew.size() || signedFile.compare(0, kOld.size(), kOld) != 0)
            return found + "the sign did not follow the old bytes\n";
        Overwrite(file, kOld + std::string(signedFile.size() - kOld.size(), '\0'));
        if (Opened(winport::WindowsPath(file)) != kOld || ReadRaw(file) != kOld || RecordsIn(Native("state")) != 0)
            found += "the room made for the sign was not cut off\n";
        return found;
    });
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}

// After the saver's own cut there, a backup is copied over the file, or bytes of the same length are written
// into it (its sign stays): the open is refused and tells the way out that works where no mark can be: the
// record in the saver's own folder to remove (and the sign to cut off, where there is one), never a mark to
// take off. Followed as told, the file is read as it is and saved again.
TEST_F(NoMarksSaveTest, AFileChangedAfterTheSaversCutIsRefusedWithAWayOutThatWorks) {
    const uid_t me = qdtest::UnprivilegedUser();
    const gid_t group = qdtest::UnprivilegedGroup();
    if (!NoMarksFolder(0775, me, group))
        GTEST_SKIP() << "a file system without user attributes is needed: the test mounts one as the administrator";
    OwnFolder("state");
    const std::string backup = Settings("from the backup", 2400);
    for (const char* name : {"copied.ini", "written.ini"}) {
        Make(std::string("ram/") + name, 0644, me, group);
        ASSERT_EQ(::link(Native(std::string("ram/") + name).c_str(), Native(std::string("ram/") + name + ".2").c_str()), 0);
    }
    const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
        setenv("XDG_STATE_HOME", Native("state").c_str(), 1);
        std::string found;
        for (const bool signKept : {false, true}) {
            const std::string file = Native(signKept ? "ram/written.ini" : "ram/copied.ini");
            const CString windows = winport::WindowsPath(file);
            const std::string where = signKept ? "written into: " : "copied over: ";
            if (!KilledAtNamedStep("write", 2, [&] { qdtest::SaveWholeThroughCopy(windows, kNew); })) {
                found += where + "the save was not cut\n";
                continue;
            }
            std::string expected;
            if (signKept) { // the first bytes changed in place, the rest (and the sign) as the cut left them
                const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                ::pwrite(fd, "[s]\r\nk=typed\r\n", 14, 0);
                ::close(fd);
                expected = ReadRaw(file);
            } else {
                Overwrite(file, backup);
                expected = backup;
            }
            winport::user::ClearMessageBoxes();
            if (Opened(windows) != "<refused>" || ReadRaw(file) != expected)
                found += where + "the changed file was read or changed\n";
            const std::string told = AllBoxes();
            const std::string record = QuotedAfter(told, "remove the record of that save, ");
            if (told.find("changed after a save") == std::string::npos || told.find("setfattr") != std::string::npos ||
                record.rfind(Native("state") + "/quendry/aside/", 0) != 0 || ::access(record.c_str(), F_OK) != 0)
                found += where + "the way out told is not one that works here: " + told + "\n";
            ::unlink(record.c_str());
            const size_t cut = told.find("truncate -s ");
            if (signKept != (cut != std::string::npos))
                found += where + "the sign was " + (signKept ? "not " : "") + "told: " + told + "\n";
            if (cut != std::string::npos) {
                const off_t length = (off_t)std::stoll(told.substr(cut + 12));
                if (QuotedAfter(told, "truncate -s ") != file || ::truncate(file.c_str(), length) != 0)
                    found += where + "the sign could not be cut off as told\n";
                expected.resize((size_t)length);
            }
            if (Opened(windows) != expected)
                found += where + "the file was not read as it is once the way out was followed: " + AllBoxes() + "\n";
            if (!qdtest::SaveWholeThroughCopy(windows, kNew) || ReadRaw(file) != kNew)
                found += where + "the file could not be saved again\n";
        }
        return found;
    });
    if (!run.ran)
        GTEST_SKIP() << run.whyNot;
    EXPECT_EQ(run.failures, "");
}

// A team folder (02770) there: a member saves the owner's drawing and the owner's settings of 1000 keys (each
// written into the file itself, the file being the owner's) and is killed at every step of it. The owner's
// open, settings reads and document open then read one whole version, or are refused with the place of the
// earlier version named, where it lies whole; the owner's settings write is refused and changes nothing. The
// member's own open puts the old version back, which the owner then reads whole. Before, the owner read 685
// keys as before, one garbled and 313 missing, without a word, and the next settings write kept the loss.
TEST_F(NoMarksSaveTest, AMembersCutIsReadWholeOrRefusedToTheOwnerWithItsPlaceNamed) {
    if (!NoMarksFolder(02770, kOwner, kTeam))
        GTEST_SKIP() << "two users and a file system without user attributes are needed: the administrator only";
    UsersFolders();
    const std::string keysOld = ManyKeys("old", 1000);
    const std::string keysNew = ManyKeys("old", 1000) + "[member]\r\nadded=" + std::string(9000, 'm') + "\r\n";
    struct Road {
        const char* what;
        const char* name;
        std::string old, fresh;
        std::function<bool(const CString&)> save;
    };
    const std::vector<Road> roads = {
        {"the owner's drawing", "drawing.dwg", kOld, kNew,
         [](const CString& path) { return qdtest::SaveWholeThroughCopy(path, kNew); }},
        {"the owner's settings", "team.ini", keysOld, keysNew,
         [](const CString& path) {
             return WritePrivateProfileString("member", "added", std::string(9000, 'm').c_str(), path) != FALSE;
         }},
    };
    std::string found;
    for (const Road& road : roads) {
        const std::string file = Native(std::string("ram/") + road.name);
        const CString windows = winport::WindowsPath(file);
        bool ranToItsEnd = false;
        int refused = 0;
        for (int step = 1; !ranToItsEnd && step < 60; ++step) {
            const std::string where = std::string(road.what) + ", killed at step " + std::to_string(step) + ": ";
            Make(std::string("ram/") + road.name, 0660, kOwner, kTeam, road.old);
            qdtest::UnprivilegedRun run = qdtest::RunAsMember([&] {
                AsMember();
                ranToItsEnd = !KilledAtStep(step, [&] { road.save(windows); });
                return std::string(ranToItsEnd ? "end" : "");
            });
            if (!run.ran)
                GTEST_SKIP() << run.whyNot;
            ranToItsEnd = run.failures == "end";
            const std::string cut = ReadRaw(file);
            run = qdtest::RunUnprivileged([&] {
                AsOwner();
                std::string seen;
                winport::user::ClearMessageBoxes();
                const std::string opened = Opened(windows);
                char value[64] = "";
                GetPrivateProfileString("s", "key999", "none", value, sizeof value, windows);
                CFile document;
                const bool documentOpened = document.Open(windows, CFile::modeRead | CFile::shareDenyWrite);
                if (documentOpened)
                    document.Close();
                if (opened == road.old || opened == road.fresh) {
                    if (!documentOpened || (road.old == keysOld && std::string(value).rfind("old-999", 0) != 0))
                        seen += "a whole file was not read by every reader\n";
                    return seen;
                }
                seen += "refused\n";
                if (opened != "<refused>" || documentOpened || std::string(value) != "none")
                    seen += "a cut file was read (" + std::to_string(opened.size()) + " bytes)\n";
                // Told once, with the place of the earlier version, which holds it whole.
                const std::string told = AllBoxes();
                const size_t at = told.find("is kept as ");
                const std::string place = at == std::string::npos ? "" : told.substr(at + 11, told.find(".~old", at) + 5 - at - 11);
                const std::string kept = file + "." + std::to_string([&] {
                                             struct stat st {};
                                             ::stat(file.c_str(), &st);
                                             return (unsigned long long)st.st_ino;
                                         }()) + ".~old";
                if (place != winport::WindowsPath(kept).GetString() || ReadRaw(kept) != road.old)
                    seen += "the owner was not told where the earlier version waits whole: " + told + "\n";
                if (WritePrivateProfileString("s", "key1", "owner", windows) || qdtest::SaveWholeThroughCopy(windows, kNew))
                    seen += "the owner's save went on over the cut\n";
                return seen;
            });
            if (run.failures.rfind("refused\n", 0) == 0) {
                ++refused;
                run.failures.erase(0, 8);
            }
            found += run.failures.empty() ? "" : where + run.failures;
            if (ReadRaw(file) != cut)
                found += where + "the owner's reads or saves changed the file\n";
            // The member's own open puts the old version back; then the owner reads it whole.
            run = qdtest::RunAsMember([&] {
                AsMember();
                const std::string opened = Opened(windows);
                return opened == road.old || opened == road.fresh ? "" : "the member's open did not read a whole version\n";
            });
            found += run.failures.empty() ? "" : where + run.failures;
            run = qdtest::RunUnprivileged([&] {
                AsOwner();
                const std::string opened = Opened(windows);
                return opened == road.old || opened == road.fresh ? "" : "the owner did not read a whole version after\n";
            });
            found += run.failures.empty() ? "" : where + run.failures;
            if (ModeOf(file) != 0660 || RecordsIn(Native("stateB")) != 0)
                found += where + "the rights changed or the member's record stayed\n";
        }
        if (!ranToItsEnd)
            found += std::string(road.what) + ": the member's save never ran to its end\n";
        if (refused < 3) // killed at each write of its blocks, at least
            found += std::string(road.what) + ": the owner was refused only " + std::to_string(refused) + " times\n";
    }
    EXPECT_EQ(found, "");
}

// A mark names the earlier version's place, and anyone who may write the file can set one: the owner is told a
// place only where it looked at it and found a copy such as a save of this file keeps (a plain file of the
// saver the mark names, named for this file, beside it or in a folder only that saver may enter); a place it
// cannot look into is told as one that could not be checked; any other place is not named at all.
TEST_F(NoMarksSaveTest, ARefusalNamesOnlyAPlaceItLookedAt) {
    if (geteuid() != 0)
        GTEST_SKIP() << "two users are needed: the test runs as the administrator only";
    ASSERT_EQ(::chmod(m_native.c_str(), 0755), 0);
    UsersFolders();
    ASSERT_EQ(::mkdir(Native("team").c_str(), 02775), 0);
    ASSERT_EQ(::chown(Native("team").c_str(), kOwner, kTeam), 0);
    ASSERT_EQ(::chmod(Native("team").c_str(), 02775), 0);
    Make("team/f.ini", 0664, kOwner, kTeam);
    Make("stateA/private.txt", 0600, kOwner, kOwner, "the owner's own words");
    struct stat st {};
    ASSERT_EQ(::stat(Native("team/f.ini").c_str(), &st), 0);
    const std::string beside = Native("team/f.ini." + std::to_string(st.st_ino) + ".~old");
    const std::string own = Native("stateB/quendry/aside/" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + ".~old");
    enum Told { Named, NotChecked, NotNamed };
    struct Case {
        const char* what;
        std::string place;
        std::function<void()> make;
        Told told;
    };
    const std::vector<Case> cases = {
        {"a copy the member kept beside", beside, [&] { Make(beside.substr(m_native.size() + 1), 0664, kMember, kTeam); }, Named},
        {"a copy in the member's own folder", own,
         [&] {
             std::filesystem::create_directories(Native("stateB/quendry/aside"));
             for (const char* folder : {"stateB/quendry", "stateB/quendry/aside"}) {
                 ::chown(Native(folder).c_str(), kMember, kMember);
                 ::chmod(Native(folder).c_str(), 0700);
             }
             Make(own.substr(m_native.size() + 1), 0664, kMember, kTeam);
         },
         NotChecked},
        {"the owner's private file", Native("stateA/private.txt"), [] {}, NotNamed},
        {"a copy's name beside, of another user than the mark's", beside,
         [&] { Make(beside.substr(m_native.size() + 1), 0664, kOwner, kTeam); }, NotNamed},
        {"a link of a copy's name to the owner's private file", beside,
         [&] { ::symlink(Native("stateA/private.txt").c_str(), beside.c_str()); }, NotNamed},
        {"no file", Native("team/none.1.~old"), [] {}, NotNamed},
        {"a folder the owner may not enter, under another name", Native("stateB/secret.txt"), [] {}, NotNamed},
    };
    std::string found;
    for (const Case& c : cases) {
        c.make();
        const std::string mark = std::to_string(kMember) + " " + c.place;
        if (::setxattr(Native("team/f.ini").c_str(), kCutMarkName, mark.data(), mark.size(), 0) != 0)
            GTEST_SKIP() << "this file system keeps no marks of a user's";
        const qdtest::UnprivilegedRun run = qdtest::RunUnprivileged([&] {
            AsOwner();
            winport::user::ClearMessageBoxes();
            if (Opened("T:\\team\\f.ini") != "<refused>")
                return std::string("the file was read\n");
            const std::string told = AllBoxes();
            const std::string place = winport::WindowsPath(c.place).GetString();
            const bool named = told.find(place) != std::string::npos || told.find(c.place) != std::string::npos;
            const bool saidChecked = told.find("is kept as " + place) != std::string::npos;
            const bool saidNot = told.find(place + ", which could not be checked here") != std::string::npos;
            if (c.told == Named ? !saidChecked : c.told == NotChecked ? !saidNot : named)
                return "told: " + told + "\n";
            return std::string();
        });
        if (!run.ran)
            GTEST_SKIP() << run.whyNot;
        found += run.failures.empty() ? "" : std::string(c.what) + ": " + run.failures;
        ::unlink(beside.c_str());
        std::filesystem::remove_all(Native("stateB/quendry"));
        ::removexattr(Native("team/f.ini").c_str(), kCutMarkName);
    }
    EXPECT_EQ(found, "");
}
