// The design document: its file head, the round trip through the framework's open and save, the older
// form, the operator's pending edits before a save, and the two print-data imports.
#include "savecopies.h"
#include "edit2ddoc.h"
#include "filebytes.h"
#include "flatcanvastestdir.h"
#include "importbound.h"
#include "operator.h"
#include "printdata.h"
#include "zoom2dview.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the object's raw bytes, so it suits plain structs and fixed-width integers. The numbers
// and padding land in the vector in the machine's own byte order, which is the form the tests
// compare with the files.
template <typename T> void Append(std::vector<BYTE>& out, const T& value) {
    const BYTE* p = reinterpret_cast<const BYTE*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// Builds the document through its runtime class, the way the framework creates one, and hands
// ownership to the caller. A failed cast is recorded as a test failure and gives a null pointer.
std::unique_ptr<CEdit2DDoc> MakeDoc() {
    CObject* made = RUNTIME_CLASS(CEdit2DDoc)->CreateObject();
    auto* doc = dynamic_cast<CEdit2DDoc*>(made);
    EXPECT_NE(doc, nullptr);
    return std::unique_ptr<CEdit2DDoc>(doc);
}

// Draws three joined lines: along y = t, down the side x = l + size, and diagonally back to the
// start. The ring is therefore a right triangle whose bounding box is the square. For (0, 0, 10)
// it runs (0,0), (10,0), (10,10), (0,0) and the box is 0 to 10 both ways. The tests compare boxes,
// so the shape inside does not matter to them.
int AddSquare(CEdit2DDoc& doc, double l, double t, double size) {
    CRingArray rings;
    rings.AddLine(CDPoint(l, t), CDPoint(l + size, t));
    rings.AddLine(CDPoint(l + size, t), CDPoint(l + size, t + size));
    rings.AddLine(CDPoint(l + size, t + size), CDPoint(l, t));
    CDRect rect = rings.GetOutRect();
    tagELEATTRIBUTE attr;
    attr.color = 3;
    // The geometry goes into the graph set first, because the element is then made from that set's
    // index and the ring array's index within it.
    const int index = MorGetGraphSet(&doc.m_EleSet)->AddRingArray(0, rings, rect, &attr, 1, 14);
    return doc.m_EleSet.AddAnEle(MorGetGraphSetIndex(&doc.m_EleSet), index, 0, 0);
}

// A main window that answers the normal operator request with its operator (when it has one).
struct MainWindow : CFrameWnd {
    COperator* oper = nullptr;
    bool answers = true;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The request passes the address of an operator pointer in lParam. A return of 1 says it
        // was filled in, and the pointer can still be null when there is no operator. With answers
        // off the message takes the default route and nothing is filled in.
        if (message == WM_GETNORMALOPERATOR && answers) {
            *reinterpret_cast<COperator**>(lParam) = oper;
            return 1;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// A tool with pending edits: it writes a square into its view's document when asked to save them.
struct PendingTool : COperator {
    explicit PendingTool(CZoom2DView* view) : COperator(view, 41007, "") {}
    int SaveTempFile() override {
        // The count shows whether the save asked this tool at all, even when the square lands in
        // another document.
        ++saves;
        if (auto* doc = dynamic_cast<CEdit2DDoc*>(GetView()->GetDocument()))
            AddSquare(*doc, 50, 50, 5);
        return 1;
    }
    int saves = 0;
};

// Gives each test its own program folder and clean window state. The application object is a
// member so that a test can install a main window for the document to find during a save.
class DesignDocument : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        winport::user::Reset();
    }
    void TearDown() override {
        // The main window is a local of the test and is gone by now, so the application must drop
        // its pointer before the rest is torn down.
        m_app.m_pMainWnd = nullptr;
        winport::user::Reset();
        ProgramFolderTest::TearDown();
    }
    // Blocks 11 and 12 of the system parameter file.
    void WriteBlocks(const tagDEFSIZE& page, const tagDEFSIZE2& origin) {
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_DEFSIZE_BLOCK, &page));
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_DEFSIZE2_BLOCK, &origin));
    }
    // Native and Path name the same file in two ways: the host's path for reading and writing
    // bytes directly, and the backslash path that the document and CFile take.
    std::string Native(const char* name) const { return m_native + "/" + name; }
    CString Path(const char* name) const { return Folder() + "\\" + name; }

    CWinApp m_app;
};

TEST_F(DesignDocument, SavedHeadBodyAndRoundTrip) {
    // The values within each block differ from one another, so two swapped fields would show in
    // the comparisons.
    const tagDEFSIZE page = {{420, 297, 1.5f, 10, 11, 12, 13}};
    const tagDEFSIZE2 origin = {{25, 35, 7.25f}};
    WriteBlocks(page, origin);
    // The head stores the tick count, so the clock is fixed to make the saved bytes predictable.
    winport::FakeClock clock(0x01020304);

    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_EQ(memcmp(&doc->m_PageSet, &page, sizeof page), 0);
    EXPECT_EQ(memcmp(&doc->m_UserOrigin, &origin, sizeof origin), 0);
    // The element set and the undo record must point at each other in the same document.
    EXPECT_EQ(doc->m_EleSet.GetUndoRedo(), &doc->m_UndoRedo);
    EXPECT_EQ(doc->m_UndoRedo.GetEleSet(), &doc->m_EleSet);
    EXPECT_EQ(doc->m_ErrorArray.GetSize(), 0);
    AddSquare(*doc, 0, 0, 10);
    AddSquare(*doc, 20, 5, 3);
    AddSquare(*doc, 40, 40, 1);
    // The second argument is the direction, and GetHintLinePos takes it second as well: 12.5 is
    // read back as (0, 0) and 7.0 as (0, 1).
    doc->m_HintLineSet.AddNewHintLine(12.5, 0, 1);
    doc->m_HintLineSet.AddNewHintLine(7.0, 1, 0);
    // Set by hand so that the cleared flag after the save is the save's own doing.
    doc->SetModifiedFlag();

    ASSERT_TRUE(doc->OnSaveDocument(Path("a.dsn")));
    EXPECT_FALSE(doc->IsModified());
    clock.Advance(0x00010001);
    ASSERT_TRUE(doc->OnSaveDocument(Path("b.dsn")));
    const std::vector<BYTE> a = ReadAll(Native("a.dsn"));
    const std::vector<BYTE> b = ReadAll(Native("b.dsn"));
    // A body must follow the head, and the fixed offsets below need that many bytes. The equal
    // sizes keep b[i] in range in the loop.
    ASSERT_GT(a.size(), sizeof(tagEDIT2DFILEHEAD));
    ASSERT_EQ(a.size(), b.size());

    // The head byte for byte.
    std::vector<BYTE> head;
    // The layout is 10 bytes of magic, zeros up to 1070, the 4-byte tick count at 1070 to 1073,
    // then 12 bytes of origin and 28 of page, which ends at 1114. The origin comes before the
    // page.
    head.insert(head.end(), EDIT2D_FILE_MAGIC, EDIT2D_FILE_MAGIC + 10);
    head.resize(1070, 0);
    Append(head, uint32_t(0x01020304));
    Append(head, origin);
    Append(head, page);
    EXPECT_EQ(std::vector<BYTE>(a.begin(), a.begin() + 1114), head);
    // Two saves differ only in the tick count.
    for (size_t i = 0; i < a.size(); ++i) {
        if (i < 1070 || i > 1073) {
            ASSERT_EQ(a[i], b[i]) << i;
        }
    }
    // The tick went from 0x01020304 to 0x01030305. Stored low byte first, byte 1070 changes from
    // 04 to 05 and byte 1072 from 02 to 03, while the other two stay.
    EXPECT_EQ(b[1070], 0x05);
    EXPECT_EQ(b[1072], 0x03);

    auto loaded = MakeDoc();
    ASSERT_TRUE(loaded->OnOpenDocument(Path("b.dsn")));
    EXPECT_FALSE(loaded->IsModified());
    EXPECT_EQ(memcmp(&loaded->m_PageSet, &page, sizeof page), 0);
    EXPECT_EQ(memcmp(&loaded->m_UserOrigin, &origin, sizeof origin), 0);
    ASSERT_EQ(loaded->m_EleSet.GetEleNumber(), 3);
    for (int id = 0; id < 3; ++id) {
        const CDRect want = doc->m_EleSet.GetEleRect(id);
        const CDRect got = loaded->m_EleSet.GetEleRect(id);
        EXPECT_DOUBLE_EQ(got.left, want.left) << id;
        EXPECT_DOUBLE_EQ(got.right, want.right) << id;
        EXPECT_DOUBLE_EQ(got.top, want.top) << id;
        EXPECT_DOUBLE_EQ(got.bottom, want.bottom) << id;
        EXPECT_EQ(loaded->m_EleSet.GetEleColorIndex(id), 3);
    }
    EXPECT_EQ(loaded->m_HintLineSet.GetHintLineNumber(0), 1);
    EXPECT_DOUBLE_EQ(loaded->m_HintLineSet.GetHintLinePos(0, 0), 12.5);
    EXPECT_DOUBLE_EQ(loaded->m_HintLineSet.GetHintLinePos(0, 1), 7.0);
    // Saved again unchanged (at the same tick), it gives the same bytes.
    ASSERT_TRUE(loaded->OnSaveDocument(Path("c.dsn")));
    // The clock has not moved since b.dsn was written, so even the tick count matches. This also
    // covers what the getters above do not read, such as the last argument of AddNewHintLine.
    EXPECT_EQ(ReadAll(Native("c.dsn")), b);
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

// SetUp writes no parameter blocks, so the new document has nothing to read and both must come out
// zeroed.
TEST_F(DesignDocument, BlocksStartAtZeroWithoutASystemParameterFile) {
    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    const tagDEFSIZE zeroPage{};
    const tagDEFSIZE2 zeroOrigin{};
    EXPECT_EQ(memcmp(&doc->m_PageSet, &zeroPage, sizeof zeroPage), 0);
    EXPECT_EQ(memcmp(&doc->m_UserOrigin, &zeroOrigin, sizeof zeroOrigin), 0);
}

// A damaged head is refused whole and reported, instead of an empty drawing kept under the file's name.
TEST_F(DesignDocument, AFileWithoutTheMagicFailsToOpen) {
    auto source = MakeDoc();
    ASSERT_TRUE(source->OnNewDocument());
    AddSquare(*source, 0, 0, 10);
    ASSERT_TRUE(source->OnSaveDocument(Path("good.dsn")));
    const std::vector<BYTE> good = ReadAll(Native("good.dsn"));

    struct Case {
        const char* name;
        std::vector<BYTE> bytes;
    };
    std::vector<BYTE> lower = good;
    memcpy(lower.data(), "halvergate", 10);
    std::vector<BYTE> mixed = good;
    // Changes only the tenth byte, the last of the magic, so a comparison that stopped early would
    // let it through.
    mixed[9] = 'e';
    std::vector<BYTE> old = good;
    // Only the first 8 bytes change and the rest is still a good file of the current form.
    // OnOpenDocument refuses the older magic; the older form is read through SerializeOld.
    memcpy(old.data(), EDIT2D_OLD_FILE_MAGIC, 8);
    const Case cases[] = {
        {"lower case", lower},
        {"one letter", mixed},
        {"the older magic", old},
        {"shorter than the magic", {'H', 'A', 'L'}},
        {"cut inside the head", std::vector<BYTE>(good.begin(), good.begin() + 600)},
    };
    for (const Case& c : cases) {
        WriteAll(Native("bad.dsn"), c.bytes);
        winport::user::ClearMessageBoxes();
        auto doc = MakeDoc();
        // The document already holds an element, so the failed open is tried on one that is not
        // empty.
        AddSquare(*doc, 1, 1, 1);
        EXPECT_FALSE(doc->OnOpenDocument(Path("bad.dsn"))) << c.name;
        EXPECT_EQ(winport::user::MessageBoxes().size(), 1u) << c.name;
        // A refused open must leave the file on disk as it was.
        EXPECT_EQ(ReadAll(Native("bad.dsn")), c.bytes) << c.name;
    }
    // The bytes of the good file load.
    auto doc = MakeDoc();
    EXPECT_TRUE(doc->OnOpenDocument(Path("good.dsn")));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1);
}

// A save that fails keeps the file that was there.
TEST_F(DesignDocument, AFailedSaveLeavesTheOldFile) {
    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    AddSquare(*doc, 0, 0, 10);
    ASSERT_TRUE(doc->OnSaveDocument(Path("keep.dsn")));
    const std::vector<BYTE> before = ReadAll(Native("keep.dsn"));
    // An operator whose pending edits cannot be written stops the save.
    struct FailingTool : COperator {
        explicit FailingTool(CZoom2DView* view) : COperator(view, 41007, "") {}
        // Stands for a full disk while the pending edits are written. The exception leaves through
        // the document's save, which has to turn it into a FALSE result and one message.
        int SaveTempFile() override { AfxThrowFileException(CFileException::diskFull); }
    };
    CZoom2DView* view = dynamic_cast<CZoom2DView*>(RUNTIME_CLASS(CZoom2DView)->CreateObject());
    ASSERT_NE(view, nullptr);
    doc->AddView(view);
    FailingTool tool(view);
    MainWindow main;
    ASSERT_TRUE(main.Create(nullptr, "main"));
    main.oper = &tool;
    m_app.m_pMainWnd = &main;
    // The document now differs from the file, so unchanged bytes afterwards prove that nothing was
    // written over it.
    AddSquare(*doc, 5, 5, 5);
    EXPECT_FALSE(doc->OnSaveDocument(Path("keep.dsn")));
    EXPECT_EQ(ReadAll(Native("keep.dsn")), before);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_NE(winport::user::MessageBoxes()[0].text.find("keep.dsn"), std::string::npos);
    // No copy made for the abandoned save may stay beside the file.
    EXPECT_EQ(qdtest::SaveCopiesBeside(Native("keep.dsn")), 0);
    doc->RemoveView(view);
    delete view;
}

TEST_F(DesignDocument, StoringAsksTheMainWindowsNormalOperatorForItsPendingEdits) {
    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    auto other = MakeDoc();
    CZoom2DView* view = dynamic_cast<CZoom2DView*>(RUNTIME_CLASS(CZoom2DView)->CreateObject());
    CZoom2DView* otherView = dynamic_cast<CZoom2DView*>(RUNTIME_CLASS(CZoom2DView)->CreateObject());
    ASSERT_TRUE(view && otherView);
    doc->AddView(view);
    other->AddView(otherView);
    MainWindow main;
    ASSERT_TRUE(main.Create(nullptr, "main"));
    m_app.m_pMainWnd = &main;

    // The three tools differ only in their view: this document's, another document's, and none.
    // The unbound one must not be asked, since its SaveTempFile goes through the view.
    PendingTool mine(view), elsewhere(otherView), unbound(nullptr);
    struct Case {
        const char* name;
        COperator* oper;
        bool answers;
        int elements; // after the save, in the file
    } const cases[] = {
        {"bound to this document's view", &mine, true, 1},
        {"bound to another document's view", &elsewhere, true, 1},
        {"without a view", &unbound, true, 1},
        {"no operator", nullptr, true, 1},
        {"the main window does not answer", &mine, false, 1},
    };
    // The first case writes its square; every later save finds it already there.
    for (const Case& c : cases) {
        // Each case saves the same document again, so a second call to the first tool would put
        // two elements in the file.
        main.oper = c.oper;
        main.answers = c.answers;
        ASSERT_TRUE(doc->OnSaveDocument(Path("op.dsn"))) << c.name;
        auto back = MakeDoc();
        ASSERT_TRUE(back->OnOpenDocument(Path("op.dsn"))) << c.name;
        EXPECT_EQ(back->m_EleSet.GetEleNumber(), c.elements) << c.name;
    }
    // The element count cannot show a call to the second tool, whose square would go into the
    // other document, so the calls are counted too. The first tool's single call comes from the
    // first case; in the last case the window hides it.
    EXPECT_EQ(mine.saves, 1);
    EXPECT_EQ(elsewhere.saves, 0);
    EXPECT_EQ(unbound.saves, 0);
    // No main window at all.
    m_app.m_pMainWnd = nullptr;
    // With nobody to ask for an operator, the save still goes ahead.
    EXPECT_TRUE(doc->OnSaveDocument(Path("op.dsn")));
    doc->RemoveView(view);
    other->RemoveView(otherView);
    delete view;
    delete otherView;
}

// An older file: the 104-byte head, a body of version 101 or 102 with one square, then guide lines.
std::vector<BYTE> OldFile(DWORD version, const char* magic = EDIT2D_OLD_FILE_MAGIC) {
    // The order of the Append calls is the file layout, so a field moved here shifts all that
    // follows it. The guide lines are written for both versions, which lets the caller see whether
    // the reader goes on to them.
    std::vector<BYTE> out;
    tagEDIT2DOLDFILEHEAD head{};
    memcpy(head.szMagic, magic, 8);
    head.dRect[2] = 100;
    head.nValue100 = 9;
    Append(out, head);
    Append(out, uint32_t(version));
    Append(out, int32_t(1)); // next id
    tagDesignPalette palette{};
    // Three colours make index 2, the colour of the element below, the last one in the palette.
    palette.nColorNum = 3;
    palette.crColor[2] = RGB(9, 8, 7);
    Append(out, palette);
    Append(out, int32_t(1)); // elements
    const int32_t elementHead[5] = {0, ELESET_GRAPH, 0, 0, 60 + 8 + 70};
    Append(out, elementHead);
    Append(out, int32_t(14));
    Append(out, int32_t(1));
    tagELEATTRIBUTE attr;
    attr.color = 2;
    Append(out, attr);
    // The box of the line from (0,0) to (10,0), written as both x values and then both y values.
    for (double v : {0.0, 10.0, 0.0, 0.0})
        Append(out, v);
    Append(out, int32_t(1)); // rings
    Append(out, int32_t(1)); // figures
    Append(out, int32_t(0)); // ring attribute
    CRingArray line;
    line.AddLine(CDPoint(0, 0), CDPoint(10, 0));
    // Taken from a real ring array, so the record has the layout the program itself uses for a
    // figure.
    const tagFIGURE fig = line.GetFigure(0, 0);
    Append(out, fig);
    // Guide lines: one vertical line at 4.5, no horizontal lines.
    Append(out, int32_t(1));
    Append(out, 4.5);
    Append(out, int32_t(0));
    Append(out, int32_t(0));
    return out;
}

TEST_F(DesignDocument, OlderFilesReadTheirGuideLinesFromBodyVersion102) {
    // Both files end with the same guide line. Version 101 must leave it unread and give 0 lines,
    // and version 102 gives 1.
    for (DWORD version : {ELESET_OLD_BODY_FIRST, ELESET_OLD_BODY_HINT_LINES}) {
        WriteAll(Native("old.dsn"), OldFile(version));
        auto doc = MakeDoc();
        CFile file(Path("old.dsn"), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        // Called directly with an archive, since opening the file through the framework refuses
        // the older magic.
        doc->SerializeOld(ar);
        EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 1) << version;
        EXPECT_EQ(doc->m_EleSet.GetEleColorIndex(0), 2) << version;
        EXPECT_EQ(doc->m_HintLineSet.GetHintLineNumber(0), version >= 102 ? 1 : 0) << version;
    }
    // The wrong magic reads nothing and throws; storing writes nothing.
    WriteAll(Native("old.dsn"), OldFile(ELESET_OLD_BODY_HINT_LINES, "TAVREN6?"));
    auto doc = MakeDoc();
    {
        CFile file(Path("old.dsn"), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        try {
            doc->SerializeOld(ar);
            ADD_FAILURE() << "no exception";
        } catch (CArchiveException* e) {
            // The framework throws exceptions as pointers, and the catcher has to release them.
            e->Delete();
        }
        EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 0);
    }
    {
        CFile file(Path("empty.dsn"), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        doc->SerializeOld(ar);
        // Closing flushes the archive's buffer, so the length checked next would include anything
        // SerializeOld had stored.
        ar.Close();
        EXPECT_EQ(file.GetLength(), 0u);
    }
}

TEST_F(DesignDocument, PrintDataGivesOneElementPerGroup) {
    auto doc = MakeDoc();
    ASSERT_TRUE(doc->OnNewDocument());
    // The import gives its elements the palette's current colour, which the loop below reads back
    // as index 5.
    doc->GetDesignPalette()->nCurrIndex = 5;
    doc->ReadPrintData(PRINTDATA_MODE_PLOTTER, PRINTDATA_FIXTURE);
    ASSERT_EQ(doc->m_EleSet.GetEleNumber(), 2);
    for (int id = 0; id < 2; ++id) {
        EXPECT_EQ(doc->m_EleSet.GetEleColorIndex(id), 5);
        EXPECT_EQ(doc->m_EleSet.GetElePage(id), 0) << id; // every figure on the page it was drawn on
        CRingArray rings;
        doc->m_EleSet.GetRealGraphRing(rings, id);
        EXPECT_EQ(rings.GetRingNumbers(), 1);
    }
    // Each element holds its group's rings as the reader gives them.
    CFile plot(PRINTDATA_FIXTURE, CFile::modeRead);
    std::vector<BYTE> buffer(PRINTDATA_BUFFER_SIZE);
    // File position, buffer and state carry over from one call to the next, so they live outside
    // the loop; the second call goes on to the second group.
    int state = 0;
    for (int id = 0; id < 2; ++id) {
        CRingArray group;
        GetPrintData(group, plot, buffer.data(), PRINTDATA_BUFFER_SIZE, state, PRINTDATA_MODE_PLOTTER);
        const CDRect want = group.GetOutRect();
        const CDRect got = doc->m_EleSet.GetEleRect(id);
        EXPECT_DOUBLE_EQ(got.left, want.left) << id;
        EXPECT_DOUBLE_EQ(got.right, want.right) << id;
        EXPECT_DOUBLE_EQ(got.top, want.top) << id;
        EXPECT_DOUBLE_EQ(got.bottom, want.bottom) << id;
    }
    // A file that cannot be opened leaves the two imported elements as they are.
    doc->ReadPrintData(PRINTDATA_MODE_PLOTTER, Path("missing.plt"));
    EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2);

    // A file whose later group goes past the import's bound (1 000 000 mm) adds none of its groups, in either
    // mode, and says why.
    std::ofstream(Native("far.plt"), std::ios::binary) << "IN;SP1;PU0,0;PD400,400;SP2;PU0,0;PD0,-40000001;";
    // At the 40 plotter units per millimetre of HPGL, the first group reaches 10 mm and the second
    // 40000001 / 40 = 1 000 000.025 mm, just past the bound. The count staying at 2 shows that the
    // first group, though within the bound, was not added either.
    for (const int mode : {PRINTDATA_MODE_PLOTTER, PRINTDATA_MODE_MIRROR_Y}) {
        // Drops earlier messages, so the count of one belongs to this mode alone.
        winport::user::ClearMessageBoxes();
        doc->ReadPrintData(mode, Path("far.plt"));
        EXPECT_EQ(doc->m_EleSet.GetEleNumber(), 2) << mode;
        ASSERT_EQ(winport::user::MessageBoxes().size(), 1u) << mode;
        EXPECT_EQ(winport::user::MessageBoxes()[0].text,
                  std::string((const char*)Path("far.plt")) + " was not imported: " + IMPORT_COORD_REFUSAL + ".");
    }
}

} // namespace
