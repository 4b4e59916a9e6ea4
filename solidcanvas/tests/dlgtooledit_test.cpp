// The tool editor: choosing, adding, changing and deleting tools through the dialog, the shape's edits,
// the picture buttons and the shape picture.
#include "toolfolder.h"

namespace {

using winport::user::Click;
using winport::user::Type;

// Each test scripts a user: a driver is queued, SlctTool opens the dialog, and the driver acts on
// it until a click on OK or Cancel ends it. The results are then read back from the library
// records.
class ToolEditor : public ToolFolderTest {
protected:
    // The scripted user is reset after the base fixture is ready and again before the base is torn
    // down, so a queued answer or driver cannot leak into the next test.
    void SetUp() override {
        ToolFolderTest::SetUp();
        winport::user::Reset();
    }
    void TearDown() override {
        winport::user::Reset();
        ToolFolderTest::TearDown();
    }
    // Runs SlctTool(n) with this driver acting on the dialog.
    int Choose(int n, std::function<void(CDialog&)> driver) {
        // The driver has to be queued before SlctTool, because that call does not return until the
        // dialog is closed. A driver that ends without clicking IDOK or IDCANCEL leaves nothing to
        // close it.
        winport::user::OnNextModal(IDD_TOOL_EDIT, std::move(driver));
        return SlctTool(n);
    }
    static CListBox& List(CDialog& dlg) { return *static_cast<CListBox*>(dlg.GetDlgItem(IDC_LISTTOOLNAME)); }
    // The names come in list order, so comparing the vectors checks the order of the rows as well
    // as their texts.
    static std::vector<std::string> Names(CDialog& dlg) {
        std::vector<std::string> out;
        for (int i = 0; i < List(dlg).GetCount(); ++i) {
            CString s;
            List(dlg).GetText(i, s);
            out.push_back((LPCTSTR)s);
        }
        return out;
    }
    static CString Text(CDialog& dlg, int id) {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    // Two flat tools, a V-cone and a ball.
    void AddMixed() {
        // AddToolPara takes a modifiable reference and writes the slot into nID, so the tools need
        // to be named objects. In an empty library they get slots 0 to 3: flat 3, vee 6, flat 6,
        // ball 2.
        std::vector<tagTOOLPARA> tools = {
            MakeTool("flat 3", TOOL_SHAPE_FLAT, 3), MakeTool("vee 6", TOOL_SHAPE_VCONE, 6, 0.2, 0, 30),
            MakeTool("flat 6", TOOL_SHAPE_FLAT, 6), MakeTool("ball 2", TOOL_SHAPE_BALL, 2, 0, 1)};
        for (tagTOOLPARA& t : tools)
            AddToolPara(t);
    }
};

TEST_F(ToolEditor, OkOnAListedToolChoosesItUnlessItWasChanged) {
    AddMixed();
    // Unchanged: the listed tool, nothing added.
    EXPECT_EQ(Choose(2,
                     [](CDialog& dlg) {
                         // The list holds tools of the current shape, so rows and slots differ:
                         // slot 2, "flat 6", is row 1. The value returned by Choose is the slot.
                         EXPECT_EQ(Names(dlg), (std::vector<std::string>{"flat 3", "flat 6"}));
                         EXPECT_EQ(List(dlg).GetCurSel(), 1);
                         EXPECT_EQ(Text(dlg, IDC_EDITTOOLNAME), "flat 6");
                         EXPECT_EQ(Text(dlg, IDC_EDITTOPWIDTH), "6");
                         Click(&dlg, IDOK);
                     }),
              2);
    EXPECT_EQ(StoredCount(), 4);

    // Another item picked, its top width changed: a new tool of that name.
    EXPECT_EQ(Choose(2,
                     [](CDialog& dlg) {
                         winport::user::Select(&dlg, IDC_LISTTOOLNAME, 0);
                         EXPECT_EQ(Text(dlg, IDC_EDITTOPWIDTH), "3");
                         // Row 0 is slot 0, "flat 3". With 4.5 in place of 3 the values no longer
                         // match it, so OK adds a record; slots 0 to 3 are all in use, which makes
                         // the new one slot 4.
                         Type(&dlg, IDC_EDITTOPWIDTH, "4.5");
                         Click(&dlg, IDOK);
                     }),
              4);
    EXPECT_EQ(StoredCount(), 5);
    // The name was not edited, so two records now share "flat 3". Names are not unique in the
    // library; the slot tells the tools apart.
    EXPECT_STREQ(StoredRecord(4).szName, "flat 3");
    EXPECT_EQ(StoredRecord(4).dTopWidth, 4.5);
    EXPECT_EQ(StoredRecord(0).dTopWidth, 3.0); // the listed tool stays as it was

    // A value the shape does not show is no change.
    EXPECT_EQ(Choose(0,
                     [](CDialog& dlg) {
                         // IsSameToolPara compares flat tools by top width alone, so an angle of
                         // 12 makes no difference and slot 0 is returned.
                         Type(&dlg, IDC_EDITANGLE, "12");
                         Click(&dlg, IDOK);
                     }),
              0);
    EXPECT_EQ(StoredCount(), 5);

    // Cancel chooses nothing and stores nothing.
    EXPECT_EQ(Choose(0,
                     [](CDialog& dlg) {
                         Type(&dlg, IDC_EDITTOPWIDTH, "8");
                         Click(&dlg, IDCANCEL);
                     }),
              -1);
    EXPECT_EQ(StoredCount(), 5);
}

TEST_F(ToolEditor, OkWithNoToolOfTheShapeAddsTheDialogsTool) {
    // An empty library.
    EXPECT_EQ(Choose(0,
                     [](CDialog& dlg) {
                         EXPECT_EQ(List(dlg).GetCount(), 0);
                         Type(&dlg, IDC_EDITTOOLNAME, "first");
                         Type(&dlg, IDC_EDITTOPWIDTH, "2");
                         Type(&dlg, IDC_EDITBOTTOMWIDTH, "3");
                         Type(&dlg, IDC_EDITANGLE, "45");
                         Click(&dlg, IDOK);
                     }),
              0);
    // An ASSERT, since reading record 0 below makes sense only when one was stored.
    ASSERT_EQ(StoredCount(), 1);
    const tagTOOLPARA first = StoredRecord(0);
    EXPECT_EQ(first.nID, 0);
    EXPECT_STREQ(first.szName, "first");
    // No shape was picked in the dialog, so with an empty library it starts on the V-cone.
    EXPECT_EQ(first.nToolType, TOOL_SHAPE_VCONE);
    EXPECT_EQ(first.dTopWidth, 3.0); // the top width is held at least the bottom width
    EXPECT_EQ(first.dAngle, 45.0);

    // A shape of which the library holds no tool.
    AddMixed();
    // The library now holds first, flat 3, vee 6, flat 6 and ball 2 in slots 0 to 4. Slot 1 opens
    // the dialog on the flat shape, and the added tool becomes slot 5.
    EXPECT_EQ(Choose(1,
                     [](CDialog& dlg) {
                         // The radio button ids rise by two from one shape code to the next.
                         winport::user::Check(&dlg, IDC_RADIOTOOL1 + 2 * TOOL_SHAPE_BULLNOSE);
                         EXPECT_EQ(List(dlg).GetCount(), 0);
                         Type(&dlg, IDC_EDITTOOLNAME, "bull");
                         Type(&dlg, IDC_EDITTOPWIDTH, "1");
                         // Width 1 with radius 1 would make the flat part T - 2R equal to -1, so
                         // the stored width is raised to 2 x 1 = 2.
                         Type(&dlg, IDC_EDITRADIUS, "1");
                         Click(&dlg, IDOK);
                     }),
              5);
    EXPECT_EQ(StoredRecord(5).nToolType, TOOL_SHAPE_BULLNOSE);
    EXPECT_EQ(StoredRecord(5).dTopWidth, 2.0); // at least twice the corner radius
}

TEST_F(ToolEditor, AddChangeAndDeleteButtons) {
    AddMixed();
    // The result of Choose is ignored: these buttons write to the library at once, so the records
    // are checked while the dialog is still open.
    Choose(0, [this](CDialog& dlg) {
        // Add: appended to the list, selected.
        Type(&dlg, IDC_EDITTOOLNAME, "flat 9");
        Type(&dlg, IDC_EDITTOPWIDTH, "9");
        Click(&dlg, IDC_BTTNADDTOOL);
        EXPECT_EQ(Names(dlg), (std::vector<std::string>{"flat 3", "flat 6", "flat 9"}));
        EXPECT_EQ(List(dlg).GetCurSel(), 2);
        // The item data carries the slot. Row 2 is slot 4, because the V-cone and the ball take up
        // slots 1 and 3 without being listed.
        EXPECT_EQ(List(dlg).GetItemData(2), 4u);
        EXPECT_EQ(StoredCount(), 5);

        // Change: written over the selected tool.
        winport::user::Select(&dlg, IDC_LISTTOOLNAME, 1);
        // Row 1 is "flat 6" in slot 2. Change must keep the record's slot and number and replace
        // its values.
        Type(&dlg, IDC_EDITTOPWIDTH, "6.5");
        Click(&dlg, IDC_BTTNCHANGETOOL);
        EXPECT_EQ(StoredRecord(2).dTopWidth, 6.5);
        EXPECT_EQ(StoredRecord(2).nID, 2);

        // Delete answered No, then Yes.
        winport::user::AnswerNextMessageBox(IDNO);
        // The answer is queued before the click because the message box opens and closes inside
        // it.
        Click(&dlg, IDC_BTTNDELTOOL);
        EXPECT_EQ(StoredRecord(2).nID, 2);
        auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The masks leave the button set and the icon, so other flags, such as the default button,
        // do not matter here.
        EXPECT_EQ(boxes[0].type & (MB_TYPEMASK | MB_ICONMASK), (UINT)(MB_YESNO | MB_ICONEXCLAMATION));
        winport::user::AnswerNextMessageBox(IDYES);
        Click(&dlg, IDC_BTTNDELTOOL);
        // Deleting negates the number and leaves the record where it is, so later slots do not
        // move. AddToolPara reuses the first slot with a negative number.
        EXPECT_EQ(StoredRecord(2).nID, -2);
        EXPECT_EQ(Names(dlg), (std::vector<std::string>{"flat 3", "flat 9"}));

        // The first record, deleted, stays hidden.
        winport::user::Select(&dlg, IDC_LISTTOOLNAME, 0);
        winport::user::AnswerNextMessageBox(IDYES);
        Click(&dlg, IDC_BTTNDELTOOL);
        // Slot 0 needs its own mark: -0 is still 0, which would read as a live tool.
        EXPECT_EQ(StoredRecord(0).nID, TOOL_ID_DELETED_FIRST);
        EXPECT_EQ(Names(dlg), (std::vector<std::string>{"flat 9"}));
        // Cancel does not undo what the buttons have already stored.
        Click(&dlg, IDCANCEL);
    });
}

TEST_F(ToolEditor, EachShapeShowsItsEdits) {
    // The flags match the values that the width functions and IsSameToolPara read for each shape,
    // such as angle, bottom width and radius for the tipped cone.
    const struct {
        int shape;
        bool angleAndBottom, radius;
    } cases[] = {{TOOL_SHAPE_VCONE, true, false},
                 {TOOL_SHAPE_FLAT, false, false},
                 {TOOL_SHAPE_BALL, false, true},
                 {TOOL_SHAPE_BULLNOSE, false, true},
                 {TOOL_SHAPE_TIPPEDCONE, true, true}};
    Choose(0, [&](CDialog& dlg) {
        for (const auto& c : cases) {
            winport::user::Check(&dlg, IDC_RADIOTOOL1 + 2 * c.shape);
            auto visible = [&](int id) { return dlg.GetDlgItem(id)->IsWindowVisible() != FALSE; };
            // Each edit is checked together with a second control that has to appear and vanish
            // with it.
            EXPECT_TRUE(visible(IDC_EDITTOPWIDTH) && visible(2006)) << c.shape;
            EXPECT_EQ(visible(IDC_EDITANGLE) && visible(2008), c.angleAndBottom) << c.shape;
            EXPECT_EQ(visible(IDC_EDITBOTTOMWIDTH) && visible(2012), c.angleAndBottom) << c.shape;
            EXPECT_EQ(visible(IDC_EDITRADIUS) && visible(2010), c.radius) << c.shape;
            // The two checks above are also false when just one of a pair is visible. This one
            // fails if either edit is left showing for a shape without angle and bottom width.
            EXPECT_EQ(visible(IDC_EDITANGLE) || visible(IDC_EDITBOTTOMWIDTH), c.angleAndBottom) << c.shape;
        }
        Click(&dlg, IDCANCEL);
    });
}

// A bitmap strip of one colour per cell, registered under this id. (The cells at 30 and 57 overlap by a
// column; each cell is checked away from it.)
void RegisterStrip(UINT id, int shift) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(150, 30, 1, 32, nullptr);
    CBitmap* old = dc.SelectObject(&bm);
    const int cellX[] = {0, 30, 57, 86, 113};
    // Red encodes the cell and the strip: shape 2 gives 80 in one strip and 81 in the other, so
    // one pixel shows which cell of which strip was drawn. Rows start at 1, leaving row 0
    // uncoloured.
    for (int shape = 0; shape < 5; ++shape)
        dc.FillSolidRect(cellX[shape], 1, 28, 28, RGB(40 * shape + shift, 100, 200));
    // The bitmap is taken out of the DC before its bits are read, as GDI requires for reading
    // bitmap bits.
    dc.SelectObject(old);
    std::vector<BYTE> dib;
    ASSERT_TRUE(PackedDIBFromBitmap((HBITMAP)bm.m_hObject, 24, dib));
    ASSERT_TRUE(RegisterBitmapResource(MAKEINTRESOURCE(id), dib.data(), dib.size()));
}

TEST_F(ToolEditor, PictureButtonsAndTheShapePicture) {
    RegisterStrip(IDB_TOOL_OTHER, 0);
    RegisterStrip(IDB_TOOL_CURRENT, 1);
    // The flat tool's picture, "Tool2.bmp", 6 x 4 pixels of one colour.
    HDIB picture = CreateNullDIB(6, 4, 0, RGB(12, 34, 56));
    ASSERT_TRUE(WriteBmpFileFromGlobal(Native("Tool2.bmp").c_str(), picture));
    GlobalFree(picture);
    AddMixed();
    Choose(0, [](CDialog& dlg) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateBitmap(40, 40, 1, 32, nullptr);
        CBitmap* old = dc.SelectObject(&bm);
        for (int shape = 0; shape < 5; ++shape) {
            dc.FillSolidRect(0, 0, 40, 40, RGB(255, 255, 255));
            // The button draws into the test's own DC, so its picture can be read at the origin
            // without the dialog around it.
            winport::SendDrawItem(dlg.GetDlgItem(IDC_BTTNTOOL1 + 2 * shape)->m_hWnd, dc.m_hDC);
            const int shift = shape == TOOL_SHAPE_FLAT ? 1 : 0; // the current shape from the other strip
            EXPECT_EQ(dc.GetPixel(0, 0), RGB(40 * shape + shift, 100, 200)) << shape;
            // Column 26, not 27: in the cell at 30, column 27 is strip column 57, which the next
            // cell has painted over. (28, 28) is the first point outside a 28 x 28 picture.
            EXPECT_EQ(dc.GetPixel(26, 27), RGB(40 * shape + shift, 100, 200)) << shape;
            EXPECT_EQ(dc.GetPixel(28, 28), RGB(255, 255, 255)) << shape;
        }
        dc.SelectObject(old);

        dlg.Invalidate();
        dlg.UpdateWindow();
        {
            // The inner scope releases the client DC before the dialog is painted again.
            CClientDC client(&dlg);
            EXPECT_EQ(client.GetPixel(200, 100), RGB(12, 34, 56));
            // The 6 x 4 picture at (200, 100) covers columns 200 to 205 and rows 100 to 103, so
            // this is its last pixel, and 206 and 199 lie just outside.
            EXPECT_EQ(client.GetPixel(205, 103), RGB(12, 34, 56));
            EXPECT_NE(client.GetPixel(206, 103), RGB(12, 34, 56));
            EXPECT_NE(client.GetPixel(199, 100), RGB(12, 34, 56));
        }
        // No picture for the ball: the area stays as it was.
        winport::user::Check(&dlg, IDC_RADIOTOOL1 + 2 * TOOL_SHAPE_BALL);
        {
            CClientDC client(&dlg);
            client.FillSolidRect(195, 95, 20, 20, RGB(1, 1, 1));
        }
        // A repaint that erased the background or drew the flat tool's picture again would wipe
        // out the marker colour.
        dlg.Invalidate();
        dlg.UpdateWindow();
        CClientDC client(&dlg);
        EXPECT_EQ(client.GetPixel(200, 100), RGB(1, 1, 1));
        Click(&dlg, IDCANCEL);
    });
}

} // namespace
