// The progress dialog, copying to and verifying on a removable drive, and the drive selection dialog with
// its label files. A recorder window sees every progress report: each report hands one waiting message to
// its window, and the recorder then reads the percent the dialog holds.
#include "shareduitestdir.h"

#include <cctype>
#include <functional>

namespace {

// Runs the progress dialog, the copy and verify calls and the drive selection dialog against two
// fake removable drives that are really folders. A test posts ticks to the recorder window and
// starts the work; each progress report hands out one tick, whose handler notes the percent of bar
// 0 and may disturb the files in mid-work. Ticks must be waiting before the work starts, since a
// report that finds none leaves no trace. The drive selection tests script the modal dialog
// instead and check its lines, its result and the label file.
constexpr UINT kTick = WM_APP + 7;

class Recorder : public CWnd {
public:
    std::vector<int> seen;
    std::function<void()> during; // runs at every report, in the middle of the work
    afx_msg LRESULT OnTick(WPARAM, LPARAM) {
        // The copy and verify calls make their own dialog, so it is looked up by its title. -1
        // records a tick that arrived with no such dialog open.
        auto* dlg = static_cast<CDlgProgress*>(CWnd::FromHandlePermanent(::FindWindow(nullptr, "Progress")));
        seen.push_back(dlg ? dlg->m_nPercent[0] : -1);
        if (during)
            during();
        return 0;
    }
    // Posts n ticks for the reports to hand out; Drain removes those left over.
    void Arm(int n) {
        // Clears what was seen but not ticks still queued from before. Extra ticks do no harm, as
        // the number seen depends on the reports and not on the ticks posted.
        seen.clear();
        for (int i = 0; i < n; ++i)
            PostMessage(kTick);
    }
    void Drain() {
        MSG msg;
        // The filter takes ticks for this window and no other messages. They are removed without
        // being dispatched, so nothing is added to the percents seen.
        while (::PeekMessage(&msg, m_hWnd, kTick, kTick, PM_REMOVE)) {
        }
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Recorder, CWnd)
ON_MESSAGE(kTick, &Recorder::OnTick)
END_MESSAGE_MAP()

// The free space of a drive line "<root>\t<digits> MB free\t<label part>"; -1 when the line has another form.
double FreeSpaceOf(const std::string& line, const std::string& root, const std::string& label) {
    const std::string head = root + "\t", tail = " MB free\t" + label;
    // The line must be longer than both fixed parts together, which demands at least one digit and
    // keeps the two comparisons from overlapping. "R:\t1234 MB free\t[  ]" gives 1234.
    if (line.size() <= head.size() + tail.size() || line.compare(0, head.size(), head) != 0 ||
        line.compare(line.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::string digits = line.substr(head.size(), line.size() - head.size() - tail.size());
    for (char c : digits)
        if (!isdigit((unsigned char)c))
            return -1;
    return std::stod(digits);
}

Bytes Pattern(size_t size, int seed) {
    Bytes b(size);
    // i * 7 alone repeats every 256 bytes, which would make all 32768-byte blocks equal. i / 251
    // shifts them: with seed 1, byte 0 is 1 and byte 32768 is 131, so a block repeated or out of
    // place shows up.
    for (size_t i = 0; i < size; ++i)
        b[i] = (uint8_t)(i * 7 + seed + i / 251);
    return b;
}

class RemovableDrive : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        std::filesystem::create_directory(Native("card"));
        std::filesystem::create_directory(Native("stick"));
        winport::SetFakeDrive('R', Native("card").c_str(), DRIVE_REMOVABLE, 0x1234, "");
        winport::SetFakeDrive('S', Native("stick").c_str(), DRIVE_REMOVABLE, 0x5678, "");
        ASSERT_TRUE(
            m_recorder.CreateEx(0, nullptr, "recorder", WS_OVERLAPPED, CRect(0, 0, 10, 10), nullptr, 0));
    }
    void TearDown() override {
        m_recorder.DestroyWindow();
        // The drives go before the base class ends the folder they point into.
        winport::RemoveFakeDrive('R');
        winport::RemoveFakeDrive('S');
        ProgramFolderTest::TearDown();
    }
    Recorder m_recorder;
};

// A block is 32768 bytes and the percent is cut to a whole number: 40000 bytes report 32768 * 100
// / 40000 = 81 after the first of two blocks. Files of one block or less report nothing.
TEST_F(RemovableDrive, CopyAndVerifyReportAfterEveryBlockButTheLast) {
    const struct {
        size_t size;
        std::vector<int> reports;
    } cases[] = {
        {0, {}}, {100, {}}, {32768, {}}, {40000, {81}}, {32768 * 3, {33, 66}},
    };
    for (const auto& c : cases) {
        Write("job.dat", Pattern(c.size, 1));
        m_recorder.Arm(5);
        EXPECT_NE(ProgressCopyFile(Path("job.dat"), "R:\\job.dat"), 0) << c.size;
        EXPECT_EQ(m_recorder.seen, c.reports) << c.size;
        EXPECT_EQ(Read("card/job.dat"), Pattern(c.size, 1)) << c.size;

        m_recorder.Arm(5);
        EXPECT_EQ(ProgressVerifyFile(Path("job.dat"), "R:\\job.dat"), 1) << c.size;
        EXPECT_EQ(m_recorder.seen, c.reports) << c.size;
        m_recorder.Drain();
    }
    EXPECT_EQ(::FindWindow(nullptr, "Progress"), nullptr); // every dialog was destroyed
}

TEST_F(RemovableDrive, HundredMegabytesReportRisingPercentages) {
    const uintmax_t size = 100u * 1024 * 1024;
    { std::ofstream(Native("big.dat"), std::ios::binary); }
    // Extending the empty file gives it its full size without writing 100 MB here.
    std::filesystem::resize_file(Native("big.dat"), size);
    // 3200 blocks make 3199 reports, from 100 / 3200, cut to 0, up to 319900 / 3200, cut to 99.
    // The size also matters for the arithmetic: bytes done times 100 passes the range of a 32-bit
    // int after about 21 MB, and a wrapped product would break the rising order.
    const int blocks = (int)(size / 32768);
    m_recorder.Arm(blocks);
    ASSERT_NE(ProgressCopyFile(Path("big.dat"), "R:\\big.dat"), 0);
    ASSERT_EQ((int)m_recorder.seen.size(), blocks - 1);
    EXPECT_EQ(m_recorder.seen.front(), 0);
    EXPECT_EQ(m_recorder.seen.back(), 99);
    EXPECT_TRUE(std::is_sorted(m_recorder.seen.begin(), m_recorder.seen.end()));
    EXPECT_EQ(std::filesystem::file_size(Native("card/big.dat")), size);
    m_recorder.Drain();
    std::filesystem::remove(Native("card/big.dat"));
}

TEST_F(RemovableDrive, FailedCopiesAndDifferencesAreReported) {
    EXPECT_EQ(ProgressCopyFile(Path("missing.dat"), "R:\\job.dat"), 0);
    EXPECT_FALSE(Exists("card/job.dat"));
    Write("job.dat", Pattern(70000, 2));
    EXPECT_EQ(ProgressCopyFile(Path("job.dat"), "R:\\no folder\\job.dat"), 0);

    const Bytes job = Pattern(70000, 2);
    Bytes changed = job;
    // Byte 40000 lies beyond the first 32768, so the first block still compares equal and the
    // difference must be found in a later one.
    changed[40000] ^= 1;
    const struct {
        const char* what;
        Bytes second;
        int result;
    } cases[] = {
        {"equal", job, 1},
        {"longer with the same beginning", job + Bytes(10, 9), 1},
        {"shorter", Bytes(job.begin(), job.end() - 1), 0},
        {"a byte in the second block differs", changed, 0},
    };
    for (const auto& c : cases) {
        Write("card/job.dat", c.second);
        EXPECT_EQ(ProgressVerifyFile(Path("job.dat"), "R:\\job.dat"), c.result) << c.what;
    }
    EXPECT_EQ(ProgressVerifyFile(Path("job.dat"), "R:\\missing.dat"), 0);

    // A source cut short while it is copied fails the copy, and the partial copy is removed; a second
    // file cut short while it is compared is a difference.
    m_recorder.during = [&] { std::filesystem::resize_file(Native("job.dat"), 1000); };
    Write("job.dat", job);
    m_recorder.Arm(3);
    EXPECT_EQ(ProgressCopyFile(Path("job.dat"), "R:\\copy.dat"), 0);
    EXPECT_FALSE(Exists("card/copy.dat"));
    // The copy above left the source at 1000 bytes, so both files are written anew before the
    // second one is cut.
    Write("job.dat", job);
    Write("card/job.dat", job);
    m_recorder.during = [&] { std::filesystem::resize_file(Native("card/job.dat"), 1000); };
    m_recorder.Arm(3);
    EXPECT_EQ(ProgressVerifyFile(Path("job.dat"), "R:\\job.dat"), 0);
    m_recorder.during = nullptr;
    m_recorder.Drain();
    EXPECT_EQ(ProgressVerifyFile(Path("missing.dat"), "R:\\job.dat"), 0);
}

TEST_F(RemovableDrive, ProgressMessageStoresPercentDrawsBarAndAnswersCancel) {
    CDlgProgress dlg(nullptr);
    // The cases run in order on one dialog, so each expected state builds on the one before. Index
    // 3 and percents outside 0 to 100 change nothing, yet the answer is still 1 because Cancel has
    // not been pressed.
    const struct {
        WPARAM index;
        LPARAM percent;
        std::array<int, 3> after;
    } cases[] = {
        {0, 50, {50, 0, 0}},   {1, 40, {50, 40, 0}}, {3, 20, {50, 40, 0}},
        {0, 101, {50, 40, 0}}, {2, -1, {50, 40, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dlg.SendMessage(WM_GETPROGRESS, c.index, c.percent), 1);
        EXPECT_EQ((std::array<int, 3>{dlg.m_nPercent[0], dlg.m_nPercent[1], dlg.m_nPercent[2]}), c.after);
    }

    // One report hands out one waiting message, never more, and never waits when there is none.
    m_recorder.Arm(2);
    dlg.SendMessage(WM_GETPROGRESS, 0, 50);
    EXPECT_EQ(m_recorder.seen.size(), 1u);
    // Removes the second tick, so that the next report finds no tick waiting; a report that waited
    // for one would hang the test here.
    m_recorder.Drain();
    dlg.SendMessage(WM_GETPROGRESS, 0, 50);

    // Bar 0 at 50 %: a black frame on white, blue over the left half of the inside.
    CWnd* bar = dlg.GetDlgItem(IDC_PROGRESS_BAR);
    ASSERT_NE(bar, nullptr);
    CRect rc;
    bar->GetClientRect(&rc);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    // The bitmap is given 32 bits per pixel because one made compatible with a fresh memory DC
    // would be monochrome and lose the blue.
    ASSERT_TRUE(bitmap.CreateBitmap(rc.Width(), rc.Height(), 1, 32, nullptr));
    CBitmap* old = mem.SelectObject(&bitmap);
    winport::DrawOwnerDrawnItem(bar->m_hWnd, mem.m_hDC);
    EXPECT_EQ(mem.GetPixel(0, rc.Height() / 2), RGB(0, 0, 0));
    EXPECT_EQ(mem.GetPixel(2, 2), RGB(0, 0, 255));
    // Sampling 3 pixels to either side of the middle leaves room for rounding at the edge of the
    // bar.
    EXPECT_EQ(mem.GetPixel(rc.Width() / 2 - 3, 2), RGB(0, 0, 255));
    EXPECT_EQ(mem.GetPixel(rc.Width() / 2 + 3, 2), RGB(255, 255, 255));
    EXPECT_EQ(mem.GetPixel(rc.Width() - 3, 2), RGB(255, 255, 255));
    // The bitmap is destroyed before the DC, as it was declared later, so it must no longer be
    // selected by then.
    mem.SelectObject(old);

    winport::user::Click(&dlg, IDCANCEL);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd)); // Cancel only sets the flag
    // After Cancel the answer is 0 for every report, including one whose index has no bar.
    EXPECT_EQ(dlg.SendMessage(WM_GETPROGRESS, 0, 60), 0);
    EXPECT_EQ(dlg.SendMessage(WM_GETPROGRESS, 3, 60), 0);
    dlg.DestroyWindow();
}

TEST_F(RemovableDrive, DriveListShowsFreeSpaceAndLabelAndWritesNewLabelHidden) {
    // The label ends at the zero byte: "CARD" is shown and the "x" after it is ignored.
    Write("stick/device.id", Bytes{'C', 'A', 'R', 'D', 0, 'x'});
    CWordArray drives;
    // Drives are passed as numbers counted from A, so R is 17 and S is 18.
    drives.Add('R' - 'A');
    drives.Add('S' - 'A');
    std::vector<std::string> lines;
    std::string shown;
    winport::user::OnNextModal(IDD_DRIVE_SELECT, [&](CDialog& dlg) {
        auto* list = static_cast<CListBox*>(dlg.GetDlgItem(IDC_DRIVE_LIST));
        EXPECT_EQ(list->GetCurSel(), 0);
        for (int i = 0; i < list->GetCount(); ++i) {
            CString line;
            list->GetText(i, line);
            lines.emplace_back(line.GetString());
        }
        winport::user::Select(&dlg, IDC_DRIVE_LIST, 1);
        CString label;
        dlg.GetDlgItemText(IDC_DRIVE_LABEL, label);
        shown = label.GetString();
        winport::user::Type(&dlg, IDC_DRIVE_LABEL, "NEW");
        // Setting the label rewrites the row of the selected drive in place, and the selection has
        // to stay on it for OK to return that row.
        winport::user::Click(&dlg, IDC_DRIVE_SET_LABEL);
        CString line;
        list->GetText(1, line);
        lines.emplace_back(line.GetString());
        EXPECT_EQ(list->GetCurSel(), 1);
        winport::user::Click(&dlg, IDOK);
    });
    // The result is the row in the list, 1 for S:, and not the drive number 18.
    EXPECT_EQ(DoSelectDrive(drives), 1);

    ASSERT_EQ(lines.size(), 3u);
    const double shownFree = FreeSpaceOf(lines[0], "R:", "[  ]");
    ASSERT_GE(shownFree, 0) << lines[0];
    ULARGE_INTEGER freeToUser;
    ASSERT_TRUE(GetDiskFreeSpaceEx("R:\\", &freeToUser, nullptr, nullptr));
    // Free space may change between the dialog and this call, so the two may differ by 1 percent
    // (bytes / 1e8 is that in MB) plus 1 MB.
    EXPECT_NEAR(shownFree, freeToUser.QuadPart / 1e6, freeToUser.QuadPart / 1e8 + 1);
    EXPECT_GE(FreeSpaceOf(lines[1], "S:", "[ CARD ]"), 0) << lines[1];
    EXPECT_EQ(shown, "CARD");
    EXPECT_GE(FreeSpaceOf(lines[2], "S:", "[NEW]"), 0) << lines[2];
    // The three new bytes replace all six old ones, with no terminating zero written.
    EXPECT_EQ(Read("stick/device.id"), (Bytes{'N', 'E', 'W'}));
    EXPECT_TRUE(GetFileAttributes("S:\\device.id") & FILE_ATTRIBUTE_HIDDEN);

    // The new label is read back the next time the dialog comes up.
    std::string again;
    winport::user::OnNextModal(IDD_DRIVE_SELECT, [&](CDialog& dlg) {
        CString line;
        static_cast<CListBox*>(dlg.GetDlgItem(IDC_DRIVE_LIST))->GetText(1, line);
        again = line.GetString();
        winport::user::Click(&dlg, IDCANCEL);
    });
    // Cancel returns -1, which cannot be mistaken for row 0.
    EXPECT_EQ(DoSelectDrive(drives), -1);
    // A label read from the file is shown with spaces inside the brackets, unlike the "[NEW]"
    // shown right after it was set.
    EXPECT_GE(FreeSpaceOf(again, "S:", "[ NEW ]"), 0) << again;
}

} // namespace
