// The sweep preparation table: its file, the sorted add, and the page's list, buttons, spins and apply.
#include "pagelaserengravepara.h"
#include "filesizelimit.h"
#include "dialogtestdir.h"
#include "typeddigits.h"

namespace {

class SweepPrepara : public DialogFolderTest {
protected:
    static tagLASERSWEEPPARASET Entry(float speed, float y = 20) { return {speed, y, 0.1f, 0.2f, 0.3f}; }
    static Bytes FileOf(int32_t count, std::initializer_list<tagLASERSWEEPPARASET> entries) {
        Bytes b = BytesOf(count);
        for (const tagLASERSWEEPPARASET& e : entries)
            b = b + BytesOf(e);
        return b;
    }
    static std::vector<float> Speeds(const CLaserSweepParaArray& a) {
        std::vector<float> s;
        for (int i = 0; i < (int)a.GetSize(); ++i)
            s.push_back(a[i].fLaserSpeed);
        return s;
    }
    const std::string kFile = "English/lasersweepprepara.cfg";
};

TEST_F(SweepPrepara, FileReadsCompleteEntriesAndWritesCountAndEntries) {
    // A new file is 8192 zero bytes and reads as empty.
    const CString path = GetLaserSweepParaFileName();
    EXPECT_EQ(Read(kFile), Bytes(8192, 0));
    CLaserSweepParaArray entries;
    EXPECT_EQ(ReadLaserSweepPara(path, entries), 0);

    // A count above the complete entries: the short last entry is dropped.
    Bytes bytes = FileOf(3, {Entry(50), Entry(100)}) + Bytes(12, 0xAB);
    Write(kFile, bytes);
    EXPECT_EQ(ReadLaserSweepPara(path, entries), 2);
    EXPECT_EQ(Speeds(entries), (std::vector<float>{50, 100}));
    // A negative count reads nothing; a missing file neither.
    Write(kFile, FileOf(-1, {Entry(50)}));
    CLaserSweepParaArray none;
    EXPECT_EQ(ReadLaserSweepPara(path, none), 0);
    EXPECT_EQ(ReadLaserSweepPara(path + "x", none), 0);

    // Writing replaces the file: count and entries only.
    ASSERT_TRUE(WriteLaserSweepPara(path, entries));
    EXPECT_EQ(Read(kFile), FileOf(2, {Entry(50), Entry(100)}));
    // A full disk half-way: the old table stays.
    CLaserSweepParaArray more;
    for (int i = 0; i < 20; ++i)
        AddLaserSweepPara(more, Entry(10.0f * (float)(i + 1)));
    {
        FileSizeLimit full(40);
        EXPECT_FALSE(WriteLaserSweepPara(path, more));
    }
    EXPECT_EQ(Read(kFile), FileOf(2, {Entry(50), Entry(100)}));
}

TEST(SweepPreparaAdd, EqualSpeedReplacesOthersGoInOrder) {
    CLaserSweepParaArray a;
    struct Case {
        float speed;
        int index;
        std::vector<float> after;
    } const cases[] = {
        {100, 0, {100}},
        {50, 0, {50, 100}},
        {200, 2, {50, 100, 200}},
        {100.000005f, 1, {50, 100.000005f, 200}}, // within the tolerance: replaces, count unchanged
        {75, 1, {50, 75, 100.000005f, 200}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddLaserSweepPara(a, {c.speed, 1, 2, 3, 4}), c.index) << c.speed;
        std::vector<float> s;
        for (int i = 0; i < (int)a.GetSize(); ++i)
            s.push_back(a[i].fLaserSpeed);
        EXPECT_EQ(s, c.after) << c.speed;
    }
}

class RecordingView : public CView {
public:
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_LASER_SWEEP_PREPARA_CHANGED)
            ++changed;
        return CView::WindowProc(message, wParam, lParam);
    }
    int changed = 0;
};

TEST_F(SweepPrepara, PageListsAddsChangesDeletesAndAppliesToTheActiveView) {
    Write(kFile, FileOf(2, {Entry(50, 10), Entry(100, 20)}));
    CWinApp app;
    CFrameWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "main"));
    app.m_pMainWnd = &frame;
    RecordingView view;
    ASSERT_TRUE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &frame,
                            AFX_IDW_PANE_FIRST));
    frame.SetActiveView(&view);

    CPageLaserEngravePara page;
    CPropertySheet sheet("Sweep");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CListCtrl* list = (CListCtrl*)page.GetDlgItem(IDC_SWEEP_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 2);
        EXPECT_EQ(list->GetItemText(1, 0), "100");
        EXPECT_EQ(list->GetItemText(1, 2), "0.10");
        EXPECT_EQ(list->GetItemText(1, 4), "0.30");

        // Add 75 between them, then 100 again replacing its entry.
        winport::user::Type(&page, IDC_SWEEP_SPEED, "75");
        winport::user::Click(&page, IDC_SWEEP_ADD);
        winport::user::Type(&page, IDC_SWEEP_SPEED, "100");
        winport::user::Type(&page, IDC_SWEEP_YSPEED, "33");
        winport::user::Click(&page, IDC_SWEEP_ADD);
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(list->GetItemText(1, 0), "75");
        EXPECT_EQ(list->GetItemText(2, 1), "33");

        // Change the first (50) to 150: it moves to the end.
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        NMHDR click{list->m_hWnd, IDC_SWEEP_LIST, NM_CLICK};
        page.SendMessage(WM_NOTIFY, IDC_SWEEP_LIST, (LPARAM)&click);
        EXPECT_EQ(page.m_fYSpeed, 10);
        winport::user::Type(&page, IDC_SWEEP_SPEED, "150");
        winport::user::Click(&page, IDC_SWEEP_CHANGE);
        EXPECT_EQ(Speeds(page.m_entries), (std::vector<float>{75, 100, 150}));
        EXPECT_EQ(page.m_entries[2].fYSpeed, 10);

        // Delete the selected (now 75), then nothing selected: delete and change do nothing.
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&page, IDC_SWEEP_DELETE);
        EXPECT_EQ(Speeds(page.m_entries), (std::vector<float>{100, 150}));
        winport::user::Click(&page, IDC_SWEEP_DELETE);
        winport::user::Click(&page, IDC_SWEEP_CHANGE);
        EXPECT_EQ(page.m_entries.GetSize(), 2);

        // Spins: the laser speed never goes to 0 or below, the times never below 0.
        struct Spin {
            int spin, edit;
            const char* before;
            int delta;
            float after;
        } const spins[] = {{IDC_SWEEP_SPEED_SPIN, IDC_SWEEP_SPEED, "1", 1, 0.1f},
                           {IDC_SWEEP_SPEED_SPIN, IDC_SWEEP_SPEED, "10", -2, 12},
                           {IDC_SWEEP_LAG_SPIN, IDC_SWEEP_LAG, "0.5", 1, 0},
                           {IDC_SWEEP_LEAD_SPIN, IDC_SWEEP_LEAD, "0.5", -1, 1.5f}};
        for (const Spin& sp : spins) {
            winport::user::Type(&page, sp.edit, sp.before);
            NMUPDOWN ud{{nullptr, (UINT_PTR)sp.spin, UDN_DELTAPOS}, 0, sp.delta};
            LRESULT result = page.SendMessage(WM_NOTIFY, sp.spin, (LPARAM)&ud);
            EXPECT_EQ(result, 0);
            CString text;
            page.GetDlgItemText(sp.edit, text);
            EXPECT_FLOAT_EQ((float)atof(text), sp.after) << sp.spin;
        }
        winport::user::Click(&s, IDOK);
    });
    ASSERT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(view.changed, 1);
    CLaserSweepParaArray stored;
    EXPECT_EQ(ReadLaserSweepPara(GetLaserSweepParaFileName(), stored), 2);
    EXPECT_EQ(Speeds(stored), (std::vector<float>{100, 150}));
    EXPECT_EQ(Read(kFile).size(), 4u + 2 * 20);
    app.m_pMainWnd = nullptr;
}

// Another program (a second copy of the designer) stores the table while the page is open: what the page
// changed (an entry deleted, one added, one changed) goes into the file as it is then, and the other
// program's entries stay.
TEST_F(SweepPrepara, ApplyKeepsWhatAnotherProgramStoredMeanwhile) {
    struct Case {
        const char* what;
        std::initializer_list<tagLASERSWEEPPARASET> other; // the file the other program stores
        std::vector<float> speeds;                         // the file after the page's apply
        float ySpeedOf100;
    } const cases[] = {
        {"an entry added", {Entry(50, 10), Entry(100, 20), Entry(300, 30)}, {75, 100, 300, 400}, 20},
        {"an entry changed", {Entry(50, 10), Entry(100, 44)}, {75, 100, 400}, 44},
        {"an entry deleted", {Entry(50, 10)}, {75, 400}, 0},
        {"the entry the page deletes changed", {Entry(50, 11), Entry(100, 20)}, {50, 75, 100, 400}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(kFile, FileOf(3, {Entry(50, 10), Entry(100, 20), Entry(200, 20)}));
        CPageLaserEngravePara page;
        CPropertySheet sheet("Sweep");
        sheet.AddPage(&page);
        winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
            CListCtrl* list = (CListCtrl*)page.GetDlgItem(IDC_SWEEP_LIST);
            ASSERT_NE(list, nullptr);
            CLaserSweepParaArray other;
            for (tagLASERSWEEPPARASET e : c.other)
                other.Add(e);
            tagLASERSWEEPPARASET added = Entry(400, 40); // every case's other program also adds 400
            other.Add(added);
            ASSERT_TRUE(WriteLaserSweepPara(GetLaserSweepParaFileName(), other));
            // The page deletes 50 and 200 and adds 75.
            for (int row : {2, 0}) {
                list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
                winport::user::Click(&page, IDC_SWEEP_DELETE);
            }
            winport::user::Type(&page, IDC_SWEEP_SPEED, "75");
            winport::user::Click(&page, IDC_SWEEP_ADD);
            winport::user::Click(&s, IDOK);
        });
        ASSERT_EQ(sheet.DoModal(), IDOK);
        CLaserSweepParaArray stored;
        ReadLaserSweepPara(GetLaserSweepParaFileName(), stored);
        EXPECT_EQ(Speeds(stored), c.speeds);
        for (int i = 0; i < (int)stored.GetSize(); ++i) {
            if (stored[i].fLaserSpeed == 100) {
                EXPECT_EQ(stored[i].fYSpeed, c.ySpeedOf100);
            }
        }
        EXPECT_EQ(Speeds(page.m_entries), c.speeds); // the page took the file's table
    }
}

// The list shows the backlash and the times with two decimals of the numbers typed, rounded half away from
// zero: 1.005 is 1.01, though the float 1.005f is 1.00499999.
TEST_F(SweepPrepara, ListShowsTheTypedDigitsRoundedHalfAway) {
    std::vector<typeddigits::Typed> typed;
    for (const typeddigits::Typed& t : typeddigits::Table(3))
        if (typeddigits::FloatHolds(t))
            typed.push_back(t);
    Bytes bytes = BytesOf((int32_t)typed.size());
    for (size_t i = 0; i < typed.size(); ++i) {
        const float v = std::strtof(typed[i].text.c_str(), nullptr);
        bytes = bytes + BytesOf(tagLASERSWEEPPARASET{(float)(i + 1), 20, v, v, v});
    }
    Write(kFile, bytes);
    CPageLaserEngravePara page;
    CPropertySheet sheet("Sweep");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CListCtrl* list = (CListCtrl*)page.GetDlgItem(IDC_SWEEP_LIST);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), (int)typed.size());
        for (size_t i = 0; i < typed.size(); ++i) {
            const std::string want = typeddigits::FixedText(typeddigits::Rounded(typed[i], 1, 1, 2), 2);
            for (int column : {2, 3, 4})
                EXPECT_EQ(std::string(list->GetItemText((int)i, column).GetString()), want) << typed[i].text;
        }
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
}

// The backlash and Y speed edits show plain millimetres (per second): with inches chosen their labels
// still name millimetres, and what is typed is stored as typed.
TEST_F(SweepPrepara, PlainMillimetreEditsAreLabelledSo) {
    CString file;
    GetSystemParaFileName(file);
    for (int block : {SYSPARA_LENGTH_UNIT_BLOCK, SYSPARA_SPEED_UNIT_BLOCK}) {
        tagLENGTHUNIT inch = MillimetreUnit(block);
        inch.dFactor = 25.4;
        strcpy(inch.szLabel, block == SYSPARA_LENGTH_UNIT_BLOCK ? "in" : "in/s");
        ASSERT_TRUE(WriteSystemPara(file, block, &inch));
    }
    CPageLaserEngravePara page;
    CPropertySheet sheet("Sweep");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        CString text;
        page.m_editBacklash.m_label.GetWindowText(text);
        EXPECT_EQ(text, "mm");
        page.m_editYSpeed.m_label.GetWindowText(text);
        EXPECT_EQ(text, "mm/s");
        winport::user::Type(&page, IDC_SWEEP_YSPEED, "33");
        EXPECT_TRUE(page.UpdateData(TRUE));
        EXPECT_EQ(page.m_fYSpeed, 33.0f);
        winport::user::Click(&s, IDCANCEL);
    });
    sheet.DoModal();
}

} // namespace
