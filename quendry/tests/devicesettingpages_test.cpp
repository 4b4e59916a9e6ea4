/*
 * Checks the settings pages one at a time, outside their dialog, and the speed ramp that one of
 * them previews. The fixture writes a known record to m.nst, loads it into the global store and
 * opens a page on a host window. The usual order is then to reload, so that the page takes the
 * stored record, to type or click, to confirm, so that the page writes, and to compare the file
 * with the known record by byte offset. The ramp tests call BuildSpeedRamp directly and need no
 * window.
 */
#include "config/devicesettingpages.h"
#include "qdtesttmp.h"

#include "traymenustate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A known record: every byte differs, names set, fields with values the pages can show.
tagNETDEVICESETTINGS KnownRecord() {
    // Every value set below is one its page accepts and writes back as it is. The input mask stays
    // within ten bits, the levels lie within the mask, the motor bits within five, and the start
    // speed is below the maximum. A pattern value in one of these places could be refused or
    // cleaned up on confirming, and the unchanged round trip would fail.
    tagNETDEVICESETTINGS s;
    auto* bytes = reinterpret_cast<unsigned char*>(&s);
    for (size_t i = 0; i < sizeof s; ++i)
        bytes[i] = (unsigned char)(i * 7 + 3);
    tagNETDEVICEPARA& d = s.devPara;
    memset(d.szMachineName, 0, 16);
    memset(d.szManufacturer, 0, 16);
    strcpy(d.szMachineName, "Router 1325");
    strcpy(d.szManufacturer, "Maker");
    // In order: lead in ten-thousandths of a millimetre, pulses and travel. 50000 is a lead of 5
    // mm; 27183 has a fourth decimal that the page does not show.
    d.axis[0] = {50000, 3200, 1300};
    d.axis[1] = {27183, 1600, 2500};
    d.axis[2] = {40000, 800, 200};
    d.wRotaryPulses = 6400;
    d.wRotaryGear = 250;
    d.nInputLevels = 0x0A;
    d.nInputMask = 0x20F;
    d.wMotorBits = 0x15;
    d.nOriginPos = 2;
    d.nPowerOnHome = 1;
    d.nOriginSpeed = 30;
    d.nLimitBack[0] = 3;
    d.nLimitBack[1] = -4;
    d.nLimitBack[2] = 5;
    tagNETSPEEDPARA& v = s.speedPara;
    v.nTopSpeed = 200;
    v.nStartSpeed = 10;
    v.nAcc = 800;
    v.nCornerAcc = 600;
    v.nRampShare = 40;
    v.nRefRadius = 50;
    v.nRefSpeed = 60;
    v.nZSpeed = 20;
    v.nZAcc = 300;
    v.nComplexAcc = 500;
    v.nSweepRampLen = 256;
    tagNETSWEEPACCPARA& t = s.sweepAccPara;
    // A speed of 0 marks an unused level, and confirming the scan page clears the other values of
    // such levels. Pattern bytes left in them would come back as changes.
    memset(&t, 0, sizeof t);
    t.nSpeed[0] = 100;
    t.nSpeed[1] = 200;
    t.nDistance[0] = 5;
    t.nDistance[1] = 8;
    t.nBacklash[0] = 12;
    t.nBacklash[1] = 34;
    t.nYSpeed[0] = 40;
    t.nYSpeed[1] = 50;
    // Laser times are stored in hundredths: 150 is shown as 1.50 in the list.
    t.nLaserOn[0] = 150;
    t.nLaserOff[1] = 275;
    return s;
}

// Includes any padding of the structure, so a comparison covers the record exactly as it lies in
// the file.
Bytes AsBytes(const tagNETDEVICESETTINGS& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(&s);
    return Bytes(p, p + sizeof s);
}

// A program folder whose EDevices holds m.nst, loaded into the store; pages are made on a host window.
class SettingPages : public ::testing::Test {
public:
    void SetUp() override {
        std::string tmpl = qdtest::TempPath("quendry-setpages-XXXXXX");
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_folder = std::string(tmpl) + "/";
        fs::create_directory(m_folder + "EDevices");
        winport::SetProgramFolder(m_folder.c_str());
        winport::user::Reset();
        g_Language = 1;
        // Taken before Load puts the test's record over it.
        memcpy(&m_saved, &g_ConfigDeviceSet.GetConfigEntry()->settings, sizeof m_saved);
        m_record = KnownRecord();
        WriteFile(AsBytes(m_record));
        // Loading fills the store; a page takes its values from there on reload and not from the
        // file itself.
        ASSERT_EQ(g_ConfigDeviceSet.Load("m"), 1);
        host.CreateEx(0, nullptr, "host", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0);
    }
    void TearDown() override {
        // The page goes before its host. Destroying the host first would destroy the child as
        // well, and this pointer would then refer to a deleted object.
        if (page)
            page->DestroyWindow(); // deletes itself
        host.DestroyWindow();
        memcpy(&g_ConfigDeviceSet.GetConfigEntry()->settings, &m_saved, sizeof m_saved);
        winport::SetProgramFolder(nullptr);
        winport::user::Reset();
        fs::remove_all(m_folder);
    }

    std::string FilePath() const { return m_folder + "EDevices/m.nst"; }
    void WriteFile(const Bytes& bytes) {
        std::ofstream(FilePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    Bytes ReadFile() const {
        std::ifstream in(FilePath(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Makes the page the current one, which Reload, Text, Type and Confirm use. The page frees
    // itself when its window is destroyed, so it is never deleted by hand. Before opening a second
    // one, a test has to destroy the first and set the pointer to null.
    template <class T> T* Open() {
        auto* p = new T;
        page = p;
        EXPECT_TRUE(p->Create(p->templateId, &host));
        return p;
    }
    // Presses the page's reload button by message and then empties the queue, so the fields hold
    // the stored record when this returns.
    void Reload() {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PAGE_RELOAD, BN_CLICKED), 0);
        winport::PumpUntilIdle();
    }
    std::string Text(int id) {
        CString s;
        page->GetDlgItemText(id, s);
        return std::string(s);
    }
    void Type(int id, const char* text) { winport::user::Type(page, id, text); }
    // Confirms the page as the manager does; the file is the record after it.
    void Confirm() { page->SendMessage(WM_COMMAND, IDOK, 0); }
    // The bytes of the file that differ from the known record, as offsets.
    std::vector<size_t> ChangedOffsets() {
        // Compares against m_record, so a test that changes the record on purpose has to change
        // m_record as well as the file. Only the length both have in common is compared;
        // FileRecord is the one that checks the size.
        const Bytes now = ReadFile(), before = AsBytes(m_record);
        std::vector<size_t> changed;
        for (size_t i = 0; i < now.size() && i < before.size(); ++i)
            if (now[i] != before[i])
                changed.push_back(i);
        return changed;
    }
    tagNETDEVICESETTINGS FileRecord() {
        tagNETDEVICESETTINGS s;
        const Bytes b = ReadFile();
        EXPECT_EQ(b.size(), sizeof s);
        // Copies no more than either side holds, so a file of the wrong size is reported by the
        // check above and cannot overrun the structure.
        memcpy(&s, b.data(), std::min(b.size(), sizeof s));
        return s;
    }

    std::string m_folder;
    tagNETDEVICESETTINGS m_saved;
    // The record last written by the test itself, and the base for ChangedOffsets.
    tagNETDEVICESETTINGS m_record;
    CWnd host;
    CDeviceSettingPage* page = nullptr;
};

TEST_F(SettingPages, EachPageShowsTheRecordAndWritesItBackUnchanged) {
    struct Case {
        const char* name;
        // Open is a template on the page class, so each case wraps its own call in a function.
        std::function<void(SettingPages&)> open;
        std::vector<std::pair<int, std::string>> shown;
    };
    // The axis edits are numbered in threes from IDC_X_LEAD: lead, pulses and travel of X, then of
    // Y, then of Z. So IDC_X_LEAD + 5 is the Y travel, 2500. The limit, motor and scan cases list
    // no texts because tests of their own read those controls; here they take part in the round
    // trip.
    const std::vector<Case> cases = {
        {"home",
         [](SettingPages& t) { t.Open<CConfigHomePage>(); },
         {{IDC_ORIGIN_POSITION, "top left"},
          {IDC_GOTO_ORIGIN, "not return home when power on"},
          {IDC_ORIGIN_SPEED, "30"},
          {IDC_X_LIMIT_BACK, "3"},
          {IDC_Y_LIMIT_BACK, "-4"},
          {IDC_Z_LIMIT_BACK, "5"}}},
        {"axis",
         [](SettingPages& t) { t.Open<CConfigMotionPage>(); },
         {{IDC_MACHINE_NAME, "Router 1325"},
          {IDC_MANUFACTURER, "Maker"},
          {IDC_X_LEAD, "5.000"},
          {IDC_X_LEAD + 1, "3200"},
          {IDC_X_LEAD + 2, "1300"},
          {IDC_X_LEAD + 3, "2.718"},
          {IDC_X_LEAD + 4, "1600"},
          {IDC_X_LEAD + 5, "2500"},
          {IDC_X_LEAD + 6, "4.000"},
          {IDC_X_LEAD + 7, "800"},
          {IDC_X_LEAD + 8, "200"},
          {IDC_R_PULSE, "6400"},
          {IDC_GEAR_RATIO, "250"}}},
        {"speed",
         [](SettingPages& t) { t.Open<CConfigSpeedPage>(); },
         {{IDC_SPEED_MAXIMUM, "200"},
          {IDC_SPEED_MINIMUM, "10"},
          {IDC_LINE_ACC, "800"},
          {IDC_CURVE_ACC, "600"},
          {IDC_INERTIA, "40"},
          {IDC_REF_CIRCLE, "50"},
          {IDC_REF_CIRCLE_SPEED, "60"},
          {IDC_Z_SPEED, "20"},
          {IDC_Z_ACC, "300"},
          {IDC_COMPLEX_ACC, "500"},
          {IDC_STABLE_FACTOR, "256"}}},
        {"limit", [](SettingPages& t) { t.Open<CConfigLimitPage>(); }, {}},
        {"motor", [](SettingPages& t) { t.Open<CConfigMotorPage>(); }, {}},
        {"scan", [](SettingPages& t) { t.Open<CConfigLaserScanPage>(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(*this);
        Reload();
        for (const auto& [id, text] : c.shown)
            EXPECT_EQ(Text(id), text) << id;
        Confirm();
        EXPECT_TRUE(winport::user::MessageBoxes().empty());
        // A lead shown with three decimals (2.718 for 2.7183 mm) and left alone keeps all four.
        EXPECT_EQ(ChangedOffsets(), std::vector<size_t>{}) << c.name;
        page->DestroyWindow();
        page = nullptr;
        // File and store are put back, so that a change made by one page is not blamed on the
        // next.
        WriteFile(AsBytes(m_record));
        ASSERT_EQ(g_ConfigDeviceSet.Load("m"), 1);
    }
}

TEST_F(SettingPages, AxisPageStoresLeadsTravelsAndNames) {
    // Leads are rounded to the nearest ten-thousandth: 2.71828 is 27182.8 and becomes 27183, while
    // 2.71824 is 27182.4 and becomes 27182. Travels lose their decimals instead, so 600.9 is
    // stored as 600, and 65535.9 still fits 16 bits as 65535.
    const struct {
        const char* lead;
        const char* travel;
        int32_t storedLead;
        uint16_t storedTravel;
    } cases[] = {
        {"5.0", "600.9", 50000, 600},
        {"2.71828", "0", 27183, 0},
        {"2.71824", "65535.9", 27182, 65535},
        {" 0.0001 ", "1e3", 1, 1000}, // blanks around a number; exponents are numbers too
    };
    Open<CConfigMotionPage>();
    Reload();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lead);
        Type(IDC_X_LEAD, c.lead);
        Type(IDC_X_LEAD + 2, c.travel);
        Type(IDC_MACHINE_NAME, "ABCDEFGHIJKLMNOPQRST"); // 20 characters
        Confirm();
        const tagNETDEVICESETTINGS r = FileRecord();
        EXPECT_EQ(r.devPara.axis[0].nLead, c.storedLead);
        EXPECT_EQ(r.devPara.axis[0].wTravel, c.storedTravel);
        // The field has 16 bytes and keeps a terminator, so 15 of the 20 characters remain. The
        // length is given explicitly because the expected text includes that zero byte.
        EXPECT_EQ(std::string(r.devPara.szMachineName, 16), std::string("ABCDEFGHIJKLMNO\0", 16));
        EXPECT_EQ(std::string(r.devPara.szManufacturer), "Maker");
        // The page must not store the Y lead from its shown text: 2.718 would come back as 27180.
        EXPECT_EQ(r.devPara.axis[1].nLead, 27183); // untouched, shown as 2.718
    }
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

// A typed lead keeps its typed digits: every lead of 0.001 to 1.000 mm (three decimals, as the page shows
// them) is that many ten-thousandths, and a half ten-thousandth rounds up (0.00465 went in as 46).
TEST_F(SettingPages, EveryTypedLeadIsItsTenThousandths) {
    auto* motion = Open<CConfigMotionPage>();
    Reload();
    // Each of the first four lies exactly halfway: 0.00465 mm is 46.5 ten-thousandths and has to
    // become 47. In binary floating point such a product can fall just below the half and round
    // down. The last one is the largest lead that 32 bits hold.
    const struct {
        const char* typed;
        int32_t lead;
    } halves[] = {{"0.00015", 2}, {"0.00465", 47}, {"0.01045", 105}, {"0.00005", 1}, {"214748.3647", INT32_MAX}};
    for (const auto& h : halves) {
        Type(IDC_X_LEAD, h.typed);
        // StorePage is called directly and the store is read, which spares a file access for each
        // of the thousand values below.
        ASSERT_TRUE(motion->StorePage()) << h.typed;
        EXPECT_EQ(g_ConfigDeviceSet.GetConfigEntry()->settings.devPara.axis[0].nLead, h.lead) << h.typed;
    }
    for (int n = 1; n <= 1000; ++n) {
        char text[32];
        // n counts thousandths: 7 is typed as 0.007 and must be stored as 70 ten-thousandths.
        std::snprintf(text, sizeof text, "%d.%03d", n / 1000, n % 1000);
        Type(IDC_X_LEAD, text);
        ASSERT_TRUE(motion->StorePage()) << text;
        ASSERT_EQ(g_ConfigDeviceSet.GetConfigEntry()->settings.devPara.axis[0].nLead, n * 10) << text;
    }
}

TEST_F(SettingPages, ValuesThatDoNotFitTheirFieldAreRefused) {
    struct Case {
        const char* name;
        int which; // 0 axis, 1 home, 2 speed
        int id;
        const char* text;
        const char* label;
    };
    // Several values lie just past a limit: 65536 is one above an unsigned 16-bit field, 32768 one
    // above a signed one. A Z lead of 300000 mm would be 3000000000 ten-thousandths, more than the
    // 2147483647 of a signed 32-bit field. The maximum speed may have decimals, but 40000.5 is
    // still above 32767 without them.
    const Case cases[] = {
        {"pulses above 16 bits", 0, IDC_X_LEAD + 1, "70000", "X Pulse"},
        {"negative travel", 0, IDC_X_LEAD + 5, "-1", "Y Travel"},
        {"gear ratio", 0, IDC_GEAR_RATIO, "65536", "Gear Ratio"},
        {"lead beyond 32 bits", 0, IDC_X_LEAD + 6, "300000", "Z Lead"},
        {"origin speed", 1, IDC_ORIGIN_SPEED, "32768", "Speed to Origin"},
        {"limit back-off", 1, IDC_Z_LIMIT_BACK, "-40000", "Z-Limit Backward"},
        {"maximum speed", 2, IDC_SPEED_MAXIMUM, "40000.5", "Maximum"},
        {"stable factor", 2, IDC_STABLE_FACTOR, "99999", "Stable Factor"},
        // Texts that are not wholly a number: never their leading number, never 0.
        {"pulses with a thousands comma", 0, IDC_X_LEAD + 1, "4,000", "X Pulse"},
        {"travel with a word after it", 0, IDC_X_LEAD + 2, "12abc", "X Travel"},
        {"lead as a word", 0, IDC_X_LEAD, "abc", "X Lead"},
        {"empty pulses", 0, IDC_X_LEAD + 4, "", "Y Pulse"},
        {"acceleration with an exponent", 2, IDC_LINE_ACC, "1e6", "Line Acc."},
        {"integer field with decimals", 2, IDC_Z_ACC, "4.5", "Z Acc."},
        {"origin speed as a word", 1, IDC_ORIGIN_SPEED, "fast", "Speed to Origin"},
        {"not a number", 2, IDC_SPEED_MAXIMUM, "nan", "Maximum"},
        {"infinite", 2, IDC_REF_CIRCLE, "inf", "Ref. Circle"},
        {"hexadecimal", 1, IDC_X_LIMIT_BACK, "0x10", "X-Limit Backward"},
        {"inertia as a word", 2, IDC_INERTIA, "x", "Inertia"},
        // A lead or pulse count of 0 makes every position 0 and every step nothing.
        {"lead 0", 0, IDC_X_LEAD, "0", "X Lead"},
        {"negative lead", 0, IDC_X_LEAD + 3, "-5", "Y Lead"},
        {"pulses 0", 0, IDC_X_LEAD + 7, "0", "Z Pulse"},
        // The known record's maximum is 200.
        {"minimum above the maximum", 2, IDC_SPEED_MINIMUM, "250", "Minimum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.which == 0)
            Open<CConfigMotionPage>();
        else if (c.which == 1)
            Open<CConfigHomePage>();
        else
            Open<CConfigSpeedPage>();
        Reload();
        Type(c.id, c.text);
        EXPECT_FALSE(page->StorePage());
        const auto boxes = winport::user::MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        // The message has to name the field and repeat the typed text, so that the user can find
        // the mistake among many edits.
        EXPECT_NE(boxes[0].text.find(c.label), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find(c.text), std::string::npos) << boxes[0].text;
        // The cursor is put into the refused field, ready for the correction.
        EXPECT_EQ(::GetFocus(), page->GetDlgItem(c.id)->m_hWnd);
        EXPECT_EQ(ChangedOffsets(), std::vector<size_t>{});
        // Each round opens its own page, so this one has to go first, and the pointer must not
        // survive it into TearDown.
        page->DestroyWindow();
        page = nullptr;
        winport::user::ClearMessageBoxes();
    }
}

TEST_F(SettingPages, LimitPageMapsRowsToMaskAndLevelBits) {
    auto* limit = Open<CConfigLimitPage>();
    // Before the first reload every row shows "High".
    for (int row = 0; row < CConfigLimitPage::kRows; ++row)
        EXPECT_EQ(page->IsDlgButtonChecked(CConfigLimitPage::kFirstRadio[row]), 1u) << row;
    Reload();
    // mask 0x20F, levels 0x0A: X- high, X+ low, Y- high, Y+ low, footplate high, the rest ignored.
    const int loaded[CConfigLimitPage::kRows] = {0, 1, 0, 1, 2, 2, 2, 2, 2, 0};
    for (int row = 0; row < CConfigLimitPage::kRows; ++row)
        EXPECT_EQ(limit->m_nRow[row], loaded[row]) << row;
    EXPECT_EQ(page->IsDlgButtonChecked(1124), 1u); // "Ignore" of the move-to-origin row

    // X- "High", X+ "Low", all others "Ignore".
    winport::user::Click(page, IDC_LIMIT_X_MINUS);
    winport::user::Click(page, IDC_LIMIT_X_PLUS + 1);
    for (int row = 2; row < CConfigLimitPage::kRows; ++row)
        winport::user::Click(page, row == 6 ? 1124 : CConfigLimitPage::kFirstRadio[row] + 2);
    Confirm();
    const tagNETDEVICESETTINGS r = FileRecord();
    // Rows 0 and 1 remain in use, so the mask is 0x3. X+ is "Low", which sets level bit 1 and
    // gives 0x2; the level bits of the ignored rows are zero.
    EXPECT_EQ(r.devPara.nInputMask, 0x3u);
    EXPECT_EQ(r.devPara.nInputLevels, 0x2u);
    // Mask and levels occupy the 8 bytes from offset 96; a change elsewhere means the page wrote a
    // foreign field.
    for (size_t offset : ChangedOffsets())
        EXPECT_TRUE(offset >= 96 && offset < 104) << offset;
}

TEST_F(SettingPages, MotorPageMapsGroupsToBits) {
    auto* motor = Open<CConfigMotorPage>();
    Reload();
    // 0x15 is 10101 in binary, and group g shows bit g. The first button of a group stands for 0
    // and the second for 1.
    const int loaded[CConfigMotorPage::kGroups] = {1, 0, 1, 0, 1}; // 0x15
    for (int g = 0; g < CConfigMotorPage::kGroups; ++g)
        EXPECT_EQ(motor->m_nBit[g], loaded[g]) << g;
    winport::user::Click(page, IDC_MOTOR_PULSE);     // "Low to High"
    winport::user::Click(page, IDC_X_CLOCKWISE + 1); // X "Low"
    winport::user::Click(page, IDC_Y_CLOCKWISE);     // Y "High"
    Confirm();
    // The two clicks on first buttons clear bits 0 and 2, the click on the second X button sets
    // bit 1, and bit 4 stays from the loaded value. That leaves 10010 in binary, or 0x12.
    EXPECT_EQ(FileRecord().devPara.wMotorBits, 0x12);
    for (size_t offset : ChangedOffsets())
        EXPECT_TRUE(offset == 104 || offset == 105) << offset;
}

TEST_F(SettingPages, HomePageStoresListsAndDistances) {
    Open<CConfigHomePage>();
    auto* origin = static_cast<CComboBox*>(page->GetDlgItem(IDC_ORIGIN_POSITION));
    auto* power = static_cast<CComboBox*>(page->GetDlgItem(IDC_GOTO_ORIGIN));
    // Counted before the reload, since the lists must have their items by the time a stored index
    // is selected in them.
    EXPECT_EQ(origin->GetCount(), 4);
    EXPECT_EQ(power->GetCount(), 3);
    Reload();
    winport::user::Select(page, IDC_ORIGIN_POSITION, 3);
    winport::user::Select(page, IDC_GOTO_ORIGIN, 2);
    Type(IDC_ORIGIN_SPEED, "45");
    Type(IDC_X_LIMIT_BACK, "-7");
    Confirm();
    const tagNETDEVICESETTINGS r = FileRecord();
    // The lists store the index of the chosen item, counted from 0, so 3 is the last of four
    // origins.
    EXPECT_EQ(r.devPara.nOriginPos, 3);
    EXPECT_EQ(r.devPara.nPowerOnHome, 2);
    EXPECT_EQ(r.devPara.nOriginSpeed, 45);
    EXPECT_EQ(r.devPara.nLimitBack[0], -7);
    // The home fields lie in the bytes from 112 to 147, between the motor bits and the speed
    // profile at 148.
    for (size_t offset : ChangedOffsets())
        EXPECT_TRUE(offset >= 112 && offset < 148) << offset;
}

TEST_F(SettingPages, HomePageKeepsAStoredValueThatNamesNoItem) {
    // The origin list has items 0 to 3, so 7 selects nothing. The record, the file and the store
    // are changed together to keep the comparison base right.
    m_record.devPara.nOriginPos = 7;
    WriteFile(AsBytes(m_record));
    ASSERT_EQ(g_ConfigDeviceSet.Load("m"), 1);
    Open<CConfigHomePage>();
    Reload();
    EXPECT_EQ(static_cast<CComboBox*>(page->GetDlgItem(IDC_ORIGIN_POSITION))->GetCurSel(), -1);
    Confirm();
    // With no selection the list reports -1. Storing that would destroy a value the page merely
    // could not show, so the loaded 7 has to stay until the user picks an item.
    EXPECT_EQ(FileRecord().devPara.nOriginPos, 7);
}

TEST_F(SettingPages, SpeedPageHoldsInertiaAndStoresTheProfile) {
    // Inertia is the one field here that is held to its range, 0 to 100, instead of being refused,
    // and the edit then shows the held value: 150 becomes 100. A value in range keeps its text as
    // typed, blanks included.
    const struct {
        const char* typed;
        const char* shown;
        int16_t stored;
    } cases[] = {{"-5", "0", 0}, {"150", "100", 100}, {"100", "100", 100}, {"55", "55", 55}, {" 7 ", " 7 ", 7}};
    Open<CConfigSpeedPage>();
    Reload();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(IDC_INERTIA, c.typed);
        Type(IDC_SPEED_MAXIMUM, "150.9");
        Confirm();
        EXPECT_EQ(Text(IDC_INERTIA), c.shown);
        const tagNETDEVICESETTINGS r = FileRecord();
        EXPECT_EQ(r.speedPara.nRampShare, c.stored);
        // The maximum speed drops its decimals, so 150.9 is stored as 150.
        EXPECT_EQ(r.speedPara.nTopSpeed, 150);
        EXPECT_EQ(r.speedPara.nWorkSpeed, m_record.speedPara.nWorkSpeed); // carried
    }
    // The speed profile takes the 32 bytes from offset 148 to 179.
    for (size_t offset : ChangedOffsets())
        EXPECT_TRUE(offset >= 148 && offset < 180) << offset;
}

// ---- the ramp

tagNETSPEEDPARA Profile(int vmax, int vmin, int a, int ac, int inertia) {
    tagNETSPEEDPARA p{};
    p.nTopSpeed = (int16_t)vmax;
    p.nStartSpeed = (int16_t)vmin;
    p.nAcc = (int16_t)a;
    p.nCornerAcc = (int16_t)ac;
    p.nRampShare = (int16_t)inertia;
    return p;
}

TEST(SpeedRamp, BuildsRunsOrRefusesInputsThatCannotMakeARamp) {
    // p is the distance of one pulse in millimetres. Acceleration, inertia, both speeds and p have
    // to be positive, and inertia at most 100. A negative curve acceleration does not prevent a
    // ramp. NaN needs a case of its own because every ordered comparison with it is false.
    const struct {
        const char* name;
        tagNETSPEEDPARA profile;
        double p;
        bool built;
    } cases[] = {
        {"typical", Profile(200, 10, 800, 600, 40), 0.005, true},
        {"full inertia", Profile(100, 5, 400, 600, 100), 0.01, true},
        {"negative curve acceleration", Profile(100, 5, 400, -600, 30), 0.01, true},
        {"no line acceleration", Profile(100, 5, 0, 600, 30), 0.01, false},
        {"negative line acceleration", Profile(100, 5, -400, 600, 30), 0.01, false},
        {"no inertia", Profile(100, 5, 400, 600, 0), 0.01, false},
        {"inertia above 100", Profile(100, 5, 400, 600, 250), 0.01, false},
        {"no top speed", Profile(0, 5, 400, 600, 30), 0.01, false},
        {"no start speed", Profile(100, 0, 400, 600, 30), 0.01, false},
        {"no pulse distance", Profile(100, 5, 400, 600, 30), 0.0, false},
        {"pulse distance not a number", Profile(100, 5, 400, 600, 30), std::nan(""), false},
        {"too many pulses", Profile(30000, 1, 1, 1, 100), 1e-7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both start with one entry, so a refused ramp has to clear them and cannot pass by
        // leaving empty vectors untouched.
        std::vector<uint32_t> periods = {1};
        std::vector<uint16_t> counts = {1};
        EXPECT_EQ(BuildSpeedRamp(c.profile, c.p, periods, counts) != FALSE, c.built);
        EXPECT_EQ(periods.size(), counts.size());
        if (!c.built) {
            EXPECT_TRUE(periods.empty());
            continue;
        }
        ASSERT_GE(periods.size(), 2u);
        // No pulse is faster than the top speed allows; the ramp speeds up.
        const uint32_t fastest = (uint32_t)(c.p / c.profile.nTopSpeed * 1000 * 1000);
        for (size_t i = 0; i < periods.size(); ++i) {
            EXPECT_GE(periods[i], fastest);
            // An entry means counts[i] pulses at periods[i]; a count of 0 would be an entry
            // without motion.
            EXPECT_GT(counts[i], 0);
        }
        EXPECT_GT(periods.front(), periods.back());
    }
}

TEST(SpeedRamp, PeriodsFollowTheSpeed) {
    std::vector<uint32_t> periods;
    std::vector<uint16_t> counts;
    // Start speed 40 above the first limit 100 x 80 / 200 = 40: phase 1 takes one step at 40 mm/s.
    ASSERT_TRUE(BuildSpeedRamp(Profile(100, 45, 400, 600, 80), 0.001, periods, counts));
    // The start speed of 45 is held to the limit of 40, otherwise the first period would be about
    // 22.
    EXPECT_EQ(periods.front(), 25u); // 0.001 mm at 40 mm/s
    EXPECT_EQ(counts.front(), 1);
    // A long run is split rather than cut to 16 bits.
    ASSERT_TRUE(BuildSpeedRamp(Profile(1, 1, 1, 1, 100), 1e-6, periods, counts));
    // The counts are 16-bit, so a total above 65535 needs more than one entry. The sum is 64-bit
    // so that it cannot wrap itself.
    uint64_t pulses = 0;
    for (uint16_t n : counts)
        pulses += n;
    EXPECT_GT(pulses, 65535u);
}

TEST_F(SettingPages, PreviewDrawsOnlyAfterTheFirstReload) {
    auto* speed = Open<CConfigSpeedPage>();
    winport::PumpUntilIdle();
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(200, 150, 1, 32, nullptr));
    CBitmap* old = dc.SelectObject(&bitmap);
    // Records the drawing calls, so the test can judge the preview by its texts and lines without
    // looking at pixels.
    dc.StartRecording(FALSE);
    DRAWITEMSTRUCT item{};
    item.CtlID = IDC_RAMP_PREVIEW;
    item.hwndItem = page->GetDlgItem(IDC_RAMP_PREVIEW)->m_hWnd;
    item.hDC = dc.m_hDC;
    item.rcItem = CRect(0, 0, 200, 150);
    // The owner-draw message is sent by hand with a complete item, which makes the drawing happen
    // at a known moment.
    page->SendMessage(WM_DRAWITEM, IDC_RAMP_PREVIEW, (LPARAM)&item);
    EXPECT_TRUE(dc.GetRecordedCalls().empty());

    Reload();
    EXPECT_TRUE(speed->m_bPreview);
    // The curve type chooses the axes. The first two texts of each drawing are their labels,
    // horizontal before vertical.
    const struct {
        int type;
        const char* horizontal;
        const char* vertical;
    } types[] = {{0, "V", "A"}, {1, "T", "V"}, {2, "T", "A"}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        winport::user::Select(page, IDC_CURVE_TYPE, t.type);
        // Dropped before each drawing, so that the counts below belong to one curve type.
        dc.ClearRecordedCalls();
        page->SendMessage(WM_DRAWITEM, IDC_RAMP_PREVIEW, (LPARAM)&item);
        std::vector<std::string> texts;
        int lines = 0;
        for (const DcCall& call : dc.GetRecordedCalls()) {
            if (call.name == "TextOut")
                texts.push_back(call.text);
            if (call.name == "LineTo")
                ++lines;
        }
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0], t.horizontal);
        EXPECT_EQ(texts[1], t.vertical);
        // rfind with position 0 looks at the start of the text only, so this checks the prefix and
        // leaves the number open.
        EXPECT_EQ(texts[2].rfind("L=", 0), 0u);
        EXPECT_EQ(texts[3].rfind("T=", 0), 0u);
        EXPECT_EQ(texts[4].rfind("V=", 0), 0u);
        EXPECT_GT(lines, 10); // frame, axes, arrows and the curve
    }
    // A profile that cannot make a ramp draws the frame and axes only.
    Type(IDC_LINE_ACC, "0");
    // The typed 0 takes effect in the preview through this button; the page is not confirmed.
    winport::user::Click(page, IDC_PREVIEW);
    dc.ClearRecordedCalls();
    page->SendMessage(WM_DRAWITEM, IDC_RAMP_PREVIEW, (LPARAM)&item);
    int texts = 0;
    for (const DcCall& call : dc.GetRecordedCalls())
        texts += call.name == "TextOut";
    // The two axis labels remain, while the L, T and V texts are missing because there is no ramp
    // to take them from.
    EXPECT_EQ(texts, 2);
    dc.StopRecording();
    // A bitmap must not be deleted while it is selected into a device context. bitmap is destroyed
    // before dc here, so the old one has to go back first.
    dc.SelectObject(old);
}

// ---- the scan table

// Hundredths of the typed decimal: every backlash and laser time of 0.00 to 40.00 typed into the level
// editor is stored as its hundredths (0.29 went in as 28), and a level chosen and modified untouched
// stays as it is, ten times over.
TEST_F(SettingPages, ScanPageStoresTheHundredthsOfTheTypedValues) {
    auto* scan = Open<CConfigLaserScanPage>();
    Reload();
    // The selection makes Modify replace level 0. The click also puts its speed of 100 into the
    // edit, so the level keeps its place in the table.
    winport::user::ClickListItem(scan->m_list.m_hWnd, 0);
    // A reference to the page's own table, so each check sees the state after the latest click.
    const tagNETSWEEPACCPARA& t = scan->m_table;
    for (int n = 0; n <= 4000; ++n) {
        char text[32];
        // n counts hundredths: 405 is typed as 4.05 and must be stored as 405.
        std::snprintf(text, sizeof text, "%d.%02d", n / 100, n % 100);
        Type(IDC_SCAN_BACKLASH_EDIT, text);
        Type(IDC_SCAN_LASER_ON_EDIT, text);
        winport::user::Click(page, IDC_SCAN_MODIFY);
        ASSERT_EQ(t.nSpeed[0], 100) << text; // the selected level is replaced
        ASSERT_EQ(t.nBacklash[0], n) << text;
        ASSERT_EQ(t.nLaserOn[0], n) << text;
        // The repeated round trip runs for a sample: 29, the value named above, and every 97th
        // after it.
        if (n % 97 != 29)
            continue;
        // Each pass copies the stored level into the edits and back into the table. If one
        // conversion lost a hundredth, the loss would add up over ten passes.
        for (int round = 0; round < 10; ++round) {
            winport::user::ClickListItem(scan->m_list.m_hWnd, 0);
            winport::user::Click(page, IDC_SCAN_MODIFY);
        }
        ASSERT_EQ(t.nBacklash[0], n) << text;
        ASSERT_EQ(t.nLaserOn[0], n) << text;
    }
    EXPECT_TRUE(winport::user::MessageBoxes().empty());
}

TEST_F(SettingPages, ScanPageEditsTheLevelTable) {
    auto* scan = Open<CConfigLaserScanPage>();
    EXPECT_EQ(scan->m_list.GetItemCount(), 0); // no level in use before the first reload
    Type(IDC_PWM_FREQUENCY, "20000");
    Reload();
    EXPECT_EQ(Text(IDC_PWM_FREQUENCY), "20000"); // kept across the reload
    // The known record has speeds 100 and 200; the first level with speed 0 ends the list.
    ASSERT_EQ(scan->m_list.GetItemCount(), 2);
    EXPECT_EQ(std::string(scan->m_list.GetItemText(1, 0)), "200");
    // Column 3 is the backlash and column 5 the laser-off time. The list shows stored hundredths
    // with two decimals, 34 as 0.34, while the edits use three.
    EXPECT_EQ(std::string(scan->m_list.GetItemText(1, 3)), "0.34");
    EXPECT_EQ(std::string(scan->m_list.GetItemText(1, 5)), "2.75");

    // A click copies the level into the edits.
    winport::user::ClickListItem(scan->m_list.m_hWnd, 0);
    EXPECT_EQ(Text(IDC_SCAN_SPEED_EDIT), "100.000");
    EXPECT_EQ(Text(IDC_SCAN_BACKLASH_EDIT), "0.120");
    EXPECT_EQ(Text(IDC_SCAN_LASER_ON_EDIT), "1.500");

    // Modify without a selection: 150 goes between 100 and 200.
    scan->m_list.SetItemState(0, 0, LVIS_SELECTED);
    const char* edited[] = {"150", "6.9", "0.257", "45", "0.5", "1"};
    // The order matches the texts in edited, one for one.
    const int ids[] = {IDC_SCAN_SPEED_EDIT,   IDC_SCAN_DISTANCE_EDIT, IDC_SCAN_BACKLASH_EDIT,
                       IDC_SCAN_Y_SPEED_EDIT, IDC_SCAN_LASER_ON_EDIT, IDC_SCAN_LASER_OFF_EDIT};
    for (int i = 0; i < 6; ++i)
        Type(ids[i], edited[i]);
    winport::user::Click(page, IDC_SCAN_MODIFY);
    const tagNETSWEEPACCPARA& t = scan->m_table;
    // The levels are kept in ascending order of speed, so the new one pushes 200 from index 1 to
    // index 2.
    EXPECT_EQ(std::vector<int>(t.nSpeed, t.nSpeed + 5), (std::vector<int>{100, 150, 200, 0, 0}));
    EXPECT_EQ(t.nDistance[1], 6);
    // 0.257 is 25.7 hundredths and is cut to 25, not rounded as a lead is. The distance 6.9
    // becomes 6 in the same way.
    EXPECT_EQ(t.nBacklash[1], 25);
    EXPECT_EQ(t.nYSpeed[1], 45);
    EXPECT_EQ(t.nLaserOn[1], 50);
    EXPECT_EQ(t.nLaserOff[1], 100);
    EXPECT_EQ(t.nDistance[2], 8); // moved with its level
    EXPECT_EQ(scan->m_list.GetItemCount(), 3);

    // Modify with the same scan speed replaces that level.
    Type(IDC_SCAN_Y_SPEED_EDIT, "99");
    // The speed edit still says 150, which now names an existing level, so no fourth row appears.
    winport::user::Click(page, IDC_SCAN_MODIFY);
    EXPECT_EQ(t.nYSpeed[1], 99);
    EXPECT_EQ(scan->m_list.GetItemCount(), 3);

    // A value beyond 16 bits is refused and the table stays as it is.
    const tagNETSWEEPACCPARA before = t;
    Type(IDC_SCAN_LASER_OFF_EDIT, "400"); // 40000 hundredths
    winport::user::Click(page, IDC_SCAN_MODIFY);
    ASSERT_EQ(winport::user::MessageBoxes().size(), 1u);
    EXPECT_EQ(memcmp(&before, &t, sizeof t), 0);

    // Delete the selected first row: the levels after it move up.
    winport::user::ClickListItem(scan->m_list.m_hWnd, 0);
    winport::user::Click(page, IDC_SCAN_DELETE);
    EXPECT_EQ(std::vector<int>(t.nSpeed, t.nSpeed + 5), (std::vector<int>{150, 200, 0, 0, 0}));
    // Delete with no selection changes nothing.
    scan->m_list.SetItemState(-1, 0, LVIS_SELECTED);
    winport::user::Click(page, IDC_SCAN_DELETE);
    EXPECT_EQ(t.nSpeed[1], 200);

    // Confirming clears every row of an unused level and stores the table.
    scan->m_table.nDistance[4] = 77;
    Confirm();
    const tagNETDEVICESETTINGS r = FileRecord();
    EXPECT_EQ(r.sweepAccPara.nSpeed[0], 150);
    EXPECT_EQ(r.sweepAccPara.nDistance[4], 0);
    // The level table is the last part of the record, so nothing before offset 212 may have
    // changed.
    for (size_t offset : ChangedOffsets())
        EXPECT_GE(offset, 212u);
}

} // namespace
