// Documents made through templates, command lines, the bar layout's query and extra-border modes, dock
// bars, the frame's side of print preview, and the window under a point.
#include "winport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A document that keeps the bytes of its file as they are, so a test can tell from the text which
// file was loaded last.
class TextDoc : public CDocument {
    DECLARE_DYNCREATE(TextDoc)
public:
    std::string text;
    // Serialize only appends, so a document that is used again must be emptied here first;
    // otherwise the second file of the single-document test would read "onetwo".
    void DeleteContents() override { text.clear(); }
    void Serialize(CArchive& ar) override {
        char piece[64];
        // Reads pieces of up to 64 bytes until a read gives 0: "hello" takes one read of 5 and a
        // second that ends the loop. When the archive is storing, the condition fails before any
        // read.
        for (UINT got; ar.IsLoading() && (got = ar.Read(piece, sizeof piece)) > 0;)
            text.append(piece, got);
    }
};
IMPLEMENT_DYNCREATE(TextDoc, CDocument)

class TextView : public CView {
    DECLARE_DYNCREATE(TextView)
public:
    // Counts the calls, so that a second initial update for the same view would show up as well as
    // a missing one.
    int initialUpdates = 0;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override { ++initialUpdates; }
};
IMPLEMENT_DYNCREATE(TextView, CView)

std::string TempFile(const std::string& name, const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() / name;
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// The steps share one application and one template, so the document count builds up from 1 to 3
// and their order matters.
TEST(DocTemplate, MultiDocumentsOpenInChildFramesAndFailuresKeepNothing) {
    CWinApp app;
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    app.m_pMainWnd = &main;
    auto* tmpl = new CMultiDocTemplate(1, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(CMDIChildWnd),
                                       RUNTIME_CLASS(TextView));
    app.AddDocTemplate(tmpl);

    const std::string path = TempFile("winport-doctemplate-a.txt", "hello");
    CDocument* opened = app.OpenDocumentFile(path.c_str());
    auto* doc = DYNAMIC_DOWNCAST(TextDoc, opened);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text, "hello");
    EXPECT_EQ(doc->GetTitle(), "winport-doctemplate-a.txt");
    CMDIChildWnd* child = main.MDIGetActive();
    ASSERT_NE(child, nullptr);
    auto* view = DYNAMIC_DOWNCAST(TextView, child->GetActiveView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(view->initialUpdates, 1);
    CString title;
    child->GetWindowText(title);
    EXPECT_EQ(title, "winport-doctemplate-a.txt");

    // A failed open must leave neither a document in the template nor a new active child.
    EXPECT_EQ(app.OpenDocumentFile("/nonexistent/folder/b.txt"), nullptr);
    EXPECT_EQ(tmpl->GetDocuments().size(), 1u);
    EXPECT_EQ(main.MDIGetActive(), child);

    // Command lines: a file opens it, nothing makes a new document, a print flag prints.
    CCommandLineInfo open;
    // The quotes keep the space inside a single file name. The cast is there because the member is
    // not const; the literal must not be written to.
    app.m_lpCmdLine = const_cast<LPTSTR>("\"a file.txt\"");
    app.ParseCommandLine(open);
    EXPECT_EQ(open.m_nShellCommand, CCommandLineInfo::FileOpen);
    EXPECT_EQ(open.m_strFileName, "a file.txt");
    CCommandLineInfo none;
    EXPECT_TRUE(app.ProcessShellCommand(none));
    EXPECT_EQ(tmpl->GetDocuments().size(), 2u);
    CCommandLineInfo print;
    // The flag comes before the file: a file name alone would mean FileOpen, as above, but after
    // "p" the command stays FilePrint.
    print.ParseParam("p", TRUE, FALSE);
    print.ParseParam(path.c_str(), FALSE, TRUE);
    EXPECT_EQ(print.m_nShellCommand, CCommandLineInfo::FilePrint);
    EXPECT_FALSE(app.ProcessShellCommand(print)); // printed, then the program is to end
    // The count rises although this path was already opened at the start.
    EXPECT_EQ(tmpl->GetDocuments().size(), 3u);

    // WM_MDINEXT and WM_MDIGETACTIVE reach the frame.
    CMDIChildWnd* before = main.MDIGetActive();
    main.SendMessage(WM_MDINEXT);
    EXPECT_NE(main.MDIGetActive(), before);
    EXPECT_EQ(reinterpret_cast<HWND>(main.SendMessage(WM_MDIGETACTIVE)), main.MDIGetActive()->m_hWnd);
    app.m_pMainWnd = nullptr;
}

TEST(DocTemplate, SingleDocumentReusesItsFrameAndDocument) {
    CWinApp app;
    auto* tmpl =
        new CSingleDocTemplate(1, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(CFrameWnd), RUNTIME_CLASS(TextView));
    app.AddDocTemplate(tmpl);
    const std::string a = TempFile("winport-doctemplate-s1.txt", "one");
    const std::string b = TempFile("winport-doctemplate-s2.txt", "two");
    CDocument* first = app.OpenDocumentFile(a.c_str());
    ASSERT_NE(first, nullptr);
    // The test sets no main window itself; opening the first document has to provide it.
    CWnd* frame = app.m_pMainWnd;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(app.OpenDocumentFile(b.c_str()), first);
    EXPECT_EQ(static_cast<TextDoc*>(first)->text, "two");
    EXPECT_EQ(app.m_pMainWnd, frame);
}

TEST(Frame, RepositionBarsQueryAndExtraBorders) {
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CStatusBar status;
    ASSERT_TRUE(status.Create(&frame));
    TextView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                            AFX_IDW_PANE_FIRST));
    frame.RecalcLayout();
    CRect query;
    // An odd place and size, so that a query which moved the view by mistake would change its
    // width from 5.
    view.MoveWindow(1, 1, 5, 5);
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &query);
    // The status bar takes the lowest 20 of the 300 rows.
    EXPECT_EQ(query, CRect(0, 0, 400, 280));
    CRect r;
    view.GetWindowRect(&r);
    EXPECT_EQ(r.Width(), 5); // a query moves nothing
    // Not a position but a margin for each side: the 400 x 280 left by the status bar shrinks to
    // right 400 - 30 = 370 and bottom 280 - 40 = 240.
    CRect extra(10, 20, 30, 40);
    frame.RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &extra);
    view.GetWindowRect(&r);
    frame.ScreenToClient(&r);
    EXPECT_EQ(r, CRect(10, 20, 370, 240));

    // Dock bars come with EnableDocking, hidden; preview hides the control bars and gives them back.
    frame.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_LEFT);
    ASSERT_NE(frame.GetDlgItem(AFX_IDW_DOCKBAR_TOP), nullptr);
    // A side not named in the style gets no dock bar at all, rather than a hidden one.
    EXPECT_EQ(frame.GetDlgItem(AFX_IDW_DOCKBAR_RIGHT), nullptr);
    EXPECT_FALSE(frame.GetDlgItem(AFX_IDW_DOCKBAR_LEFT)->GetStyle() & WS_VISIBLE);
    CPrintPreviewState state;
    frame.OnSetPreviewMode(TRUE, &state);
    EXPECT_TRUE(frame.IsInPreviewMode());
    EXPECT_FALSE(status.GetStyle() & WS_VISIBLE);
    frame.OnSetPreviewMode(FALSE, &state);
    EXPECT_TRUE(status.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(frame.IsInPreviewMode());
}

TEST(Window, WindowFromPointFindsTheDeepestVisibleChild) {
    CWnd top;
    ASSERT_TRUE(
        top.CreateEx(0, nullptr, "top", WS_OVERLAPPED | WS_VISIBLE, CRect(1000, 500, 1200, 700), nullptr, 0));
    CWnd inner, hidden;
    ASSERT_TRUE(inner.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), &top, 1));
    ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, CRect(100, 100, 150, 150), &top, 2));
    // Child rectangles are relative to the parent at (1000, 500), so inner covers 1010 to 1060
    // across and 510 to 560 down on the screen.
    EXPECT_EQ(WindowFromPoint(CPoint(1020, 520)), inner.m_hWnd);
    EXPECT_EQ(WindowFromPoint(CPoint(1120, 620)), top.m_hWnd); // the hidden child does not count
    EXPECT_EQ(WindowFromPoint(CPoint(1300, 800)), nullptr);
}

} // namespace
