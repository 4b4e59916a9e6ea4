// Whole-number fields of the device pages: a USB speed record whose float whole-number fields hold values
// no int holds (another program's file, a damaged one) is shown and kept as loaded; the plotter size and
// the USB compensation refuse a typed value their 32-bit words cannot hold, at the field, with the range
// message, and take every value the words hold. Each table runs in a child process, as a conversion past
// the range ended the process.
#include "machinepages.h"
#include "usbconfigpages.h"
#include "dialogtestdir.h"
#include "inchild.h"
#include "lengthunit.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>


namespace {

constexpr unsigned kChildSeconds = 120; // a table of sheets, under the sanitizers too

// Runs body in a child process that must end within the time limit; what it reported, or why it gave nothing.
std::string InChild(const std::function<std::string()>& body) {
    const inchild::Outcome o = inchild::Run(body, kChildSeconds);
    return o.ended ? o.text : o.text + o.why;
}

class WholeFields : public DialogFolderTest {
protected:
    void SetUp() override {
        DialogFolderTest::SetUp();
        // Millimetres without decimals, so that the limits a refusal names read as whole numbers.
        tagLENGTHUNIT mm = MillimetreUnit(SYSPARA_LENGTH_UNIT_BLOCK);
        mm.nDecimals = 0;
        CString file;
        GetSystemParaFileName(file);
        ASSERT_TRUE(WriteSystemPara(file, SYSPARA_LENGTH_UNIT_BLOCK, &mm));
    }
};

tagDEVICEPARA UsbDevice() {
    tagDEVICEPARA d{};
    for (int a = 0; a < 3; ++a)
        d.axis[a] = {1600, 0, 5.0, 1, {}};
    return d;
}

tagSPEEDPARA UsbSpeed() {
    tagSPEEDPARA s{};
    strcpy(s.szName, "cut");
    s.level[0] = {1, 0, 0, 50, 500};
    s.level[1] = {1, 0, 0, 100, 1000};
    s.dSpeed = s.dJumpSpeed = s.dWorkSpeed = s.dSpeedCopy = 100;
    s.nStartRate = 100;
    s.fSlowDownSpeed = 10;
    s.fFinalAcc = 100;
    s.fAccLength = 100;
    s.nCornerSpeed = 5;
    s.nSweepRampPulses = 6;
    s.dLiftSpeed = 10;
    s.nArcRadius[1] = 20;
    s.nArcSpeedTable[1] = 42;
    s.nArcSpeed = 42; // as the page stores it, so that a record left alone compares whole
    return s;
}

std::string Hex(const void* p, size_t n) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", ((const unsigned char*)p)[i]);
        out += b;
    }
    return out;
}

// The page alone in a sheet: driver, then OK.
void RunPage(CPropertyPage& page, const std::function<void(CPropertySheet&)>& driver) {
    CPropertySheet sheet("Device");
    sheet.AddPage(&page);
    winport::user::OnNextModal<CPropertySheet>([&](CPropertySheet& s) {
        driver(s);
        winport::user::Click(&s, IDOK);
    });
    sheet.DoModal();
}

TEST_F(WholeFields, SpeedPageShowsADamagedRecordsWholeFieldsAndKeepsThemAsLoaded) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        const char* shown; // at the int's end, NaN as 0: outside what the field takes typed
    } values[] = {{3e9f, "2147483647"}, {1e30f, "2147483647"}, {std::nanf(""), "0"},
                  {inf, "2147483647"},  {-inf, "-2147483648"}, {-3e9f, "-2147483648"}};
    const struct {
        float tagSPEEDPARA::*field;
        int edit;
        const char* name;
    } fields[] = {{&tagSPEEDPARA::fSlowDownSpeed, 1015, "slow-down speed"},
                  {&tagSPEEDPARA::fFinalAcc, 1018, "final acceleration"},
                  {&tagSPEEDPARA::fAccLength, 1388, "acceleration length"}};
    const std::string faults = InChild([&] {
        std::string out;
        const tagDEVICEPARA device = UsbDevice();
        for (const auto& f : fields)
            for (const auto& v : values) {
                const std::string name = std::string(f.name) + " " + std::to_string(v.value) + ": ";
                tagSPEEDPARA loaded = UsbSpeed();
                loaded.*f.field = v.value;
                tagDEVICEPARA d = device;
                // Left alone: shown, and stored again with the bytes it was loaded with.
                CPageUSBDevSpeedPara page;
                page.SetInitData(d, loaded);
                CString shown;
                RunPage(page, [&](CPropertySheet&) { page.GetDlgItemText(f.edit, shown); });
                if (std::string(shown) != v.shown)
                    out += name + "shown " + std::string(shown) + "\n";
                tagSPEEDPARA stored;
                std::memset(&stored, 0x5A, sizeof stored);
                if (page.GetData(stored) != 1 || Hex(&stored, sizeof stored) != Hex(&loaded, sizeof loaded))
                    out += name + "not stored as loaded\n";
                // Typed anew: the typed value, the rest as loaded.
                CPageUSBDevSpeedPara typed;
                typed.SetInitData(d, loaded);
                RunPage(typed, [&](CPropertySheet&) { typed.SetDlgItemText(f.edit, "500"); });
                tagSPEEDPARA expected = loaded;
                expected.*f.field = 500;
                if (typed.GetData(stored) != 1 ||
                    Hex(&stored, sizeof stored) != Hex(&expected, sizeof expected))
                    out += name + "typed 500 not stored\n";
            }
        return out;
    });
    EXPECT_EQ(faults, "");
}

// A typed text: its record word, or a refusal (the page stays, told once).
struct TypedCase {
    const char* text;
    bool taken;
    int32_t word;
};

std::string Outcome(bool stayed, const std::vector<winport::user::MessageBoxRecord>& boxes, int32_t word) {
    if (!stayed && boxes.empty())
        return "taken " + std::to_string(word);
    std::string out = stayed ? "refused" : "went on";
    for (const auto& b : boxes)
        out += " / " + b.text;
    return out;
}

std::string Expected(const TypedCase& c, const char* lo) {
    if (c.taken)
        return "taken " + std::to_string(c.word);
    return std::string("refused / Please enter a number between ") + lo + " and 2147483647.";
}

TEST_F(WholeFields, SizePageRefusesWhatItsWordCannotHoldAndTakesTheRest) {
    const TypedCase cases[] = {
        {"2147483648", false, 0},    {"3e9", false, 0},         {"-3e9", false, 0},
        {"1e30", false, 0},          {"-2147483649", false, 0}, {"2147483647", true, 2147483647},
        {"1500", true, 1500},        {"1500.9", true, 1500},    {"-2147483648", true, INT32_MIN},
        {"16777217", true, 16777217}};
    const std::string faults = InChild([&] {
        std::string out;
        for (const TypedCase& c : cases) {
            CSheetCfgMachine sheet("Machine");
            sheet.m_machine.nSize1 = 1200;
            sheet.m_machine.nSize2 = 900;
            CPageSet2DSize size;
            CPageSet2DCommand command;
            sheet.AddPage(&size);
            sheet.AddPage(&command);
            sheet.SetWizardMode();
            bool stayed = false;
            std::vector<winport::user::MessageBoxRecord> boxes;
            winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
                winport::PumpUntilIdle();
                size.SetDlgItemText(1015, c.text);
                winport::user::ClearMessageBoxes();
                s.PressButton(PSBTN_NEXT);
                winport::PumpUntilIdle();
                stayed = s.GetActivePage() == &size;
                boxes = winport::user::MessageBoxes();
                winport::user::Click(&s, IDCANCEL);
            });
            sheet.DoModal();
            const std::string got = Outcome(stayed, boxes, sheet.m_machine.nSize1);
            const std::string want = Expected(c, "-2147483648");
            if (got != want)
                out += std::string(c.text) + ": " + got + " (expected " + want + ")\n";
            if (!c.taken && sheet.m_machine.nSize1 != 1200)
                out += std::string(c.text) + ": the record changed to " +
                       std::to_string(sheet.m_machine.nSize1) + "\n";
            if (sheet.m_machine.nSize2 != 900)
                out += std::string(c.text) + ": the other size changed\n";
        }
        // Loaded past the float's exact range and left alone: the word as it was.
        for (const int32_t loaded : {INT32_MAX, INT32_MIN, 2147483600, 16777217}) {
            tagMACHINE2DPARA machine{};
            machine.nSize1 = loaded;
            CPageSet2DSize size;
            size.SetInitData(machine);
            tagMACHINE2DPARA stored{};
            size.GetLastData(stored);
            if (stored.nSize1 != loaded)
                out +=
                    "loaded " + std::to_string(loaded) + ": stored " + std::to_string(stored.nSize1) + "\n";
        }
        return out;
    });
    EXPECT_EQ(faults, "");
}

TEST_F(WholeFields, UsbCompensationRefusesWhatItsWordCannotHoldAndTakesTheRest) {
    const TypedCase cases[] = {
        {"2147483648", false, 0},         {"3e9", false, 0},  {"-3e9", false, 0}, {"1e30", false, 0},
        {"2147483647", true, 2147483647}, {"12.7", true, 12}, {"-40", true, 40}};
    const std::string faults = InChild([&] {
        std::string out;
        for (const TypedCase& c : cases) {
            CSheetCfgMachine sheet("Speed");
            sheet.m_speed.nCompensation3 = 5; // its check set
            CPageUSBSetCompensive page;
            sheet.AddPage(&page);
            bool stayed = false;
            std::vector<winport::user::MessageBoxRecord> boxes;
            winport::user::OnNextModal<CSheetCfgMachine>([&](CSheetCfgMachine& s) {
                page.SetDlgItemText(1269, c.text);
                winport::user::ClearMessageBoxes();
                winport::user::Click(&s, IDOK);
                boxes = winport::user::MessageBoxes();
                stayed = !boxes.empty();
                if (stayed)
                    winport::user::Click(&s, IDCANCEL);
            });
            sheet.DoModal();
            const std::string got = Outcome(stayed, boxes, sheet.m_speed.nCompensation3);
            const std::string want = Expected(c, "0");
            if (got != want)
                out += std::string(c.text) + ": " + got + " (expected " + want + ")\n";
            if (!c.taken && sheet.m_speed.nCompensation3 != 5)
                out += std::string(c.text) + ": the record changed\n";
        }
        // Loaded at the word's ends and left alone, with either check: the word as it was, or (a check that
        // would turn the lowest word positive) the record's word kept.
        for (const int32_t loaded : {INT32_MAX, INT32_MIN, -7}) {
            tagSPEEDPARA speed{};
            speed.nCompensation3 = loaded;
            CPageUSBSetCompensive page;
            page.SetInitData(speed);
            tagSPEEDPARA stored = speed;
            page.GetLastData(stored);
            if (stored.nCompensation3 != loaded)
                out += "loaded " + std::to_string(loaded) + ": stored " +
                       std::to_string(stored.nCompensation3) + "\n";
            page.m_bCheck3 = TRUE;
            stored = speed;
            page.GetLastData(stored);
            const int32_t want = loaded == INT32_MIN ? INT32_MIN : (loaded < 0 ? -loaded : loaded);
            if (stored.nCompensation3 != want)
                out += "loaded " + std::to_string(loaded) + " checked: stored " +
                       std::to_string(stored.nCompensation3) + "\n";
        }
        return out;
    });
    EXPECT_EQ(faults, "");
}

} // namespace
