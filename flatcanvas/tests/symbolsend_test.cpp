// Sending the shape under the cursor to a symbol library: the symbol to replace is the one the position
// held when OK was pressed. Another program may change the library while the command's message is on the
// screen (after OK); the symbol chosen is then replaced where it still stands, or nothing is and the user is
// told. A replace never turns into an insert, and never takes a symbol away without putting the shape in.
#include "dlgsendtosymbol.h"
#include "edit2ddoc.h"
#include "edit2dview.h"
#include "eleset.h"
#include "shapelibrary.h"
#include "shareduibase.h"
#include "tooldlgpara.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace winport::user;

namespace {

class SymbolView : public CEdit2DView {
public:
    using CEdit2DView::m_nCursorEleID;
};

// A rectangle w x 10 as a symbol's rings: each letter of the library is a rectangle of its own width.
void AddRectangle(CRingArray& rings, double w) {
    rings.AddRectangle(CDPoint(0, 0), CDPoint(w, 10), 0);
}

class SymbolSendTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        winport::user::Reset();
        std::filesystem::create_directories(m_native + "/symbols");
        CString ini = "baseset.ini", program;
        GetINIFileName(ini);
        GetINIFileName(program);
        WritePrivateProfileString("SYMBOL PATH", "Mine", Folder() + "\\symbols", ini);
        WritePrivateProfileString("DEF SYMBOL", "PATH", Folder() + "\\symbols", program);

        m_doc.reset(dynamic_cast<CEdit2DDoc*>(RUNTIME_CLASS(CEdit2DDoc)->CreateObject()));
        ASSERT_NE(m_doc, nullptr);
        m_view = std::make_unique<SymbolView>();
        m_doc->AddView(m_view.get());
        ASSERT_TRUE(m_view->Create(nullptr, "edit", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 600), &m_main,
                                   AFX_IDW_PANE_FIRST));
        AddShapeUnderCursor();
    }
    // The shape under the cursor: a frame 70 x 10, a width no letter of the library has.
    void AddShapeUnderCursor() {
        CRingArray frame;
        AddRectangle(frame, 70);
        CDRect rect = frame.GetOutRect();
        tagELEATTRIBUTE attr;
        attr.color = 0;
        CEleSet& set = m_doc->m_EleSet;
        const int index = MorGetGraphSet(&set)->AddRingArray(0, frame, rect, &attr, 1, 14);
        m_view->m_nCursorEleID = set.AddAnEle(MorGetGraphSetIndex(&set), index, 0, 0);
        ASSERT_GE(m_view->m_nCursorEleID, 0);
    }
    void TearDown() override {
        m_view.reset();
        m_doc.reset();
        winport::user::Reset();
        ZoomViewTest::TearDown();
    }

    // A new library "Lib.smb" holding the letters, each a rectangle of its own width.
    CString MakeLibrary(const std::string& letters) {
        CString name = "Lib.smb";
        EXPECT_TRUE(CreateNewSymbolmanage(Folder() + "\\symbols", name, "Lib"));
        for (char letter : letters)
            EXPECT_TRUE(Add(name, letter));
        return name;
    }
    // Adds a letter as the last symbol and learns its record.
    bool Add(const CString& library, char letter) {
        CRingArray rings;
        AddRectangle(rings, 10.0 * (letter - 'A' + 1));
        if (!AddNewSymbolManage(library, rings))
            return false;
        tagSymbolManageHead head{};
        SymbolOnList last;
        if (!GetSymbolManageHead(library, head) || !ReadSymbolOnList(library, head.nCount - 1, last))
            return false;
        m_letters[last.record] = letter;
        return true;
    }
    // The library's symbols as letters; "N" for the shape sent, "?" for a record never made here.
    std::string Listing(const CString& library) {
        tagSymbolManageHead head{};
        if (!GetSymbolManageHead(library, head))
            return "(unreadable)";
        std::string text;
        for (int i = 0; i < head.nCount; ++i) {
            SymbolOnList symbol;
            if (!ReadSymbolOnList(library, i, symbol))
                return text + "(unreadable)";
            const auto found = m_letters.find(symbol.record);
            text += found != m_letters.end() ? found->second : 'N';
        }
        return text;
    }

    // Runs the command with the library, the mode and the position chosen in the dialog; `meanwhile` is
    // what another program does to the library after OK was pressed, while the command is still going.
    void Send(int mode, int position, const std::function<void()>& meanwhile) {
        OnNextModal(IDD_DLGSENDTOSYMBOL, [&](CDialog& d) {
            Select(&d, IDC_SYMBOL_FOLDERS, 0);
            Select(&d, IDC_SYMBOL_FILES, 0);
            Check(&d, mode == SYMBOL_MODE_REPLACE ? IDC_SYMBOL_MODE_REPLACE : IDC_SYMBOL_MODE);
            Type(&d, IDC_SYMBOL_POSITION, std::to_string(position).c_str());
            Click(&d, IDOK);
            ASSERT_TRUE(flatcanvas::EndedWithOk(d));
            if (meanwhile)
                meanwhile();
        });
        ClearMessageBoxes();
        m_view->OnEditSendtoSymbol();
    }

    std::unique_ptr<CEdit2DDoc> m_doc;
    std::unique_ptr<SymbolView> m_view;
    std::map<std::vector<BYTE>, char> m_letters;
};

TEST_F(SymbolSendTest, AReplaceActsOnTheSymbolChosenOrOnNothingAndSaysWhy) {
    struct Case {
        const char* name;
        int mode;
        std::function<void(const CString&)> meanwhile; // another program, after OK
        const char* after;                             // the library afterwards
        bool toldNotReplaced;
    };
    const Case cases[] = {
        {"nothing changes", SYMBOL_MODE_REPLACE, nullptr, "ANCD", false},
        {"the symbol before it deleted: it moves up", SYMBOL_MODE_REPLACE,
         [](const CString& lib) { ASSERT_TRUE(DelSymbolManage(lib, 0)); }, "BCD", true},
        {"a symbol inserted before it: it moves down", SYMBOL_MODE_REPLACE,
         [this](const CString& lib) {
             ASSERT_TRUE(Add(lib, 'X'));
             ASSERT_TRUE(MoveSymbol(lib, 4, 1));
         },
         "AXBCD", true},
        {"it was deleted", SYMBOL_MODE_REPLACE,
         [](const CString& lib) { ASSERT_TRUE(DelSymbolManage(lib, 1)); }, "ACD", true},
        {"another program replaced it", SYMBOL_MODE_REPLACE,
         [this](const CString& lib) {
             ASSERT_TRUE(Add(lib, 'Y'));
             ASSERT_TRUE(MoveSymbol(lib, 4, 1));
             ASSERT_TRUE(DelSymbolManage(lib, 2));
         },
         "AYCD", true},
        {"the list written again the same (moved away and back)", SYMBOL_MODE_REPLACE,
         [](const CString& lib) {
             ASSERT_TRUE(MoveSymbol(lib, 1, 3));
             ASSERT_TRUE(MoveSymbol(lib, 3, 1));
         },
         "ANCD", false},
        {"insert, nothing changes", SYMBOL_MODE_INSERT, nullptr, "ANBCD", false},
        // An insert goes in at the place chosen; it takes nothing away, whatever stands there now.
        {"insert, the symbol before the place deleted", SYMBOL_MODE_INSERT,
         [](const CString& lib) { ASSERT_TRUE(DelSymbolManage(lib, 0)); }, "BNCD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_letters.clear();
        const CString lib = MakeLibrary("ABCD");
        Send(c.mode, 2, [&] {
            if (c.meanwhile)
                c.meanwhile(lib);
        });
        EXPECT_EQ(Listing(lib), c.after);
        const std::vector<MessageBoxRecord> boxes = MessageBoxes();
        ASSERT_GE(boxes.size(), 1u);
        // The message names the library and what is done to it.
        EXPECT_EQ(boxes[0].text.find(std::string(lib)), 0u) << boxes[0].text;
        EXPECT_NE(
            boxes[0].text.find(c.mode == SYMBOL_MODE_REPLACE ? "replaces symbol 2" : "inserted as symbol 2"),
            std::string::npos)
            << boxes[0].text;
        ASSERT_EQ(boxes.size(), c.toldNotReplaced ? 2u : 1u);
        if (c.toldNotReplaced) {
            EXPECT_NE(
                boxes[1].text.find("Symbol 2 of " + std::string(lib) + " was not replaced: another program"),
                std::string::npos)
                << boxes[1].text;
        }
    }
}

// A position past the last symbol names none to replace: the dialog says so and stays open; nothing is
// added at the end in its place. A library that is gone after OK is told, and nothing is made in its place.
TEST_F(SymbolSendTest, NoSymbolToReplaceOrNoLibraryIsToldAndNothingIsAdded) {
    const CString lib = MakeLibrary("AB");
    for (int position : {3, 1000}) {
        SCOPED_TRACE(position);
        bool stayedOpen = false;
        OnNextModal(IDD_DLGSENDTOSYMBOL, [&](CDialog& d) {
            Select(&d, IDC_SYMBOL_FILES, 0);
            Check(&d, IDC_SYMBOL_MODE_REPLACE);
            Type(&d, IDC_SYMBOL_POSITION, std::to_string(position).c_str());
            ClearMessageBoxes();
            Click(&d, IDOK);
            stayedOpen = !d.HasEnded();
            ASSERT_EQ(MessageBoxes().size(), 1u);
            EXPECT_NE(MessageBoxes()[0].text.find("holds no symbol " + std::to_string(position) +
                                                  " to replace: it holds 2"),
                      std::string::npos)
                << MessageBoxes()[0].text;
            Click(&d, IDCANCEL);
        });
        m_view->OnEditSendtoSymbol();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Listing(lib), "AB");
    }

    // The element taken away (an undo, another command) while the dialog was open: nothing is sent.
    Send(SYMBOL_MODE_REPLACE, 1, [&] { ASSERT_TRUE(m_doc->m_EleSet.RemoveEle(m_view->m_nCursorEleID)); });
    EXPECT_EQ(Listing(lib), "AB");
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_NE(MessageBoxes()[0].text.find("element chosen is no longer in the drawing"), std::string::npos)
        << MessageBoxes()[0].text;
    AddShapeUnderCursor();

    for (int mode : {SYMBOL_MODE_REPLACE, SYMBOL_MODE_INSERT}) {
        SCOPED_TRACE(mode);
        const std::string native = m_native + "/symbols/Lib.smb";
        Send(mode, 1, [&] { std::filesystem::remove(native); });
        EXPECT_FALSE(std::filesystem::exists(native));
        const std::vector<MessageBoxRecord> boxes = MessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[1].text.find("could not be read or written"), std::string::npos) << boxes[1].text;
        m_letters.clear();
        MakeLibrary("AB");
    }
}

} // namespace
