// The output sheet's pages with their settings file, and the light-guide-plate wizard pages with theirs.
#include "fileoutpages.h"
#include "lgppages.h"
#include "outsetpages.h"
#include "pagecopyadjustdist.h"
#include "pagetestkit.h"
#include "recfile.h"
#include "usbconfigpages.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace winport::user;
using Bytes = std::vector<BYTE>;

// Appends n bytes: the buffer grows first, then the bytes are copied in.
void PutRaw(Bytes& b, const void* p, size_t n) {
    // The old size is kept before the resize because it is where the new bytes go; data() must be
    // asked for afterwards, since growing the vector may move its storage.
    const size_t at = b.size();
    b.resize(at + n);
    std::memcpy(b.data() + at, p, n);
}
// Puts the four bytes in the machine's own order, so the expected buffer can be compared byte for
// byte with what the pages write.
void PutI(Bytes& b, int32_t v) {
    PutRaw(b, &v, 4);
}
void PutF(Bytes& b, float v) {
    PutRaw(b, &v, 4);
}
// Builds a fixed-width field: the text, then zeros up to size. "E:\more" in 128 bytes is 7
// characters and 121 zeros. Text longer than size is cut and then has no terminating zero.
void PutText(Bytes& b, const std::string& s, size_t size) {
    Bytes field(size, 0);
    std::memcpy(field.data(), s.data(), std::min(s.size(), size));
    b.insert(b.end(), field.begin(), field.end());
}

// Shared helpers for tests that work on real files. Callers pass a bare file name, and FileName
// turns it into the full name that the page code is expected to use as well.
class OutSetTest : public PageFolderTest {
protected:
    CString FileName(LPCTSTR bare) {
        // GetUserRecFileName changes the string in place, so the constant is copied first.
        CString name = bare;
        GetUserRecFileName(name);
        return name;
    }
    // Appends a standard text type to the real type file.
    void AddTextType(const char* name, const char* ext, const char* folder) {
        CFileRecPara rec;
        rec.SetRecParaFileName(FileName(OUTFILETYPE_FILE));
        // The record length is that of the set alone; the head written in front of it is not
        // counted.
        rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
        CFile f;
        rec.OpenRecParaFile(f);
        const int index = rec.AddNewRec(f);
        // An ASSERT in a helper leaves just the helper. The calling test runs on, so a failure
        // here is followed by failures about a type that is not there.
        ASSERT_GE(index, 0);
        tagRECPARAHEAD head{};
        head.nIndex = index;
        std::strcpy(head.szName, name);
        // Zero filling first gives every setting that is not named here a known value of zero.
        tagTEXTFILEOUTSET set{};
        std::strcpy(set.szExt, ext);
        std::strcpy(set.szFolder, folder);
        // There is no seek here: the code relies on AddNewRec leaving the file position at the
        // start of the new record. The head has to go first, then the set, which is the order the
        // tests read them back in.
        f.Write(&head, sizeof head);
        f.Write(&set, sizeof set);
    }
    // modeCreate empties a file that already exists, so passing no bytes leaves an empty file.
    // Tests use that to prepare a file for OpenRW, which does not create one.
    void WriteFile(LPCTSTR bare, const Bytes& bytes) {
        CFile f;
        ASSERT_TRUE(f.Open(FileName(bare), CFile::modeCreate | CFile::modeReadWrite));
        if (!bytes.empty())
            f.Write(bytes.data(), (UINT)bytes.size());
    }
    // A file that cannot be opened gives an empty result, the same as a file of length zero.
    Bytes ReadFile(LPCTSTR bare) {
        CFile f;
        Bytes bytes;
        if (!f.Open(FileName(bare), CFile::modeRead))
            return bytes;
        bytes.resize((size_t)f.GetLength());
        if (!bytes.empty())
            f.Read(bytes.data(), (UINT)bytes.size());
        return bytes;
    }
    // Opens without modeCreate, so the file must exist already and its old content is kept.
    bool OpenRW(CFile& f, LPCTSTR bare) { return f.Open(FileName(bare), CFile::modeReadWrite) != FALSE; }
};

// ---- the output settings file

struct OutPages {
    // The file has no tags or block lengths between the pages' data. Each block starts where the
    // one before it ended, so Save and Load must go through the pages in the same order.
    CPageOutScope scope;
    CPageOutParaSet para;
    CPageOutPosSet pos;
    CPageCopyAdjustDist copy;
    CPageOutDevice device;
    void Save(CFile& f) {
        // Save rewinds by itself, while Load does not: Load has to be given a file that was just
        // opened or is otherwise at its start.
        f.SeekToBegin();
        scope.SavePara(f);
        para.SavePara(f);
        pos.SavePara(f);
        copy.SavePara(f);
        device.SavePara(f);
    }
    void Load(CFile& f) {
        scope.LoadPara(f);
        para.LoadPara(f);
        pos.LoadPara(f);
        copy.LoadPara(f);
        device.LoadPara(f);
    }
};

TEST_F(OutSetTest, TheFiveBlocksAreWrittenAsTheirBytesAndReadBack) {
    OutPages p;
    p.scope.m_nScope = 0;
    p.scope.m_bOption1 = 1;
    p.scope.m_bOption3 = 1;
    p.scope.m_fLength = 2.5f;
    p.para.m_fUpSpeed = 45.0f;
    p.para.m_bAutoFocus = 1;
    p.para.m_fFocus = 3.25f;
    p.pos = {};
    p.pos.m_bOptionA = 1;
    p.pos.m_nChoiceA = 2;
    p.pos.m_nChoiceB = 1;
    p.copy.m_nCopyCount = 3;
    p.copy.m_fXSpacing = 4.0f;
    p.copy.m_fYSpacing = 5.0f;
    p.device.m_nOutKind = 0;
    p.device.m_bStdTextOut = 1;
    p.device.m_nTypeIndex = 2;
    p.device.m_BkPaths.Add("D:\\backup");
    p.device.m_BkPaths.Add("E:\\more");
    p.device.m_nBkSlct = 1;
    WriteFile(OUTSET_FILE, {});
    {
        // The inner scope closes the file before ReadFile opens it again by name.
        CFile f;
        ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
        p.Save(f);
    }
    Bytes want;
    // Scope block, 20 bytes: the scope, then options 1 to 3, then the length. Option 2 was not set
    // and is expected as 0.
    for (int v : {0, 1, 0, 1})
        PutI(want, v);
    PutF(want, 2.5f);
    // The parameter block is two floats, 8 bytes. The auto focus flag has no field of its own: a
    // focus other than zero stands for it.
    PutF(want, 45.0f);
    PutF(want, 3.25f);
    // Position block, 16 bytes: option A, choice A, a third value that is not set above, and
    // choice B.
    for (int v : {1, 2, 0, 1})
        PutI(want, v);
    PutI(want, 3);
    PutF(want, 4.0f);
    PutF(want, 5.0f);
    // Device block head, 16 bytes: text output, type index, number of backup folders, chosen
    // folder. The folders follow as fields of 128 bytes each.
    for (int v : {1, 2, 2, 1})
        PutI(want, v);
    PutText(want, "D:\\backup", 128);
    PutText(want, "E:\\more", 128);
    // The fixed part is 20 + 8 + 16 + 12 + 16 = 72 bytes, and two folders add 256. This checks the
    // expected buffer itself before it is compared with the file.
    ASSERT_EQ(want.size(), 72u + 2 * 128);
    EXPECT_EQ(ReadFile(OUTSET_FILE), want);

    OutPages q;
    // The output kind is not in the file, yet loading depends on it: with kind 1 the stored text
    // output flag would come back as 0. It must be set before Load.
    q.device.m_nOutKind = 0;
    CFile f;
    ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
    q.Load(f);
    EXPECT_EQ(q.scope.m_bOption1, 1);
    EXPECT_EQ(q.scope.m_bOption3, 1);
    EXPECT_FLOAT_EQ(q.scope.m_fLength, 2.5f);
    EXPECT_FLOAT_EQ(q.para.m_fUpSpeed, 45.0f);
    // Nothing in the file says this directly; it follows from the stored focus of 3.25.
    EXPECT_EQ(q.para.m_bAutoFocus, 1);
    EXPECT_FLOAT_EQ(q.para.m_fFocus, 3.25f);
    EXPECT_EQ(q.pos.m_nChoiceA, 2);
    EXPECT_EQ(q.pos.m_nChoiceB, 1);
    EXPECT_FLOAT_EQ(q.copy.m_fYSpacing, 5.0f);
    EXPECT_EQ(q.device.m_bStdTextOut, 1);
    EXPECT_EQ(q.device.m_nTypeIndex, 2);
    ASSERT_EQ(q.device.m_BkPaths.GetSize(), 2);
    EXPECT_STREQ(q.device.m_BkPaths[1], "E:\\more");
    EXPECT_EQ(q.device.m_nBkSlct, 1);
}

TEST_F(OutSetTest, AShortFileLeavesTheBlocksItCannotReadWholeAtTheirDefaults) {
    // A whole scope block, then the parameter block cut inside its second field.
    Bytes bytes;
    for (int v : {0, 1, 1, 1})
        PutI(bytes, v);
    PutF(bytes, 7.0f);
    // This speed is whole in the file, but the next field has just one of its four bytes. The
    // check below still wants the default 30, because a block is taken over as a whole or not at
    // all.
    PutF(bytes, 50.0f);
    bytes.push_back(1);
    WriteFile(OUTSET_FILE, bytes);
    OutPages p;
    CFile f;
    ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
    p.Load(f);
    EXPECT_EQ(p.scope.m_bOption2, 1);
    EXPECT_FLOAT_EQ(p.scope.m_fLength, 7.0f);
    EXPECT_FLOAT_EQ(p.para.m_fUpSpeed, 30.0f);
    EXPECT_EQ(p.para.m_bAutoFocus, 0);
    EXPECT_EQ(p.device.m_nTypeIndex, -1);
    EXPECT_EQ(p.device.m_nBkSlct, -1);

    // A scope block cut before its length: the whole block keeps its defaults.
    WriteFile(OUTSET_FILE, Bytes(bytes.begin(), bytes.begin() + 14));
    // The 14 bytes are three whole ints and half of the fourth. Option 1 is stored whole as 1, yet
    // it must stay 0 because its block is incomplete.
    CPageOutScope scope;
    CFile g;
    ASSERT_TRUE(OpenRW(g, OUTSET_FILE));
    scope.LoadPara(g);
    EXPECT_EQ(scope.m_bOption1, 0);
    EXPECT_EQ(scope.m_bOption3, 0);
    EXPECT_FLOAT_EQ(scope.m_fLength, 0);

    // A device block whose folders are cut short keeps its defaults too.
    Bytes dev;
    // The head promises three folders, so 16 + 384 bytes are needed, but just one folder follows.
    // Neither the type index 1 from the complete head nor the one complete folder may be kept.
    for (int v : {0, 1, 3, 2})
        PutI(dev, v);
    PutText(dev, "A", 128);
    WriteFile(OUTSET_FILE, dev);
    CPageOutDevice device;
    CFile h;
    ASSERT_TRUE(OpenRW(h, OUTSET_FILE));
    device.LoadPara(h);
    EXPECT_EQ(device.m_BkPaths.GetSize(), 0);
    EXPECT_EQ(device.m_nTypeIndex, -1);
}

TEST_F(OutSetTest, ElevenBackupFoldersStoreTenEachCutAtACharacterBoundary) {
    CPageOutDevice device;
    for (int i = 0; i < 11; ++i) {
        CString name;
        name.Format("F%d", i);
        device.m_BkPaths.Add(name);
    }
    // 126 single bytes then a two-byte character: the character does not fit in 127 and is dropped whole.
    device.m_BkPaths[0] = CString('a', 126) + "\xC4\xE3";
    // Lies past both the eleven folders here and the ten that are stored, so the value read back
    // shows the clamping.
    device.m_nBkSlct = 20;
    WriteFile(OUTSET_FILE, {});
    {
        CFile f;
        ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
        device.SavePara(f);
    }
    const Bytes bytes = ReadFile(OUTSET_FILE);
    // Ten folders at most are stored: 16 + 10 * 128 = 1296 bytes. "F10", the eleventh, is left
    // out.
    ASSERT_EQ(bytes.size(), 16u + 10 * 128);
    int32_t n;
    // The folder count is the third int of the head, hence offset 8. It must be the number stored,
    // 10, and not the 11 in the page, or a reader would look for a folder that is not there.
    std::memcpy(&n, bytes.data() + 8, 4);
    EXPECT_EQ(n, 10);
    // Byte 126 could have held the first half of the two-byte character. Finding zero there shows
    // that the cut was moved back to a whole character, not made at a fixed byte count.
    EXPECT_EQ(bytes[16 + 126], 0);
    EXPECT_EQ(bytes[16 + 125], 'a');

    CPageOutDevice back;
    CFile f;
    ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
    back.LoadPara(f);
    ASSERT_EQ(back.m_BkPaths.GetSize(), 10);
    EXPECT_EQ(back.m_BkPaths[0], CString('a', 126));
    EXPECT_STREQ(back.m_BkPaths[9], "F9");
    EXPECT_EQ(back.m_nBkSlct, 9); // clamped to the last folder
    CString path;
    EXPECT_EQ(back.GetBkPath(path), 0); // no control turns backup on
}

TEST_F(OutSetTest, FocusIsStoredAsZeroWithoutAutoFocusAndANegativeOneReadsAsItsAbsoluteValue) {
    CPageOutParaSet para;
    para.m_fFocus = 5.0f;
    // With auto focus off, the 5.0 above must not reach the file, as a stored focus other than
    // zero would switch auto focus on at the next load.
    para.m_bAutoFocus = 0;
    WriteFile(OUTSET_FILE, {});
    {
        CFile f;
        ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
        para.SavePara(f);
    }
    Bytes bytes = ReadFile(OUTSET_FILE);
    float focus;
    // Offset 4 skips the up speed, the first float of the block.
    std::memcpy(&focus, bytes.data() + 4, 4);
    EXPECT_EQ(focus, 0.0f);

    Bytes neg;
    PutF(neg, 20.0f);
    PutF(neg, -2.5f);
    WriteFile(OUTSET_FILE, neg);
    CPageOutParaSet back;
    CFile f;
    ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
    back.LoadPara(f);
    EXPECT_FLOAT_EQ(back.m_fFocus, 2.5f);
    EXPECT_EQ(back.m_bAutoFocus, 1);
}

TEST_F(OutSetTest, AStoredScopeOfOneReopensAsZeroAndALaserJobNeverHasTextOutput) {
    Bytes bytes;
    // The five values make up a complete scope block, so the 0 expected below comes from changing
    // the stored 1 and not from falling back to defaults.
    for (int v : {1, 0, 0, 0})
        PutI(bytes, v);
    PutF(bytes, 0);
    WriteFile(OUTSET_FILE, bytes);
    CPageOutScope scope;
    CFile f;
    ASSERT_TRUE(OpenRW(f, OUTSET_FILE));
    scope.LoadPara(f);
    EXPECT_EQ(scope.m_nScope, 0);

    // Text output survives loading only for kind 0 with a type index that is not negative. Kind 1
    // turns a stored 1 into 0 even with index 3, and for kind 0 an index of -1 does the same.
    struct Case {
        int kind, stdText, index, want;
    } cases[] = {{1, 1, 3, 0}, {0, 1, 3, 1}, {0, 1, -1, 0}, {1, 0, 0, 0}};
    for (const Case& c : cases) {
        Bytes dev;
        for (int v : {c.stdText, c.index, 0, 0})
            PutI(dev, v);
        WriteFile(OUTSET_FILE, dev);
        CPageOutDevice device;
        // Must come before LoadPara, which uses the kind to decide whether the stored flag is
        // kept.
        device.m_nOutKind = c.kind;
        CFile g;
        ASSERT_TRUE(OpenRW(g, OUTSET_FILE));
        device.LoadPara(g);
        EXPECT_EQ(device.m_bStdTextOut, c.want) << "kind " << c.kind << " index " << c.index;
    }
}

TEST_F(OutSetTest, TheDataFileNameCheck) {
    // The folder is dropped, then the part before the extension may have up to 8 characters:
    // "abcdefgh" passes and "abcdefghi" is refused, though its folder is gone from the name all
    // the same. "job.v2.plt" is cut at its first dot and becomes "job.dat", while a leading dot
    // does not start an extension, so ".hidden" gets ".dat" added.
    struct Case {
        const char* name;
        int want;
        const char* after;
    } cases[] = {
        {"C:\\jobs\\abcdefgh.dat", 1, "abcdefgh.dat"},
        {"C:\\jobs\\abcdefghi.dat", 0, "abcdefghi.dat"},
        {"short", 1, "short.dat"},
        {"job.v2.plt", 1, "job.dat"},
        {".hidden", 1, ".hidden.dat"},
    };
    for (const Case& c : cases) {
        // Clears the boxes of the case before, so the count below belongs to this name alone.
        ClearMessageBoxes();
        CPageOutDevice device;
        device.m_strFileName = c.name;
        EXPECT_EQ(device.VerifyData(), c.want) << c.name;
        EXPECT_STREQ(device.m_strFileName, c.after) << c.name;
        const auto boxes = MessageBoxes();
        if (c.want) {
            EXPECT_TRUE(boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            CString text;
            text.LoadString(IDS_OUTSET_BADNAME);
            EXPECT_EQ(boxes[0].text, std::string(text));
            EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
        }
    }
    // Standard text output takes any name.
    CPageOutDevice text;
    // With this flag on, neither the length limit nor the forced extension applies, so a long name
    // ending in ".nc" passes.
    text.m_bStdTextOut = 1;
    text.m_strFileName = "averyveryverylongname.nc";
    EXPECT_EQ(text.VerifyData(), 1);
}

TEST_F(OutSetTest, TheLayerListJoinsTheNumbersWithCommas) {
    CPageOutScope scope;
    CWordArray layers;
    for (WORD w : {1, 3, 7})
        layers.Add(w);
    scope.SetInitLayerinfo(layers);
    EXPECT_STREQ(scope.m_strLayers, "1,3,7");
    CWordArray none;
    // The second call on the same page shows that the list is replaced and not added to; an empty
    // array gives an empty text with no stray comma.
    scope.SetInitLayerinfo(none);
    EXPECT_STREQ(scope.m_strLayers, "");
}

// ---- tools

tagTOOLPARA Tool(int id, const char* name) {
    tagTOOLPARA t{};
    t.nID = id;
    // snprintf cuts a name that is too long and still ends it with a zero.
    snprintf(t.szName, sizeof t.szName, "%s", name);
    return t;
}

TEST_F(OutSetTest, OneToolNeedsNoCheckMarkAndNoneChosenIsRefused) {
    CPageOutToolSlct one;
    // No sheet is shown for this page, so the single tool must count as chosen without any list
    // control or check mark.
    one.AddToolParas({Tool(4, "Flat 3")});
    EXPECT_EQ(one.VerifyData(), 1);
    std::vector<tagTOOLPARA> chosen;
    one.GetSlctTools(chosen);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].nID, 4);

    CPageOutToolSlct three;
    three.AddToolParas({Tool(1, "A"), Tool(2, "B"), Tool(3, "C")});
    // Cleared before the sheet runs and counted after VerifyData, so the single box expected also
    // shows that pressing OK gave no message of its own.
    ClearMessageBoxes();
    RunSheet({&three}, [&](CPropertySheet& s) {
        EXPECT_EQ(three.m_list.GetItemCount(), 3);
        EXPECT_EQ(three.m_list.GetItemText(1, 0), CString("B"));
        Click(&s, IDOK);
    });
    // The sheet is closed by now. The answer must come from what the page copied out of its list
    // on OK, not from the control.
    EXPECT_EQ(three.VerifyData(), 0);
    ASSERT_EQ(MessageBoxes().size(), 1u);
    CString text;
    text.LoadString(IDS_OUTSET_NOTOOL);
    EXPECT_EQ(MessageBoxes()[0].text, std::string(text));

    RunSheet({&three}, [&](CPropertySheet& s) {
        // The marks are set in reverse order, third tool first, but the chosen tools come back in
        // list order, 1 and then 3.
        three.m_list.SetCheck(2, TRUE);
        three.m_list.SetCheck(0, TRUE);
        Click(&s, IDOK);
    });
    EXPECT_EQ(three.VerifyData(), 1);
    // The vector still holds the tool from the first part. A size of 2 afterwards shows that
    // GetSlctTools empties it before filling.
    three.GetSlctTools(chosen);
    ASSERT_EQ(chosen.size(), 2u);
    EXPECT_EQ(chosen[0].nID, 1);
    EXPECT_EQ(chosen[1].nID, 3);
}

// ---- standard text types

TEST_F(OutSetTest, ATextTypeIsAddedAndChangedThroughTheSheetAndTheExtensionFollowsTheType) {
    // A real type file with one G-code type.
    AddTextType("Mill", "nc", "C:\\out");
    CPageOutDevice device;
    device.m_nOutKind = 0;
    device.m_bStdTextOut = 1;
    // The index of the record that AddTextType wrote first. Its extension "nc" replaces the ".dat"
    // of the file name as soon as the sheet shows the page.
    device.m_nTypeIndex = 0;
    device.m_strFileName = "part.dat";
    RunSheet({&device}, [&](CPropertySheet& s) {
        CComboBox* types = (CComboBox*)device.GetDlgItem(IDC_OUTDEV_TYPE);
        ASSERT_EQ(types->GetCount(), 1);
        EXPECT_EQ(types->GetCurSel(), 0);
        EXPECT_STREQ(Text(device, IDC_OUTDEV_FILENAME), "part.nc");

        // Add: an HPGL type with a long head text.
        OnNextModal<CSheetAddChange>([&](CSheetAddChange& sheet) {
            // A property page gets its window when it is first shown, so page 4 must be active
            // before its fields can be typed into.
            sheet.SetActivePage(4);
            CWnd* finish = sheet.GetActivePage();
            Type(finish, IDC_FILEOUT_EXT, "plt");
            Type(finish, IDC_FILEOUT_NAME, "Plotter");
            Click(&sheet, IDC_SHEET_ADD);
        });
        Click(&device, IDC_OUTDEV_TYPESET);
        // A new type is appended and becomes the chosen one, and the file name takes its extension
        // at once.
        ASSERT_EQ(types->GetCount(), 2);
        EXPECT_EQ(types->GetCurSel(), 1);
        EXPECT_EQ(device.m_nTypeIndex, 1);
        EXPECT_STREQ(Text(device, IDC_OUTDEV_FILENAME), "part.plt");

        // Change the first type's extension.
        Select(&device, IDC_OUTDEV_TYPE, 0);
        EXPECT_STREQ(Text(device, IDC_OUTDEV_FILENAME), "part.nc");
        OnNextModal<CSheetAddChange>([&](CSheetAddChange& sheet) {
            sheet.SetActivePage(4);
            CWnd* finish = sheet.GetActivePage();
            Type(finish, IDC_FILEOUT_EXT, "tap");
            Type(finish, IDC_FILEOUT_NAME, "Mill 2");
            Click(&sheet, IDC_SHEET_CHANGE);
        });
        Click(&device, IDC_OUTDEV_TYPESET);
        // Change rewrites the chosen record in place, so the count stays at 2 and entry 0 has the
        // new name.
        ASSERT_EQ(types->GetCount(), 2);
        CString first;
        types->GetLBText(0, first);
        EXPECT_STREQ(first, "Mill 2");
        EXPECT_STREQ(Text(device, IDC_OUTDEV_FILENAME), "part.tap");
        Click(&s, IDOK);
    });
    EXPECT_EQ(device.m_nTypeIndex, 0);
    // The folder comes from the type's record. It was not typed in the type sheet, so it also
    // shows that Change kept the settings that were left alone.
    EXPECT_STREQ(device.m_strFileName, "C:\\out\\part.tap");
    EXPECT_STREQ(device.m_TextSet.szExt, "tap");

    CFileRecPara rec;
    // Reads the type file through a new record object, so the checks see what is on disk and not
    // what the page remembers.
    rec.SetRecParaFileName(FileName(OUTFILETYPE_FILE));
    rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
    CFile f;
    ASSERT_TRUE(rec.OpenRecParaFile(f));
    CStringArray names;
    CWordArray indices;
    ASSERT_EQ(rec.GetRecNameIndexArray(f, names, indices), 2);
    EXPECT_STREQ(names[0], "Mill 2");
    EXPECT_STREQ(names[1], "Plotter");
    // Goes to the start of the second record; the head must be read first to reach the set behind
    // it.
    ASSERT_TRUE(rec.MoveToCurrRec(f, 1));
    tagRECPARAHEAD head;
    tagTEXTFILEOUTSET set;
    f.Read(&head, sizeof head);
    f.Read(&set, sizeof set);
    EXPECT_STREQ(set.szExt, "plt");
}

// The remembered type is no longer in the list: none is shown chosen, and Change in the type sheet is
// told that no type was changed; the stored types stay as they were.
TEST_F(OutSetTest, ChangingTheTypeSettingsWithNoTypeChosenIsTold) {
    AddTextType("Mill", "nc", "");
    // Names and contents of the files are taken before the sheet runs and compared at the end, so
    // any write to the type file would show.
    const std::map<std::string, std::vector<char>> before = FolderFiles();
    CPageOutDevice device;
    device.m_nOutKind = 0;
    device.m_bStdTextOut = 1;
    device.m_nTypeIndex = 7; // a type removed since
    device.m_strFileName = "part.dat";
    RunSheet({&device}, [&](CPropertySheet& s) {
        CComboBox* types = (CComboBox*)device.GetDlgItem(IDC_OUTDEV_TYPE);
        ASSERT_EQ(types->GetCount(), 1);
        EXPECT_EQ(types->GetCurSel(), -1);
        OnNextModal<CSheetAddChange>([&](CSheetAddChange& sheet) {
            sheet.SetActivePage(4);
            Type(sheet.GetActivePage(), IDC_FILEOUT_NAME, "Other");
            Click(&sheet, IDC_SHEET_CHANGE);
        });
        // Cleared right before the click, so the one box expected is the message about no type
        // being chosen.
        ClearMessageBoxes();
        Click(&device, IDC_OUTDEV_TYPESET);
        CString told;
        told.LoadString(IDS_OUTSET_NOTYPE);
        ASSERT_EQ(MessageBoxes().size(), 1u);
        EXPECT_EQ(MessageBoxes()[0].text, std::string(told));
        CString first;
        types->GetLBText(0, first);
        EXPECT_STREQ(first, "Mill");
        Click(&s, IDCANCEL);
    });
    EXPECT_EQ(FolderFiles(), before);
}

TEST_F(OutSetTest, TextTypeSavesThatFailKeepTheTypesAndTheFileAndSaySo) {
    {
        CFileRecPara rec;
        rec.SetRecParaFileName(FileName(OUTFILETYPE_FILE));
        rec.SetRecParaLength(sizeof(tagTEXTFILEOUTSET));
        CFile f;
        rec.OpenRecParaFile(f);
        // The new record must be number 0, which matches both the zeroed nIndex in the head and
        // the type index given to the page.
        ASSERT_EQ(rec.AddNewRec(f), 0);
        tagRECPARAHEAD head{};
        std::strcpy(head.szName, "Mill");
        const tagTEXTFILEOUTSET set{};
        f.Write(&head, sizeof head);
        f.Write(&set, sizeof set);
    }
    CPageOutDevice device;
    device.m_nOutKind = 0;
    device.m_bStdTextOut = 1;
    device.m_nTypeIndex = 0;
    device.m_strFileName = "part.dat";
    RunSheet({&device}, [&](CPropertySheet& s) {
        // Both rounds expect the same state afterwards: one type, "Mill", still chosen. The Add
        // round must therefore leave nothing behind for the Change round to start from.
        for (int button : {IDC_SHEET_ADD, IDC_SHEET_CHANGE}) {
            SCOPED_TRACE(button);
            // ExpectSaveFails runs the action and gives back a file name, which must be the full
            // name of the type file.
            const std::string named = ExpectSaveFails([&] {
                OnNextModal<CSheetAddChange>([&](CSheetAddChange& sheet) {
                    sheet.SetActivePage(4);
                    Type(sheet.GetActivePage(), IDC_FILEOUT_NAME, "Other");
                    Click(&sheet, button);
                });
                Click(&device, IDC_OUTDEV_TYPESET);
            });
            EXPECT_EQ(CString(named.c_str()), FileName(OUTFILETYPE_FILE));
            CComboBox* types = (CComboBox*)device.GetDlgItem(IDC_OUTDEV_TYPE);
            ASSERT_EQ(types->GetCount(), 1);
            CString name;
            types->GetLBText(0, name);
            EXPECT_STREQ(name, "Mill");
            EXPECT_EQ(device.m_nTypeIndex, 0);
        }
        Click(&s, IDCANCEL);
    });
}

// ---- light-guide plate

class LgpTest : public OutSetTest {};

TEST_F(LgpTest, PointChecksSetTheirBitsAndEdgeChecksTheirs) {
    // Check k sets bit 4 * (k % 3) + k / 3: k % 3 picks a group of four bits and k / 3 the bit
    // inside it. For k = 5 that is 8 + 1 = 9. The fourth bit of each group stays unused.
    const int bits[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    for (int k = 0; k < 9; ++k) {
        CPageLightSrc page;
        page.m_bPoint[k] = 1;
        int points, edges;
        page.GetLightSrcPos(points, edges);
        EXPECT_EQ(points, 1 << bits[k]) << k;
        EXPECT_EQ(edges, 0);
    }
    CPageLightSrc all;
    for (int& p : all.m_bPoint)
        p = 1;
    int points, edges;
    all.GetLightSrcPos(points, edges);
    // Three groups with their lower three bits set: 7 in each hex digit.
    EXPECT_EQ(points, 0x777);

    // Edge sources with only 20304 on: the point checks keep their values but are disabled.
    CPageLightSrc page;
    page.m_bPoint[4] = 1;
    RunSheet({&page}, [&](CPropertySheet& s) {
        Click(&page, IDC_LIGHT_SRCEDGES);
        Check(&page, IDC_LIGHT_EDGE3);
        EXPECT_FALSE(Enabled(page, IDC_LIGHT_POINT0 + 4));
        EXPECT_TRUE(Enabled(page, IDC_LIGHT_EDGE3));
        Click(&s, IDOK);
    });
    tahLGPSET set;
    page.GetLastData(set);
    EXPECT_EQ(set.nSourceType, LGP_SOURCE_EDGES);
    // Edge check 3 sets bit 3, which is 8: edges use their number as the bit, unlike the points.
    EXPECT_EQ(set.nEdgeSet, 8);
    // Check 4 maps to bit 5. The value is still handed over while edges are the source, so
    // nSourceType has to be read to know which set applies.
    EXPECT_EQ(set.nPointSet, 1 << 5);
}

TEST_F(LgpTest, TheSettingsFileHoldsSixtyEightBytesAndRestoresEveryControl) {
    CPageLightSrc src;
    CPageLightBaseGraph graph;
    CPageLightArrange arrange;
    src.m_nSourceType = 1;
    src.m_bEdge[0] = src.m_bEdge[2] = 1;
    src.m_bPoint[1] = 1;
    graph.m_nGraph = 2;
    graph.m_bOption = 1;
    graph.m_nValue = 90;
    // The lengths differ from each other, so a mixed-up field would show, and each is exact in
    // binary, so the comparisons with == further down hold.
    const float glen[4] = {0.5f, 0.75f, 1.5f, 3.25f};
    std::copy(glen, glen + 4, graph.m_fLen);
    arrange.m_bOption = 1;
    arrange.m_nArrange = 1;
    arrange.m_nValue = 80;
    const float alen[4] = {1.25f, 2.5f, 0.25f, 4.0f};
    std::copy(alen, alen + 4, arrange.m_fLen);
    WriteFile(LGPSET_FILE, {});
    {
        CFile f;
        ASSERT_TRUE(OpenRW(f, LGPSET_FILE));
        src.SavePara(f);
        graph.SavePara(f);
        arrange.SavePara(f);
    }
    Bytes want;
    // Edges 0 and 2 give 1 + 4 = 5, and point check 1 gives bit 4. The last three ints are the
    // graph page's choice, option and value.
    for (int v : {1, 5, 1 << 4, 2, 1, 90})
        PutI(want, v);
    // The graph page stores its first and last lengths swapped: m_fLen[3], [1], [2], [0]. The
    // arrange page below stores its four in plain order.
    for (float v : {3.25f, 0.75f, 1.5f, 0.5f})
        PutF(want, v);
    for (int v : {1, 1, 80})
        PutI(want, v);
    for (float v : alen)
        PutF(want, v);
    // Six ints, four floats, three ints and four floats: 24 + 16 + 12 + 16 = 68 bytes.
    ASSERT_EQ(want.size(), 68u);
    EXPECT_EQ(ReadFile(LGPSET_FILE), want);

    CPageLightSrc src2;
    CPageLightBaseGraph graph2;
    CPageLightArrange arrange2;
    {
        CFile f;
        ASSERT_TRUE(OpenRW(f, LGPSET_FILE));
        src2.LoadPara(f);
        graph2.LoadPara(f);
        arrange2.LoadPara(f);
    }
    CPropertySheet sheet("LGP");
    sheet.AddPage(&src2);
    sheet.AddPage(&graph2);
    sheet.AddPage(&arrange2);
    sheet.SetWizardMode();
    // Runs while DoModal below is active, so it must be registered first; the sheet it gets is the
    // one built here.
    OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        EXPECT_EQ(((CButton*)src2.GetDlgItem(IDC_LIGHT_SRCEDGES))->GetCheck(), BST_CHECKED);
        EXPECT_EQ(((CButton*)src2.GetDlgItem(IDC_LIGHT_EDGE0))->GetCheck(), BST_CHECKED);
        EXPECT_EQ(((CButton*)src2.GetDlgItem(IDC_LIGHT_EDGE1))->GetCheck(), BST_UNCHECKED);
        EXPECT_EQ(((CButton*)src2.GetDlgItem(IDC_LIGHT_POINT0 + 1))->GetCheck(), BST_CHECKED);
        // The controls of a page exist once the page has been shown, so each page is activated
        // before its controls are looked up.
        s.SetActivePage(1);
        EXPECT_EQ(((CComboBox*)graph2.GetDlgItem(IDC_LIGHT_GRAPH))->GetCurSel(), 2);
        EXPECT_EQ(((CButton*)graph2.GetDlgItem(IDC_LIGHT_GRAPHOPTION))->GetCheck(), BST_CHECKED);
        EXPECT_STREQ(Text(graph2, IDC_LIGHT_GRAPHVALUE), "90");
        // Control i must show m_fLen[i], which means that loading has undone the swapped order of
        // the file.
        const int gids[4] = {IDC_LIGHT_GRAPHLEN1, IDC_LIGHT_GRAPHLEN2, IDC_LIGHT_GRAPHLEN3, IDC_LIGHT_GRAPHLEN4};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Number(graph2, gids[i]), glen[i], 0.001) << i;
        s.SetActivePage(2);
        EXPECT_EQ(((CComboBox*)arrange2.GetDlgItem(IDC_LIGHT_ARRANGE))->GetCurSel(), 1);
        EXPECT_STREQ(Text(arrange2, IDC_LIGHT_ARRVALUE), "80");
        const int aids[4] = {IDC_LIGHT_ARRLEN1, IDC_LIGHT_ARRLEN2, IDC_LIGHT_ARRLEN3, IDC_LIGHT_ARRLEN4};
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(Number(arrange2, aids[i]), alen[i], 0.001) << i;
        Type(&arrange2, IDC_LIGHT_ARRVALUE, "70");
        s.PressButton(PSBTN_FINISH);
    });
    EXPECT_EQ(sheet.DoModal(), ID_WIZFINISH);
    EXPECT_EQ(arrange2.m_nValue, 70); // Finish reads the page it was pressed on

    // The three pages fill one set in turn, each with its own fields, so it is complete after the
    // third call.
    tahLGPSET set;
    src2.GetLastData(set);
    graph2.GetLastData(set);
    arrange2.GetLastData(set);
    EXPECT_EQ(set.nShape, 2);
    EXPECT_EQ(set.dWidth, (double)glen[0]);
    EXPECT_EQ(set.dHeight, (double)glen[1]);
    EXPECT_EQ(set.dMaxWidth, (double)glen[2]);
    EXPECT_EQ(set.dMaxHeight, (double)glen[3]);
    EXPECT_EQ(set.dMinSpaceA, (double)alen[0]);
    EXPECT_EQ(set.dSpaceB, (double)alen[3]);
    // The 70 typed before Finish, not the 80 from the file.
    EXPECT_EQ(set.nSpacePercent, 70);
}

TEST_F(LgpTest, AStoredChoiceOutsideItsListIsClamped) {
    // A value below the list becomes 0 and one above it the last entry, which is 3 for the graph
    // list and 1 for the arrange list. A 1 fits both and stays.
    struct Case {
        int stored, graphWant, arrangeWant;
    } cases[] = {{-3, 0, 0}, {9, 3, 1}, {1, 1, 1}};
    for (const Case& c : cases) {
        CPageLightBaseGraph graph;
        CPageLightArrange arrange;
        graph.m_nGraph = c.stored;
        arrange.m_nArrange = c.stored;
        RunSheet({&graph, &arrange}, [&](CPropertySheet& s) {
            // Gives the arrange page its window; the graph page was shown first and keeps its own
            // while hidden, so both lists can be read.
            s.SetActivePage(1);
            EXPECT_EQ(((CComboBox*)graph.GetDlgItem(IDC_LIGHT_GRAPH))->GetCurSel(), c.graphWant);
            EXPECT_EQ(((CComboBox*)arrange.GetDlgItem(IDC_LIGHT_ARRANGE))->GetCurSel(), c.arrangeWant);
            Click(&s, IDOK);
        });
        // After OK the member holds the clamped choice too, so the value outside the list does not
        // live on in the page.
        EXPECT_EQ(graph.m_nGraph, c.graphWant);
        EXPECT_EQ(arrange.m_nArrange, c.arrangeWant);
    }
}

} // namespace
