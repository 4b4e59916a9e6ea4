// The output dialogs: fold-set files and the rebound test, the fold and slot dialogs with their records,
// the laser output dialog's file name rule and record, and the search for the controller's drive.
#include "savecopies.h"
#include "dlgpararecord.h"
#include "filesizelimit.h"
#include "killedsave.h"
#include "foldout.h"
#include "laserout.h"
#include "outdlgids.h"
#include "devicetestkit.h"
#include "pagetestkit.h"
#include "progressdlg.h"
#include "usbdevreport.h"
#include "usbdevsim.h"
#include "unitedit.h"
#include "usbtransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using Table = CArray<double, double>;

std::vector<double> Values(const Table& t) {
    std::vector<double> v;
    for (INT_PTR i = 0; i < t.GetSize(); ++i)
        v.push_back(t[i]);
    return v;
}
Table TableOf(std::initializer_list<double> values) {
    Table t;
    for (double v : values)
        t.Add(v);
    return t;
}
class OutDialogTest : public PageFolderTest {
protected:
    std::string Native(const char* name) const { return m_native + "/" + name; }
    CString Windows(const char* name) const { return winport::GetProgramFolder() + name; }
    static void Command(CWnd& dlg, int id, int code) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, code), (LPARAM)dlg.GetDlgItem(id)->m_hWnd);
    }
};

// ---- fold-set files

TEST_F(OutDialogTest, FoldSetFileRoundTripAndLayout) {
    const Table bends = TableOf({-3.0, 5.5, 20.0}), rebounds = TableOf({-45.0, 1.25, 2.0});
    SaveFoldParameters(Windows("a.fst"), bends, rebounds);
    const std::vector<BYTE> bytes = devicetest::FileBytes(Native("a.fst"));
    ASSERT_EQ(bytes.size(), 104u + 3 * 16);
    int32_t version, rows;
    std::memcpy(&version, bytes.data(), 4);
    std::memcpy(&rows, bytes.data() + 4, 4);
    EXPECT_EQ(version, 100);
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(std::all_of(bytes.begin() + 8, bytes.begin() + 104, [](BYTE b) { return b == 0; }));
    double second[2];
    std::memcpy(second, bytes.data() + 104 + 16, 16);
    EXPECT_EQ(second[0], 5.5);
    EXPECT_EQ(second[1], 1.25);

    Table b = TableOf({99.0}), r = TableOf({98.0});
    LoadFoldParameters(Windows("a.fst"), b, r);
    EXPECT_EQ(Values(b), Values(bends));
    EXPECT_EQ(Values(r), Values(rebounds));
}

// ---- saves that fail part way

// Each save of a file the user has, on a disk that takes only part of the new bytes (a write past the limit
// fails) and in a program killed at that write: the file that was there stays byte for byte, nothing is
// left beside it, and the next save on a roomy disk replaces it whole.
TEST_F(OutDialogTest, ASaveThatFailsPartWayLeavesTheOldFileByteForByte) {
    CString dlgPara;
    GetDlgParaFileName(dlgPara); // made on first use
    std::vector<BYTE> record(200);
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = (BYTE)(i * 7 + 1);
    const Table twelve = TableOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Table forty, reboundForty;
    for (int i = 0; i < 40; ++i)
        forty.Add(i * 1.5), reboundForty.Add(-i * 0.25);
    std::vector<BYTE> bigJob(300000, 0x5A);
    std::ofstream(Native("big.tmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bigJob.data()), (std::streamsize)bigJob.size());
    const rlim_t dlgParaSize = (rlim_t)std::filesystem::file_size(winport::NativePath(dlgPara));
    const struct {
        const char* what;
        std::string file;              // the file the save writes over
        std::function<void()> makeOld; // writes the file the user had
        std::function<bool()> save;    // true when the save said it was done
        std::vector<rlim_t> limits;    // disk sizes that take part of the new bytes
    } saves[] = {
        {"fold-set table (12 rows, then 40)",
         Native("fold.fst"),
         [&] { ASSERT_TRUE(SaveFoldParameters(Windows("fold.fst"), twelve, twelve)); },
         [&] { return SaveFoldParameters(Windows("fold.fst"), forty, reboundForty) != FALSE; },
         {0, 1, 104, 200, 400, 743}},
        {"dialog record in a new slot",
         winport::NativePath(dlgPara),
         [&] { ASSERT_TRUE(sharedui::WriteDlgParaRecord(20080, record.data(), 64)); },
         [&] { return sharedui::WriteDlgParaRecord(20081, record.data(), (WORD)record.size()) != FALSE; },
         {0, 100, dlgParaSize / 2}},
        {"job copied over one of the same name",
         Native("job.dat"),
         [&] { std::ofstream(Native("job.dat"), std::ios::binary) << "the older job"; },
         [&] { return ProgressCopyFile(Windows("big.tmp"), Windows("job.dat")) != 0; },
         {1000, 150000}},
    };
    // The files in the folder; the copy a killed save left is taken over by the next save.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_native))
            if (e.path().extension() != ".~sav")
                names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (const auto& s : saves) {
        for (const rlim_t limit : s.limits) {
            s.makeOld();
            const std::vector<BYTE> old = devicetest::FileBytes(s.file);
            ASSERT_FALSE(old.empty()) << s.what;
            const std::vector<std::string> before = listing();
            bool said = true;
            {
                FileSizeLimit disk(limit);
                said = s.save();
            }
            EXPECT_FALSE(said) << s.what << " on " << limit << " bytes";
            EXPECT_EQ(devicetest::FileBytes(s.file), old) << s.what << " on " << limit << " bytes";
            EXPECT_EQ(listing(), before) << s.what << " on " << limit << " bytes";
            EXPECT_EQ(qdtest::SaveCopiesBeside(s.file), 0) << s.what << " on " << limit << " bytes";

            EXPECT_TRUE(KilledAtWrite(limit, [&] { s.save(); })) << s.what << " on " << limit << " bytes";
            EXPECT_EQ(devicetest::FileBytes(s.file), old) << s.what << " killed on " << limit << " bytes";
        }
        EXPECT_TRUE(s.save()) << s.what;
    }
    Table b, r;
    LoadFoldParameters(Windows("fold.fst"), b, r);
    EXPECT_EQ(Values(b), Values(forty));
    EXPECT_EQ(Values(r), Values(reboundForty));
    std::vector<BYTE> back(record.size());
    ASSERT_TRUE(sharedui::ReadDlgParaRecord(20081, back.data(), (WORD)back.size()));
    EXPECT_EQ(back, record);
    EXPECT_EQ(devicetest::FileBytes(Native("job.dat")), bigJob);
}

TEST_F(OutDialogTest, FoldSetFileShortOrMissingKeepsWhatItCan) {
    // The head says 5 rows; 3 and a half follow: 3 are read.
    std::vector<BYTE> bytes(104 + 3 * 16 + 8, 0);
    const int32_t head[2] = {7, 5};
    std::memcpy(bytes.data(), head, 8);
    for (int i = 0; i < 3; ++i) {
        const double row[2] = {i * 10.0, i + 0.5};
        std::memcpy(bytes.data() + 104 + 16 * i, row, 16);
    }
    std::ofstream(Native("half.fst"), std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
    Table b, r;
    LoadFoldParameters(Windows("half.fst"), b, r);
    EXPECT_EQ(Values(b), (std::vector<double>{0.0, 10.0, 20.0}));
    EXPECT_EQ(Values(r), (std::vector<double>{0.5, 1.5, 2.5}));

    // Shorter than the head, or missing: the tables stay as they were.
    std::ofstream(Native("short.fst"), std::ios::binary).write((const char*)bytes.data(), 100);
    for (const char* name : {"short.fst", "none.fst"}) {
        Table kb = TableOf({1.0}), kr = TableOf({2.0});
        LoadFoldParameters(Windows(name), kb, kr);
        EXPECT_EQ(Values(kb), std::vector<double>{1.0}) << name;
        EXPECT_EQ(Values(kr), std::vector<double>{2.0}) << name;
    }
}

// ---- rebound test

void AddPair(CDialog& d, const char* bend, const char* rebound) {
    winport::user::Type(&d, IDC_REBOUND_BEND, bend);
    winport::user::Type(&d, IDC_REBOUND_VALUE, rebound);
    winport::user::Click(&d, IDC_REBOUND_ADD);
}

TEST_F(OutDialogTest, ReboundRowsInsertInOrderAndReplaceNearlyEqualBends) {
    CDlgReboundTest dlg;
    winport::user::OnNextModal<CDlgReboundTest>([](CDlgReboundTest& d) {
        AddPair(d, "5", "0.5");
        AddPair(d, "20", "2");
        AddPair(d, "10", "1");
        AddPair(d, "10.000001", "1.5");
        EXPECT_EQ(Values(d.m_arrBend), (std::vector<double>{5.0, 10.0, 20.0}));
        EXPECT_EQ(Values(d.m_arrRebound), (std::vector<double>{0.5, 1.5, 2.0}));
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_REBOUND_LIST));
        EXPECT_EQ(list->GetItemText(1, 0), "10.00");
        EXPECT_EQ(list->GetItemText(1, 1), "1.50");

        // Mode 1 derives the rebound value from the count; a count of 0 adds nothing.
        winport::user::Click(&d, IDC_REBOUND_MODE1);
        EXPECT_FALSE(d.GetDlgItem(IDC_REBOUND_VALUE)->IsWindowEnabled());
        EXPECT_TRUE(d.GetDlgItem(IDC_REBOUND_COUNT)->IsWindowEnabled());
        winport::user::Type(&d, IDC_REBOUND_COUNT, "0");
        winport::user::Type(&d, IDC_REBOUND_BEND, "-3");
        winport::user::Click(&d, IDC_REBOUND_ADD);
        EXPECT_EQ(d.m_arrBend.GetSize(), 3);
        winport::user::Type(&d, IDC_REBOUND_COUNT, "8");
        winport::user::Click(&d, IDC_REBOUND_ADD);
        EXPECT_DOUBLE_EQ(d.m_dRebound, -45.0);
        EXPECT_EQ(Values(d.m_arrBend).front(), -3.0);
        EXPECT_EQ(Values(d.m_arrRebound).front(), -45.0);

        // Deleting the selected row takes it out of both tables.
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        winport::user::Click(&d, IDC_REBOUND_DELETE);
        EXPECT_EQ(Values(d.m_arrBend), (std::vector<double>{5.0, 10.0, 20.0}));
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
}

TEST_F(OutDialogTest, ReboundTestCommandReachesTheController) {
    auto sim = std::make_shared<usbdevsim::SimUsbController>();
    const char path[] = "\\\\?\\usb#sim#rebound";
    RegisterUsbDevice(path, sim);
    CUSBDevCnnt cnnt;
    cnnt.SetCurrentPortType(DEV_PORT_USB);
    cnnt.SetNewDeviceName(path, 0);
    ASSERT_EQ(cnnt.OpenUSBDevice(static_cast<HWND>(nullptr), 1), 1);

    CDlgReboundTest dlg;
    dlg.m_pCnnt = &cnnt;
    winport::user::OnNextModal<CDlgReboundTest>([](CDlgReboundTest& d) {
        winport::user::Type(&d, IDC_REBOUND_BEND, "-7.891");
        winport::user::Click(&d, IDC_REBOUND_TEST);
        d.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    const std::vector<tagCMDPARA> sent = sim->Commands();
    ASSERT_FALSE(sent.empty());
    const tagCMDPARA& c = sent.back();
    const BYTE expected[16] = {3, 6, 0, 0, 21, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}; // 789 = 0x315
    EXPECT_EQ(std::memcmp(&c, expected, 16), 0);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "nStyle = 0,bAxis = 0,lX = 789, lY = 0, lZ= 0");

    // Mode 1 carries the arc and the count.
    dlg.m_dBend = 2.5, dlg.m_nMode = 1, dlg.m_dArc = 1.0, dlg.m_nCount = 8;
    const tagCMDPARA m1 = dlg.MakeTestCommand();
    EXPECT_EQ(m1.bAxis, 1);
    EXPECT_EQ(m1.nStyle, 1);
    EXPECT_EQ(m1.lX, 250);
    EXPECT_EQ(m1.lY, 628);
    EXPECT_EQ(m1.lZ, 8);
    // The hundredths of the typed angle: every angle of -180.00 to 180.00 (0.29 went out as 28).
    dlg.m_nMode = 0;
    for (int n = -18000; n <= 18000; ++n) {
        char text[32];
        std::snprintf(text, sizeof text, "%s%d.%02d", n < 0 ? "-" : "", std::abs(n) / 100, std::abs(n) % 100);
        dlg.m_dBend = std::strtod(text, nullptr);
        const tagCMDPARA m = dlg.MakeTestCommand();
        ASSERT_EQ(m.lX, std::abs(n)) << text;
        ASSERT_EQ(m.bAxis, n >= 0 ? 1 : 0) << text;
    }
    cnnt.CloseUSBDevice();
    RegisterUsbDevice(path, nullptr);
}

// ---- fold output dialog

TEST_F(OutDialogTest, FoldDialogTakesTheReboundPathAndStoresItsRecord) {
    const std::string saved = Native("set.fst");
    winport::user::OnNextModal<CDlgReboundTest>([&](CDlgReboundTest& d) {
        AddPair(d, "4", "0.25");
        winport::user::AnswerNextFileDialog({IDOK, {std::string(Windows("set.fst"))}});
        winport::user::Click(&d, IDC_REBOUND_SAVE);
        d.EndDialog(IDCANCEL); // the path goes back whatever ends the test
    });
    CDlgFoldOut dlg;
    winport::user::OnNextModal<CDlgFoldOut>([](CDlgFoldOut& d) {
        winport::user::Click(&d, IDC_FOLDOUT_REBOUND);
        winport::user::Type(&d, IDC_FOLDOUT_FOLD2, "0.5");
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strFoldSet, Windows("set.fst"));
    EXPECT_FLOAT_EQ(dlg.m_fFold2, 0.5f);
    EXPECT_TRUE(std::filesystem::exists(saved));

    tagFOLDOUTRECORD record{};
    ASSERT_TRUE(sharedui::ReadDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record));
    EXPECT_FLOAT_EQ(record.fFold1, 1.0f);
    EXPECT_FLOAT_EQ(record.fFold2, 0.5f);
    EXPECT_STREQ(record.szFoldSet, Windows("set.fst"));

    // A path that does not fit the record is stored empty, never cut.
    CDlgFoldOut longPath;
    longPath.m_strFoldSet = CString('a', 300);
    longPath.SaveDlgPara();
    ASSERT_TRUE(sharedui::ReadDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record));
    EXPECT_STREQ(record.szFoldSet, "");
}

// ---- a fold-set file two programs change

// One program's copy of a fold-set file: the rows as read, and as the user changed them.
struct FoldCopy {
    Table seenB, seenR, b, r;
    explicit FoldCopy(const char* path) {
        LoadFoldParameters(path, seenB, seenR);
        b.Copy(seenB);
        r.Copy(seenR);
    }
};

// The user's change of one row, as the rebound test makes it: a rebound set for a bend (added in its place),
// or the row deleted (rebound NaN).
struct FoldEdit {
    double bend, rebound;
    void On(Table& b, Table& r) const {
        INT_PTR i = 0;
        while (i < b.GetSize() && b[i] < bend)
            ++i;
        const bool held = i < b.GetSize() && b[i] == bend;
        if (std::isnan(rebound)) {
            if (held)
                b.RemoveAt(i), r.RemoveAt(i);
        } else if (held) {
            r[i] = rebound;
        } else {
            b.InsertAt(i, bend), r.InsertAt(i, rebound);
        }
    }
};

// Two programs each read the file, each changes one row, and they save one after the other (in both
// orders): every change of either is in the file, and the second is told nothing; where both changed one
// bend otherwise, the first's row stays and the second is told that bend.
TEST_F(OutDialogTest, TwoProgramsChangingOneFoldSetFileLoseNoChange) {
    const double gone = std::nan("");
    const FoldEdit add5{5, 0.5}, add30{30, 4}, change10{10, 2.5}, change20{20, 3.5}, delete10{10, gone},
        delete20{20, gone}, change10b{10, 2.75}, add5b{5, 0.75};
    const struct {
        FoldEdit a, b;
        bool clash; // both changed one bend otherwise
    } cases[] = {
        {add5, change10, false},     {change10, delete20, false}, {add5, add30, false},
        {delete10, delete20, false}, {change10, change20, false}, {add5, delete20, false},
        {delete10, add30, false},    {change10, change10, false}, {delete10, delete10, false},
        {change10, change10b, true}, {delete10, change10, true},  {add5, add5b, true},
    };
    const CString path = Windows("shared.fst");
    for (const auto& c : cases) {
        for (const bool aFirst : {true, false}) {
            SCOPED_TRACE(std::to_string(c.a.bend) + "=" + std::to_string(c.a.rebound) + " and " +
                         std::to_string(c.b.bend) + "=" + std::to_string(c.b.rebound) +
                         (aFirst ? ", first saved first" : ", second saved first"));
            const Table base = TableOf({0, 10, 20}), baseR = TableOf({1, 2, 3});
            ASSERT_TRUE(SaveFoldParameters(path, base, baseR));
            FoldCopy one(path), two(path);
            c.a.On(one.b, one.r);
            c.b.On(two.b, two.r);
            FoldCopy& first = aFirst ? one : two;
            FoldCopy& second = aFirst ? two : one;
            const FoldEdit& firstEdit = aFirst ? c.a : c.b;
            const FoldEdit& secondEdit = aFirst ? c.b : c.a;
            Table told;
            ASSERT_TRUE(SaveFoldChange(path, first.seenB, first.seenR, first.b, first.r, false, told));
            EXPECT_EQ(told.GetSize(), 0);
            ASSERT_TRUE(SaveFoldChange(path, second.seenB, second.seenR, second.b, second.r, false, told));
            Table wantB, wantR;
            wantB.Copy(base);
            wantR.Copy(baseR);
            firstEdit.On(wantB, wantR);
            if (c.clash) {
                EXPECT_EQ(Values(told), std::vector<double>{secondEdit.bend});
            } else {
                EXPECT_EQ(told.GetSize(), 0);
                secondEdit.On(wantB, wantR);
            }
            Table fileB, fileR;
            ASSERT_TRUE(LoadFoldParameters(path, fileB, fileR));
            EXPECT_EQ(Values(fileB), Values(wantB));
            EXPECT_EQ(Values(fileR), Values(wantR));
            // The second program now holds the file's rows, as read.
            EXPECT_EQ(Values(second.b), Values(fileB));
            EXPECT_EQ(Values(second.seenR), Values(fileR));
        }
    }
}

// The rebound test saving the file it read, which another program changed while it was open: the other
// program's row stays beside the user's, a row both changed keeps the other's value and the user is told
// its bend, and a save to another file the user chose to replace writes the rows whole.
TEST_F(OutDialogTest, TheReboundTestSavesWhatTheUserChangedInTheFileAsItIsNow) {
    const CString path = Windows("set.fst");
    ASSERT_TRUE(SaveFoldParameters(path, TableOf({0, 10}), TableOf({1, 2})));
    ASSERT_TRUE(SaveFoldParameters(Windows("other.fst"), TableOf({7}), TableOf({7})));
    const auto otherProgram = [&](const FoldEdit& edit) {
        FoldCopy other(path);
        edit.On(other.b, other.r);
        Table told;
        ASSERT_TRUE(SaveFoldChange(path, other.seenB, other.seenR, other.b, other.r, false, told));
    };
    const auto file = [](const CString& name) {
        Table b, r;
        LoadFoldParameters(name, b, r);
        return std::make_pair(Values(b), Values(r));
    };
    using Rows = std::pair<std::vector<double>, std::vector<double>>;
    CDlgReboundTest dlg;
    dlg.m_strPath = path;
    winport::user::OnNextModal<CDlgReboundTest>([&](CDlgReboundTest& d) {
        otherProgram({30, 4});
        AddPair(d, "5", "0.5");
        winport::user::AnswerNextFileDialog({IDOK, {std::string(path)}});
        winport::user::ClearMessageBoxes();
        winport::user::Click(&d, IDC_REBOUND_SAVE);
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        EXPECT_EQ(file(path), (Rows{{0, 5, 10, 30}, {1, 0.5, 2, 4}}));
        EXPECT_EQ(Values(d.m_arrBend), (std::vector<double>{0, 5, 10, 30}));
        auto* list = static_cast<CListCtrl*>(d.GetDlgItem(IDC_REBOUND_LIST));
        EXPECT_EQ(list->GetItemCount(), 4);

        otherProgram({10, 9});
        AddPair(d, "10", "8");
        AddPair(d, "0", "1.5");
        winport::user::AnswerNextFileDialog({IDOK, {std::string(path)}});
        winport::user::Click(&d, IDC_REBOUND_SAVE);
        const auto told = winport::user::MessageBoxes();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_NE(told[0].text.find("bend 10.00 "), std::string::npos) << told[0].text;
        EXPECT_EQ(file(path), (Rows{{0, 5, 10, 30}, {1.5, 0.5, 9, 4}}));
        EXPECT_EQ(Values(d.m_arrRebound), (std::vector<double>{1.5, 0.5, 9, 4}));

        // Another file, chosen to be replaced, gets the rows whole.
        winport::user::AnswerNextFileDialog({IDOK, {std::string(Windows("other.fst"))}});
        winport::user::Click(&d, IDC_REBOUND_SAVE);
        EXPECT_EQ(file(Windows("other.fst")), (Rows{{0, 5, 10, 30}, {1.5, 0.5, 9, 4}}));
        d.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
}

// ---- slot output dialog

TEST_F(OutDialogTest, SlotDialogOrderTotalsAndRecord) {
    CDlgSlotOut dlg;
    dlg.SetInitRingLengthArray(TableOf({30.0, 10.0, 20.0}));
    winport::user::OnNextModal<CDlgSlotOut>([](CDlgSlotOut& d) {
        auto* rings = static_cast<CListBox*>(d.GetDlgItem(IDC_RINGOUT_RINGS));
        auto* order = static_cast<CListBox*>(d.GetDlgItem(IDC_RINGOUT_ORDER));
        EXPECT_EQ(rings->GetCount(), 3);
        CString line;
        rings->GetText(1, line);
        EXPECT_EQ(line, "2 = 10.00");
        winport::user::Click(&d, IDC_RINGOUT_ADD); // nothing selected
        EXPECT_EQ(d.m_arrOutOrder.GetSize(), 0);
        rings->SetSel(0, TRUE);
        Command(d, IDC_RINGOUT_RINGS, LBN_DBLCLK);
        Command(d, IDC_RINGOUT_RINGS, LBN_DBLCLK); // the same ring once
        rings->SetSel(0, FALSE);
        rings->SetSel(1, TRUE);
        rings->SetSel(2, TRUE);
        winport::user::Click(&d, IDC_RINGOUT_ADD);
        EXPECT_EQ(order->GetCount(), 3);
        EXPECT_FLOAT_EQ(d.m_fTotalChosen, 60.0f);
        winport::user::Click(&d, IDC_RINGOUT_INCREASE);
        EXPECT_EQ(d.m_arrOutOrder[0], 1);
        EXPECT_EQ(d.m_arrOutOrder[2], 0);
        winport::user::Click(&d, IDC_RINGOUT_DECREASE);
        EXPECT_EQ(d.m_arrOutOrder[0], 0);
        order->SetSel(0, TRUE);
        Command(d, IDC_RINGOUT_ORDER, LBN_DBLCLK);
        EXPECT_EQ(d.m_arrOutOrder.GetSize(), 2);
        EXPECT_FLOAT_EQ(d.m_fTotalChosen, 30.0f);
        d.m_fSpeed2 = 12.0f, d.m_fLength = 34.0f, d.m_fMark = 5.0f;
        d.UpdateData(FALSE);
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CDlgSlotOut again;
    EXPECT_FLOAT_EQ(again.m_fSpeed2, 12.0f);
    EXPECT_FLOAT_EQ(again.m_fLength, 34.0f);
    EXPECT_FLOAT_EQ(again.m_fMark, 5.0f);
    EXPECT_FLOAT_EQ(again.m_fSpeed, 100.0f);
}

// ---- laser output

TEST(LaserOutName, ControllerFileNameRule) {
    struct Case {
        const char* in;
        const char* out;
        bool ok;
    };
    const Case cases[] = {
        {"ABCD", "ABCD.dat", true},
        {"ABCD.plt", "ABCD.dat", true},
        {"C:\\jobs\\week\\ABCD.plt", "ABCD.dat", true},
        {"AB CD", "AB CD.dat", false},
        {"ABCDEFGHI", "ABCDEFGHI.dat", false},
        {"AB\xB0\xA1", "AB\xB0\xA1.dat", false},
        {"ABCDEFGH", "ABCDEFGH.dat", true},
    };
    for (const Case& c : cases) {
        CString name(c.in);
        EXPECT_EQ(CDlgLaserOut::MakeControllerFileName(name) != FALSE, c.ok) << c.in;
        EXPECT_EQ(name, c.out) << c.in;
    }
}

TEST_F(OutDialogTest, LaserOutRecordSpinAndRefusedName) {
    CDlgLaserOut dlg;
    EXPECT_EQ(CDlgLaserOut::GetDlgParaSize(), 140);
    dlg.m_strFileName = "JOB.plt";
    winport::user::OnNextModal<CDlgLaserOut>([](CDlgLaserOut& d) {
        auto* edit = static_cast<CEdit*>(d.GetDlgItem(IDC_LASEROUT_FILENAME));
        int start = -1, end = -1;
        edit->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 3);
        EXPECT_FALSE(d.GetDlgItem(IDC_LASEROUT_TEXT)->IsWindowEnabled());
        winport::user::Click(&d, IDC_LASEROUT_CHOICE3);
        EXPECT_TRUE(d.GetDlgItem(IDC_LASEROUT_TEXT)->IsWindowEnabled());
        winport::user::Type(&d, IDC_LASEROUT_UPSPEED, "1199");
        Spin(d, IDC_LASEROUT_UPSPEEDSPIN, 5); // the up arrow
        EXPECT_FLOAT_EQ(d.m_fUpSpeed, 1200.0f);
        winport::user::Type(&d, IDC_LASEROUT_UPSPEED, "2");
        Spin(d, IDC_LASEROUT_UPSPEEDSPIN, -5); // the down arrow
        EXPECT_FLOAT_EQ(d.m_fUpSpeed, 0.0f);
        winport::user::Type(&d, IDC_LASEROUT_UPSPEED, "650");
        winport::user::Type(&d, IDC_LASEROUT_FILENAME, "LONGNAME9.plt");
        d.SendMessage(WM_COMMAND, IDOK); // refused: the dialog stays
        EXPECT_EQ(Text(d, IDC_LASEROUT_FILENAME), "LONGNAME9.dat");
        winport::user::Type(&d, IDC_LASEROUT_FILENAME, "SHORT");
        d.SendMessage(WM_COMMAND, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strFileName, "SHORT.dat");
    EXPECT_EQ(dlg.m_strDeviceName, ""); // no device tool bar
    EXPECT_EQ(dlg.m_nDeviceSource, 1);
    const auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    CString refused;
    refused.LoadString(IDS_LASEROUT_BADNAME);
    EXPECT_EQ(boxes[0].text, std::string(refused));

    // The record, byte for byte.
    BYTE record[140] = {};
    ASSERT_TRUE(sharedui::ReadDlgParaRecord(IDD_DLGLASEROUT, record, sizeof record));
    BYTE expected[140] = {};
    const float speed = 650.0f;
    const int32_t fixed = 1, radio2 = 1;
    std::memcpy(expected, &speed, 4);
    std::memcpy(expected + 4, "SHORT.dat", 9);
    std::memcpy(expected + 132, &fixed, 4);
    std::memcpy(expected + 136, &radio2, 4);
    EXPECT_EQ(std::memcmp(record, expected, sizeof record), 0);
    CDlgLaserOut reread;
    EXPECT_FLOAT_EQ(reread.m_fUpSpeed, 650.0f);
    EXPECT_EQ(reread.m_strFileName, ""); // the stored name is not taken
}

TEST_F(OutDialogTest, ControllerDriveSearch) {
    const char letters[] = {'R', 'S', 'T'};
    for (char l : letters)
        std::filesystem::create_directories(m_native + "/drive" + std::string(1, l));
    auto drive = [&](char l, UINT type, DWORD serial) {
        winport::SetFakeDrive(l, (m_native + "/drive" + std::string(1, l)).c_str(), type, serial);
    };
    char root[3] = {'?', '?', '?'};
    // None marked: a fixed drive with the mark and a removable one without it do not count.
    drive('R', DRIVE_FIXED, CNC_DRIVE_SERIAL);
    drive('S', DRIVE_REMOVABLE, 0x1234);
    EXPECT_EQ(GetCNCLaserDstFile(0, root), 0);
    // One marked drive.
    drive('T', DRIVE_REMOVABLE, CNC_DRIVE_SERIAL);
    ASSERT_EQ(GetCNCLaserDstFile(0, root), 1);
    EXPECT_STREQ(root, "T:");
    // Two: the user chooses; cancelling returns 0.
    drive('S', DRIVE_REMOVABLE, CNC_DRIVE_SERIAL);
    winport::user::OnNextModal(IDD_DRIVE_SELECT, [](CDialog& d) { d.EndDialog(IDCANCEL); });
    EXPECT_EQ(GetCNCLaserDstFile(0, root), 0);
    winport::user::OnNextModal(IDD_DRIVE_SELECT, [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK); });
    ASSERT_EQ(GetCNCLaserDstFile(0, root), 1);
    EXPECT_STREQ(root, "S:"); // the first line of the choice
    for (char l : letters)
        winport::RemoveFakeDrive(l);
}

} // namespace

namespace {

// The second fold value is a plain number of millimetres whatever unit the user chose: labelled "mm",
// stored as typed, and a value nobody touched comes back bit for bit.
TEST_F(OutDialogTest, TheSecondFoldValueIsLabelledAndReadInMillimetres) {
    const float kUntouched = 1.0f / 30; // "0.0333333" in six digits, another float read back
    for (double factor : {25.4, 10.0}) {
        SCOPED_TRACE(factor);
        StoreUserUnit(factor);
        CDlgFoldOut dlg;
        dlg.m_fFold2 = kUntouched;
        dlg.SaveDlgPara(); // what the dialog shows first
        winport::user::OnNextModal<CDlgFoldOut>([&](CDlgFoldOut& d) {
            auto* edit = DYNAMIC_DOWNCAST(
                CUnitEdit, CWnd::FromHandlePermanent(::GetDlgItem(d.m_hWnd, IDC_FOLDOUT_FOLD2)));
            ASSERT_NE(edit, nullptr);
            CString label;
            edit->m_label.GetWindowText(label);
            EXPECT_STREQ(label, "mm");
            EXPECT_TRUE(d.UpdateData(TRUE));
            EXPECT_EQ(std::memcmp(&d.m_fFold2, &kUntouched, sizeof kUntouched), 0) << d.m_fFold2;
            winport::user::Type(&d, IDC_FOLDOUT_FOLD2, "0.002");
            d.SendMessage(WM_COMMAND, IDOK);
        });
        ASSERT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.m_fFold2, 0.002f);
        tagFOLDOUTRECORD record{};
        ASSERT_TRUE(sharedui::ReadDlgParaRecord(IDD_DLGFOLDOUT, &record, sizeof record));
        EXPECT_EQ(record.fFold2, 0.002f);
    }
}

} // namespace
