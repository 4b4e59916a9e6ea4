// The path template list over real path blocks in a real template file: storing, listing, picking back,
// overwriting in place, deleting, one file per kind, long names, a block too big for its record and a
// kind without a template file.
#include "savecopies.h"
#include "dlgpathtmpllist.h"
#include "killedsave.h"
#include "lasercutpath.h"
#include "lasersweeppath.h"
#include "machinecutpath.h"
#include "pagetestkit.h"
#include "recfile.h"
#include "savereport.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace winport::user;

// A kind whose defaults file name and design block the test chooses.
class BlockPath : public CBasePath {
public:
    // The template file's name derives from this one: "blockinitpath.cfg" leads to
    // "blockinitpath.tpl".
    CString GetInitParaFileName() override { return m_init; }
    int SaveDesignToFile(CFile& file, int) override {
        // The bytes go out raw, with no length in front, so a reader has to know the size
        // beforehand.
        file.Write(m_block.data(), (UINT)m_block.size());
        return 1;
    }
    // A block cut short throws, as the path kinds' readers do, and leaves the path as it was.
    int ReadDesignToFile(CFile& file, int) override {
        // The current size of m_block decides how much is read, so a test must size the receiving
        // path's block before loading into it.
        std::vector<BYTE> read(m_block.size());
        if (file.Read(read.data(), (UINT)read.size()) != read.size())
            AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
        // The block is replaced only after a full read; with the throw above, this is what leaves
        // the path unchanged on a short record.
        m_block = read;
        return 1;
    }
    CString m_init = "blockinitpath.cfg";
    // Sixteen bytes of 7 by default. Tests that need to tell two blocks apart fill theirs with
    // another value.
    std::vector<BYTE> m_block = std::vector<BYTE>(16, 7);
};

class PathTmplListTest : public PageFolderTest {
protected:
    using Bytes = std::vector<BYTE>;
    // Runs the list over the path with the name; the driver acts and ends it.
    static INT_PTR Run(CBasePath& path, const char* name, std::function<void(CDlgPathTmplList&)> driver) {
        // The dialog works on the caller's path through a pointer, so picking a template changes
        // that very object. The path must live until DoModal returns.
        CDlgPathTmplList dlg;
        dlg.m_pTmplPath = &path;
        dlg.m_strTmplName = name;
        // Registered before DoModal, which blocks until the driver has closed the dialog. Every
        // driver therefore has to end with a click that really closes it.
        OnNextModal<CDlgPathTmplList>(driver);
        const INT_PTR result = dlg.DoModal();
        // The dialog is destroyed on return, so its final name is kept in s_name for the checks
        // that follow. Each later run overwrites it.
        s_name = dlg.m_strTmplName;
        return result;
    }
    static std::vector<std::string> Names(CDlgPathTmplList& d) {
        std::vector<std::string> names;
        for (int i = 0; i < d.m_listTmpl.GetCount(); ++i) {
            CString text;
            d.m_listTmpl.GetText(i, text);
            names.push_back((LPCSTR)text);
        }
        return names;
    }
    static std::string TemplateFile(const char* bare) {
        CString path = bare;
        // Extends the bare name in place to the full path of the user's record file; NativePath
        // then makes it usable with std::filesystem and the streams.
        GetUserRecFileName(path);
        return winport::NativePath(path);
    }
    static Bytes CutBlock(CLaserCutPath& path) {
        // Zeroed first, so that bytes GetParaBlock might not set cannot make two equal blocks
        // compare as different.
        tagLASERCUTPARA b{};
        path.GetParaBlock(b);
        return Bytes((BYTE*)&b, (BYTE*)&b + sizeof b);
    }
    static inline CString s_name;
};

TEST_F(PathTmplListTest, StoredTemplatesAreListedAndPickedBackWhole) {
    CLaserCutPath cut(0, 4);
    cut.SetLaserSpeed(42.5f);
    cut.SetLayerID(3);
    // Cancel only closes the list. The template was already written by the save click, which the
    // next run proves by listing "fast".
    EXPECT_EQ(Run(cut, "fast",
                  [](CDlgPathTmplList& d) {
                      EXPECT_EQ(d.m_listTmpl.GetCount(), 0);
                      Click(&d, IDC_TMPL_SAVENEW);
                      Click(&d, IDCANCEL);
                  }),
              IDCANCEL);
    const Bytes stored = CutBlock(cut);

    // Priority and speed both differ from the stored path, so equal blocks at the end can only
    // come from loading the template.
    CLaserCutPath other(0, 9);
    other.SetLaserSpeed(5);
    EXPECT_EQ(Run(other, "slow",
                  [](CDlgPathTmplList& d) {
                      EXPECT_EQ(Names(d), std::vector<std::string>{"fast"});
                      Click(&d, IDC_TMPL_SAVENEW);
                      EXPECT_EQ(Names(d), (std::vector<std::string>{"fast", "slow"}));
                      // Row 0 is "fast", not the template just saved, so OK must load the selected
                      // record rather than the latest one.
                      Select(&d, IDC_TMPL_LIST, 0);
                      Click(&d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(s_name, CString("fast"));
    EXPECT_EQ(CutBlock(other), stored);
    EXPECT_FLOAT_EQ(other.GetLaserSpeed(), 42.5f);

    // Index, name and a 1024-byte payload per record.
    EXPECT_EQ(std::filesystem::file_size(TemplateFile("lasercutinitpath.tpl")),
              sizeof(tagRECPARAFILEHEAD) + 2 * (sizeof(tagRECPARAHEAD) + PATH_TMPL_RECORD_LENGTH));
}

TEST_F(PathTmplListTest, OverwriteKeepsThePlaceAndDeleteRemoves) {
    CMachineCutPath path(0, 2);
    path.m_nSide = 1;
    Run(path, "a", [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        // A save stores under the dialog's current name, so changing the member between clicks
        // makes three records in one session.
        d.m_strTmplName = "b";
        Click(&d, IDC_TMPL_SAVENEW);
        d.m_strTmplName = "c";
        Click(&d, IDC_TMPL_SAVENEW);
        Click(&d, IDCANCEL);
    });
    // The stored records all have side 1 and the old overlap. The new values identify the one
    // record that is overwritten.
    path.m_nSide = 2;
    path.m_fOverlap = 1.5f;
    Run(path, "renamed", [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_OVERWRITE); // nothing selected: nothing happens
        EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "b", "c"}));
        Select(&d, IDC_TMPL_LIST, 1);
        // Overwriting replaces both the name and the block of row 1, so "b" becomes "renamed"
        // between its old neighbours.
        Click(&d, IDC_TMPL_OVERWRITE);
        EXPECT_EQ(Names(d), (std::vector<std::string>{"a", "renamed", "c"}));
        Select(&d, IDC_TMPL_LIST, 0);
        // With "a" gone the later records move up, and "renamed" is at row 0 when the next run
        // opens the file.
        Click(&d, IDC_TMPL_DELETE);
        Click(&d, IDCANCEL);
    });
    // A default path and a new dialog, so the names and values checked below must come from the
    // file and not from earlier state.
    CMachineCutPath back;
    Run(back, "", [](CDlgPathTmplList& d) {
        EXPECT_EQ(Names(d), (std::vector<std::string>{"renamed", "c"}));
        Select(&d, IDC_TMPL_LIST, 0);
        Click(&d, IDOK);
    });
    EXPECT_EQ(s_name, CString("renamed"));
    EXPECT_EQ(back.m_nSide, 2);
    EXPECT_FLOAT_EQ(back.m_fOverlap, 1.5f);
    tagMACHINECUTPARA block{};
    back.GetParaBlock(block);
    // The priority was given to the first path's constructor and never typed in the list, so it
    // must have travelled inside the stored block.
    EXPECT_EQ(block.nPriority, 2);
}

TEST_F(PathTmplListTest, KindsKeepSeparateFilesAndLongNamesAreCut) {
    // One character more than a record keeps: of 64 only the first 63 come back, both in the list
    // and as the picked name.
    const std::string longName(64, 'x');
    CLaserCutPath cut;
    CLaserSweepPath sweep;
    Run(cut, longName.c_str(), [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        Click(&d, IDCANCEL);
    });
    Run(sweep, "sweep", [&](CDlgPathTmplList& d) {
        EXPECT_EQ(Names(d), std::vector<std::string>{}); // the cut's template is not the sweep's
        Click(&d, IDC_TMPL_SAVENEW);
        Click(&d, IDCANCEL);
    });
    Run(cut, "", [&](CDlgPathTmplList& d) {
        EXPECT_EQ(Names(d), std::vector<std::string>{longName.substr(0, 63)});
        Select(&d, IDC_TMPL_LIST, 0);
        Click(&d, IDOK);
    });
    EXPECT_EQ(std::string((LPCSTR)s_name), longName.substr(0, 63));
    EXPECT_TRUE(std::filesystem::exists(TemplateFile("lasersweepinitpath.tpl")));
}

TEST_F(PathTmplListTest, OkWithoutASelectionKeepsTheDialogOpen) {
    CLaserCutPath cut;
    Run(cut, "one", [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        // Saving leaves no row selected, so this OK has nothing to load and must not close the
        // dialog. The Cancel below is still needed to end the run.
        Click(&d, IDOK);
        EXPECT_TRUE(::IsWindow(d.m_hWnd));
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(s_name, CString("one"));
}

TEST_F(PathTmplListTest, BlocksThatDoNotFitAndKindsWithoutAFileStoreNothing) {
    struct Case {
        const char* name;
        const char* init;
        size_t block;
        const char* file; // the template file that must not exist afterwards
    };
    // The first name has no extension to replace, so no template file name can be made from it.
    // The second has a valid name, but its block of 1025 bytes is one over the 1024 of a record.
    const Case cases[] = {{"no dot", "blockinitpath", 16, "blockinitpath"},
                          {"too big", "bigblock.cfg", PATH_TMPL_RECORD_LENGTH + 1, "bigblock.tpl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPath path;
        path.m_init = c.init;
        path.m_block.assign(c.block, 1);
        const INT_PTR result = Run(path, "t", [](CDlgPathTmplList& d) {
            Click(&d, IDC_TMPL_SAVENEW);
            // A refused save adds no row either, so the list never shows a template that the file
            // does not hold.
            EXPECT_EQ(d.m_listTmpl.GetCount(), 0);
            Click(&d, IDCANCEL);
        });
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_FALSE(std::filesystem::exists(TemplateFile(c.file)));
    }
    // Only the part after the last dot is replaced, so "a.b.cfg" keeps its "a.b". A name without a
    // dot gives an empty result, which means the kind has no template file.
    EXPECT_EQ(PathTemplateFileName("nullpath.cfg"), CString("nullpath.tpl"));
    EXPECT_EQ(PathTemplateFileName("a.b.cfg"), CString("a.b.tpl"));
    EXPECT_EQ(PathTemplateFileName("plain"), CString());

    // A block that just fits is stored and comes back.
    BlockPath fits;
    fits.m_block.assign(PATH_TMPL_RECORD_LENGTH, 9);
    Run(fits, "full", [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        Click(&d, IDCANCEL);
    });
    BlockPath back;
    // The size must match what was stored, because BlockPath reads as many bytes as its block has.
    // The zeros differ from the stored 9s, so a load that did nothing would fail the check.
    back.m_block.assign(PATH_TMPL_RECORD_LENGTH, 0);
    Run(back, "", [](CDlgPathTmplList& d) {
        Select(&d, IDC_TMPL_LIST, 0);
        Click(&d, IDOK);
    });
    EXPECT_EQ(back.m_block, fits.m_block);
}

TEST_F(PathTmplListTest, ATemplateThatCannotBeReadWholeKeepsThePathAndTheDialogOpen) {
    BlockPath small;
    Run(small, "small", [](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        Click(&d, IDCANCEL);
    });
    BlockPath big; // asks for more than the record holds
    // The read asks for 1032 bytes and the record yields at most 1024, so ReadDesignToFile throws
    // before it touches m_block.
    big.m_block.assign(PATH_TMPL_RECORD_LENGTH + 8, 3);
    const INT_PTR result = Run(big, "kept", [](CDlgPathTmplList& d) {
        Select(&d, IDC_TMPL_LIST, 0);
        Click(&d, IDOK);
        // The failed load is handled inside the dialog, which stays open with its path and name as
        // they were, so the user can pick another template or cancel.
        EXPECT_TRUE(::IsWindow(d.m_hWnd));
        Click(&d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(s_name, CString("kept"));
    EXPECT_EQ(big.m_block, std::vector<BYTE>(PATH_TMPL_RECORD_LENGTH + 8, 3));
}

TEST_F(PathTmplListTest, SavesThatFailKeepTheListAndTheFileAndSaySo) {
    CLaserCutPath cut(0, 4);
    Run(cut, "kept", [&](CDlgPathTmplList& d) {
        Click(&d, IDC_TMPL_SAVENEW);
        ASSERT_EQ(Names(d), std::vector<std::string>{"kept"});
        d.m_strTmplName = "new";
        // The helper returns the file name given in the failure report, and the next line checks
        // that it is this kind's template file.
        const std::string named = ExpectSaveFails([&] { Click(&d, IDC_TMPL_SAVENEW); });
        EXPECT_EQ(winport::NativePath(named.c_str()), TemplateFile("lasercutinitpath.tpl"));
        d.m_strTmplName = "changed";
        // Overwrite does nothing without a selection, so the row is selected first; otherwise
        // there would be no save to fail. The same is done before the delete.
        Select(&d, IDC_TMPL_LIST, 0);
        ExpectSaveFails([&] { Click(&d, IDC_TMPL_OVERWRITE); });
        Select(&d, IDC_TMPL_LIST, 0);
        ExpectSaveFails([&] { Click(&d, IDC_TMPL_DELETE); });
        // After a failed add, overwrite and delete the list still shows just the stored record,
        // under its old name.
        EXPECT_EQ(Names(d), std::vector<std::string>{"kept"});
        Click(&d, IDCANCEL);
    });
}

// A template file whose header is damaged is kept byte for byte under a new name, the user is told, and
// the new template starts a new file; the next damage takes the next free name.
TEST_F(PathTmplListTest, ADamagedTemplateFileIsSetAsideAndANewOneStarted) {
    const std::string file = TemplateFile("blockinit.tpl");
    // The first two cases flip a single bit, in the magic and in the payload length; the third
    // cuts the file to 10 bytes, inside its header. The cases depend on their order, since each
    // expects the next free suffix.
    const struct {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* keptAs;
    } cases[] = {{"magic", [](Bytes& b) { b[3] ^= 0x20; }, ".damaged"},
                 {"payload length", [](Bytes& b) { b[9] ^= 0x01; }, ".damaged2"},
                 {"header cut short", [](Bytes& b) { b.resize(10); }, ".damaged3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BlockPath path;
        path.m_init = "blockinit.cfg";
        // Only the template file is removed. The copies set aside by earlier cases stay in the
        // folder, which is why the suffix moves on from ".damaged" to ".damaged2" and ".damaged3".
        std::filesystem::remove(file);
        Run(path, "old", [](CDlgPathTmplList& d) {
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
        Bytes bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // Confirms that the file holds its header and exactly one record before it is damaged.
        ASSERT_EQ(bytes.size(), sizeof(tagRECPARAFILEHEAD) + sizeof(tagRECPARAHEAD) + PATH_TMPL_RECORD_LENGTH);
        c.damage(bytes);
        std::ofstream((file).c_str(), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());

        // Drops earlier messages, so the count of one below covers this run alone.
        winport::user::ClearMessageBoxes();
        // Bytes of 5 instead of the default 7 tell the new template from the one in the damaged
        // file.
        path.m_block.assign(16, 5);
        Run(path, "new", [](CDlgPathTmplList& d) {
            // A damaged file opens as an empty list, and saving still works on top of that.
            EXPECT_EQ(d.m_listTmpl.GetCount(), 0);
            Click(&d, IDC_TMPL_SAVENEW);
            EXPECT_EQ(Names(d), std::vector<std::string>{"new"});
            Click(&d, IDCANCEL);
        });
        const auto shown = winport::user::MessageBoxes();
        ASSERT_EQ(shown.size(), 1u);
        // This text is also the beginning of the names with a number, so one check serves all
        // three cases.
        EXPECT_NE(shown[0].text.find("blockinit.tpl.damaged"), std::string::npos) << shown[0].text;
        std::ifstream kept(file + c.keptAs, std::ios::binary);
        EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(kept), {}), bytes);

        BlockPath back;
        back.m_init = "blockinit.cfg";
        Run(back, "", [](CDlgPathTmplList& d) {
            EXPECT_EQ(Names(d), std::vector<std::string>{"new"});
            Select(&d, IDC_TMPL_LIST, 0);
            Click(&d, IDOK);
        });
        EXPECT_EQ(back.m_block, Bytes(16, 5));
    }
}

// Storing a template killed half-way through the new file leaves the file as it was; so does setting a
// damaged file aside.
TEST_F(PathTmplListTest, ASaveKilledMidwayLeavesTheFile) {
    const std::string file = TemplateFile("blockinit.tpl");
    BlockPath path;
    path.m_init = "blockinit.cfg";
    // Used both directly and inside the killed runs, so the interrupted save takes the same steps
    // as a completed one.
    const auto save = [&](const char* name) {
        Run(path, name, [](CDlgPathTmplList& d) {
            Click(&d, IDC_TMPL_SAVENEW);
            Click(&d, IDCANCEL);
        });
    };
    save("one");
    save("two");
    const auto before = FolderFiles();
    const size_t size = std::filesystem::file_size(file);
    // The new file repeats the header and two records, which make up size, and then adds a third
    // record with a 1024-byte payload. Byte size + 100 therefore falls inside that third record.
    ASSERT_TRUE(KilledAtWrite(size + 100, [&] { save("three"); }));
    qdtest::SaveCopiesBeside(file, true);
    EXPECT_EQ(FolderFiles(), before);

    const Bytes bytes(40, 0x55); // not a template file
    std::ofstream(file.c_str(), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    const auto damaged = FolderFiles();
    // The damaged file is only 40 bytes, so its copy is finished well before byte 500, while the
    // new file with its 1024-byte payload is not.
    ASSERT_TRUE(KilledAtWrite(500, [&] { save("four"); })); // after the copy, in the new file
    qdtest::SaveCopiesBeside(file, true);
    // The copy set aside was already complete when the save was killed, so it is taken out before
    // comparing. What remains must be the folder as it was, with the damaged file still under its
    // own name.
    std::filesystem::remove(file + ".damaged");
    EXPECT_EQ(FolderFiles(), damaged);
}

} // namespace
