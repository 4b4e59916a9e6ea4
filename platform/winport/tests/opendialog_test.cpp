// The open dialog as a call: scripted answers, the hook's dialog from a named template, selection
// notifications with the selected path, and the extended errors.
#include "winport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HookLog {
    std::vector<UINT> messages;
    std::vector<std::string> paths; // what CDM_GETFILEPATH gave at each selection
    LPARAM initParam = 0;
    bool templateControl = false;
};
// Hook is a free function and finds the running test's log through this pointer. SetUp aims it at
// the fixture's member and TearDown clears it, so the hook must not run outside a test.
HookLog* g_log = nullptr;

UINT_PTR CALLBACK Hook(HWND dlg, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        g_log->messages.push_back(message);
        g_log->initParam = lParam;
        g_log->templateControl = ::GetDlgItem(dlg, 1003) != nullptr;
        // An object on the open dialog must not take its messages away.
        CWnd::FromHandle(::GetParent(dlg));
    } else if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == CDN_SELCHANGE) {
        g_log->messages.push_back(CDN_SELCHANGE);
        // Eight bytes hold seven characters and the zero, while the message returns the size the
        // whole path needs: C:\a.txt has 8 characters, so need is 9 and path holds C:\a.tx.
        char path[8] = "";
        const LRESULT need = ::SendMessage(::GetParent(dlg), CDM_GETFILEPATH, sizeof path, (LPARAM)path);
        g_log->paths.push_back(std::string(path) + "/" + std::to_string(need));
    }
    return 0;
}

class OpenDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        winport::user::Reset();
        g_log = &log;
        winport::DialogTemplate t;
        t.items = {{1003, "Static", "", SS_OWNERDRAW, 0, 0, 50, 40}};
        // Registered with capitals and asked for below as previewpart, so the lookup has to ignore
        // case.
        winport::RegisterNamedDialogTemplate("PreviewPart", t);
        ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        // Pairs of description and pattern, each string closed by a zero; the literal's own
        // terminator supplies the second zero that ends the list. nFilterIndex counts the pairs
        // from 1, so 2 is All.
        ofn.lpstrFilter = "Text(*.txt)\0*.txt\0All(*.*)\0*.*\0";
        ofn.nFilterIndex = 2;
        ofn.lpstrInitialDir = "C:\\start";
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
        ofn.lpfnHook = Hook;
        ofn.lpTemplateName = "previewpart";
    }
    void TearDown() override {
        winport::UnregisterNamedDialogTemplate("PreviewPart");
        winport::user::Reset();
        g_log = nullptr;
    }
    HookLog log;
    // ofn points at this buffer, and so does a copy of ofn, which is why the failure test can look
    // here for text written through the copy.
    char file[MAX_PATH] = "";
    OPENFILENAME ofn{};
};

TEST_F(OpenDialogTest, TheHookSeesEverySelectionAndTheAnswerIsCopied) {
    winport::user::FileDialogAnswer a;
    a.paths = {"C:\\dir.x\\chosen.plt"};
    a.filterIndex = 1;
    a.selections = {"C:\\a.txt", "C:\\longer.txt"};
    int after = 0;
    a.afterSelection = [&](HWND hook, const std::string&) { after += ::GetDlgItem(hook, 1003) != nullptr; };
    winport::user::AnswerNextFileDialog(a);
    ASSERT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "C:\\dir.x\\chosen.plt");
    // The name starts at index 9, after the last backslash, and the extension at 16, after the
    // last dot; the dot in dir.x belongs to the folder and does not count.
    EXPECT_EQ(ofn.nFileOffset, 9);
    EXPECT_EQ(ofn.nFileExtension, 16);
    EXPECT_EQ(ofn.nFilterIndex, 1u);
    EXPECT_EQ(log.messages, (std::vector<UINT>{WM_INITDIALOG, CDN_SELCHANGE, CDN_SELCHANGE}));
    EXPECT_EQ(log.initParam, (LPARAM)&ofn);
    EXPECT_TRUE(log.templateControl);
    EXPECT_EQ(log.paths, (std::vector<std::string>{"C:\\a.tx/9", "C:\\long/14"})); // cut to the buffer
    EXPECT_EQ(after, 2);
    const auto seen = winport::user::CommonDialogs();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].kind, "open");
    EXPECT_EQ(seen[0].initialDir, "C:\\start");
    EXPECT_EQ(seen[0].filterIndex, 2u);
    EXPECT_EQ(seen[0].templateName, "previewpart");
}

TEST_F(OpenDialogTest, CancelAndFailuresAnswerFalse) {
    const struct {
        const char* what;
        void (*change)(OPENFILENAME&);
        DWORD error;
    } cases[] = {
        {"cancel", [](OPENFILENAME&) {}, 0},
        {"size", [](OPENFILENAME& o) { o.lStructSize = 88; }, CDERR_STRUCTSIZE},
        {"no hook", [](OPENFILENAME& o) { o.lpfnHook = nullptr; }, CDERR_NOHOOK},
        {"no template", [](OPENFILENAME& o) { o.lpTemplateName = "Missing"; }, CDERR_FINDRESFAILURE},
        {"small buffer", [](OPENFILENAME& o) { o.nMaxFile = 4; }, FNERR_BUFFERTOOSMALL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OPENFILENAME o = ofn;
        c.change(o);
        // The failing cases get a ready answer, so FALSE has to come from the changed field.
        // Without an answer the dialog counts as cancelled, which gives FALSE with error 0.
        if (std::string(c.what) != "cancel") {
            winport::user::FileDialogAnswer a;
            a.paths = {"C:\\x.txt"};
            winport::user::AnswerNextFileDialog(a);
        }
        file[0] = 0;
        EXPECT_FALSE(GetOpenFileName(&o));
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        EXPECT_STREQ(file, "");
        // Drops an answer the failed call may have left unused, so that it cannot serve a later
        // case.
        winport::user::Reset();
    }
}

} // namespace
