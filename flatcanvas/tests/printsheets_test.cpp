// Printed sheets counted on the typed numbers: the count of the print settings for pages of 100 to
// 5000 mm at every whole percent on the printers' paper sizes, against exact fractions of the typed
// digits; and the print road over several sheets (the settings typed, the command, the pages printed).
#include "decimalword.h"
#include "dlgprintpara.h"
#include "winport/dib.h"
#include "winport/print.h"
#include "winport/scripted_user.h"
#include "zoomviewfixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// A number as a typed field reads it into a float.
float TypedFloat(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

// ceil(a / b) for positive whole numbers.
long long CeilDiv(long long a, long long b) { return (a + b - 1) / b; }

// Paper sizes: the default printer's (210 x 297) and a printer of 200 x 287 printable millimetres.
const int kPaper[] = {200, 210, 287, 297};

} // namespace

// Whole millimetre pages at whole percents: ceil(L x p / (100 S)) in integers.
TEST(PrintSheets, WholeMillimetrePagesAtEveryWholePercent) {
    int wrong = 0;
    for (const int sheet : kPaper) {
        for (int percent = 1; percent <= 200; percent++) {
            const float scale = flatcanvas::PrintScaleOf((float)percent);
            for (int length = 100; length <= 5000; length++) {
                const long long want = CeilDiv((long long)length * percent, 100LL * sheet);
                const int got = flatcanvas::PrintSheets((double)(float)length, scale, (double)sheet);
                if (got != want && ++wrong <= 10)
                    ADD_FAILURE() << length << " mm at " << percent << " % on " << sheet << " mm: " << got
                                  << " sheets, exactly " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // The cases of the report: 2200 / 200 = 11, 2800 / 200 = 14, 3400 / 200 = 17.
    EXPECT_EQ(flatcanvas::PrintSheets(4000, flatcanvas::PrintScaleOf(55), 200), 11);
    EXPECT_EQ(flatcanvas::PrintSheets(5000, flatcanvas::PrintScaleOf(56), 200), 14);
    EXPECT_EQ(flatcanvas::PrintSheets(5000, flatcanvas::PrintScaleOf(68), 200), 17);
}

// Pages and percents typed with a decimal: L = Lt / 10, p = pt / 10, sheets ceil(Lt pt / (10000 S)).
// Lengths and percentages held in float fields are read as their floats' decimals, whatever their digits:
// a page that fills whole sheets at a typed percentage takes those sheets and no blank one more, and a
// tenth of a millimetre longer takes one more. The cases of the report: 2273.6 mm at 62.5 % on 203 mm is
// 7 sheets, 3161.6 mm at 78.125 % on 190 mm 13, 156.25 mm at 389.76 % on 203 mm 3.
TEST(PrintSheets, FloatFieldsCountTheirDigits) {
    EXPECT_EQ(flatcanvas::PrintSheets(2273.6, flatcanvas::PrintScaleOf(62.5f), 203), 7);
    EXPECT_EQ(flatcanvas::PrintSheets(2273.6f, flatcanvas::PrintScaleOf(62.5f), 203), 7);
    EXPECT_EQ(flatcanvas::PrintSheets(3161.6f, flatcanvas::PrintScaleOf(78.125f), 190), 13);
    EXPECT_EQ(flatcanvas::PrintSheets(156.25, flatcanvas::PrintScaleOf(389.76f), 203), 3);
    int exact = 0;
    for (const long long percent :
         {62500LL, 78125LL, 125000LL, 31250LL, 390625LL, 40000LL, 12500LL, 389760LL})
        for (const long long sheet : {190LL, 203LL, 210LL, 297LL})
            for (long long n = 1; n <= 40; ++n) {
                // length (tenths) x percent (thousandths) = n x sheet x 10^6
                const long long product = n * sheet * 1000000;
                if (product % percent != 0)
                    continue;
                const long long tenths = product / percent;
                char text[32], longer[32], pct[32];
                std::snprintf(text, sizeof text, "%lld.%lld", tenths / 10, tenths % 10);
                std::snprintf(longer, sizeof longer, "%lld.%lld", (tenths + 1) / 10, (tenths + 1) % 10);
                std::snprintf(pct, sizeof pct, "%lld.%03lld", percent / 1000, percent % 1000);
                const float scale = flatcanvas::PrintScaleOf(std::strtof(pct, nullptr));
                SCOPED_TRACE(::testing::Message() << text << " mm at " << pct << " % on " << sheet << " mm");
                EXPECT_EQ(flatcanvas::PrintSheets(std::strtof(text, nullptr), scale, (double)sheet), n);
                EXPECT_EQ(flatcanvas::PrintSheets(std::strtod(text, nullptr), scale, (double)sheet), n);
                EXPECT_EQ(flatcanvas::PrintSheets(std::strtof(longer, nullptr), scale, (double)sheet), n + 1);
                ++exact;
            }
    EXPECT_GT(exact, 100);
}

TEST(PrintSheets, TenthsOfAMillimetreAtTenthsOfAPercent) {
    int wrong = 0;
    for (const int sheet : kPaper) {
        for (int pt = 500; pt <= 600; pt++) {
            const std::string percentText = std::to_string(pt / 10) + "." + std::to_string(pt % 10);
            const float scale = flatcanvas::PrintScaleOf(TypedFloat(percentText));
            for (int lt = 39000; lt <= 41000; lt++) {
                const std::string lengthText = std::to_string(lt / 10) + "." + std::to_string(lt % 10);
                const long long want = CeilDiv((long long)lt * pt, 10000LL * sheet);
                const int got = flatcanvas::PrintSheets((double)TypedFloat(lengthText), scale, (double)sheet);
                if (got != want && ++wrong <= 10)
                    ADD_FAILURE() << lengthText << " mm at " << percentText << " % on " << sheet
                                  << " mm: " << got << " sheets, exactly " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

namespace {

// Dots per millimetre of the test printers: enough to see a sheet's share of the page.
constexpr int kDots = 1;

DeviceProfile Printer(int widthMm, int heightMm) {
    DeviceProfile p = GetDeviceProfile(DeviceKind::Printer);
    p.horzSizeMm = widthMm;
    p.vertSizeMm = heightMm;
    p.horzRes = widthMm * kDots;
    p.vertRes = heightMm * kDots;
    p.logPixelsX = p.logPixelsY = 25;
    p.technology = DT_RASPRINTER;
    return p;
}

// A view that prints its page filled black.
class FilledPageView : public TestView {
public:
    void DrawAll(CDC* pDC) override {
        if (!pDC->IsPrinting())
            return;
        CDrawOutput print;
        print.SetDrawStatus(1);
        print.SetShowScale(DecimalValue(m_fPrintScale)); // as the edit view prints
        print.SetDeviceRes(pDC->GetDeviceCaps(HORZSIZE), pDC->GetDeviceCaps(HORZRES));
        print.SetClientOrg(CDPoint(m_PrintRect.left, m_PrintRect.top));
        const CPoint a = print.PPtoCP(CDPoint(page.left, page.top));
        const CPoint b = print.PPtoCP(CDPoint(page.right, page.bottom));
        CGdiObject* old = pDC->SelectStockObject(BLACK_BRUSH);
        pDC->Rectangle(a.x, a.y, b.x, b.y);
        pDC->SelectObject(old);
    }
    using CZoom2DView::m_fPrintScale;
    using CZoom2DView::m_nPrintPages;
    using CZoom2DView::m_PrintRect;
};

// Black pixels of a printed page.
int BlackPixels(HBITMAP page) {
    BITMAP info{};
    GetObject(page, sizeof info, &info);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits((size_t)info.bmWidth * (size_t)info.bmHeight);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    if (GetDIBits(memory.m_hDC, page, 0, (UINT)info.bmHeight, bits.data(), &bi, DIB_RGB_COLORS) == 0)
        return -1;
    int black = 0;
    for (const DWORD pixel : bits)
        black += (pixel & 0xFFFFFF) == 0;
    return black;
}

class PrintSheetsRoadTest : public ZoomViewTest {
protected:
    void SetUp() override {
        ZoomViewTest::SetUp();
        m_printer = GetDeviceProfile(DeviceKind::Printer);
        winport::user::Reset();
    }
    void TearDown() override {
        for (const bool preview : {false, true})
            for (HBITMAP page : winport::printing::TakePrintedPages(preview))
                DeleteObject(page);
        winport::printing::SetDefaultPrinter(nullptr);
        SetDeviceProfile(DeviceKind::Printer, m_printer);
        winport::user::Reset();
        m_view.reset();
        ZoomViewTest::TearDown();
    }
    FilledPageView& MakeView() {
        m_view = std::make_unique<FilledPageView>();
        EXPECT_TRUE(m_view->Create(nullptr, "view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 300), &m_main,
                                   AFX_IDW_PANE_FIRST));
        return *m_view;
    }

    DeviceProfile m_printer{};
    std::unique_ptr<FilledPageView> m_view;
};

} // namespace

// The percentage typed in the print settings, printed and previewed: as many sheets as the exact count,
// the count the settings give, and every sheet with its share of the page on it (no empty row or column).
TEST_F(PrintSheetsRoadTest, SheetsPrintedAreTheSheetsCountedAndNoneIsEmpty) {
    FilledPageView& view = MakeView();
    const struct {
        double width, height;
        const char* percent;
        int paperW, paperH;
        int across, down;
    } cases[] = {
        {4000, 100, "55", 200, 287, 11, 1},   // 2200 mm on 200 mm sheets
        {5000, 60, "56", 200, 287, 14, 1},    // 2800 mm
        {5000, 60, "68", 200, 287, 17, 1},    // 3400 mm
        {100, 5000, "57.4", 210, 297, 1, 10}, // 2870 mm on 297 mm sheets: 9.66
        {1000, 1485, "42", 210, 297, 2, 3},   // 420 x 623.7 mm
        {2100, 2970, "30", 210, 297, 3, 3},   // 630 x 891 mm, whole sheets both ways
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.percent << " %");
        const DeviceProfile printer = Printer(c.paperW, c.paperH);
        winport::printing::SetDefaultPrinter(&printer);
        view.page = CDRect(0, 0, (float)c.width, (float)c.height);
        const int want = c.across * c.down;
        for (const bool preview : {false, true}) {
            int counted = -1;
            winport::user::OnNextModal<CDlgPrintPara>([&](CDlgPrintPara& dlg) {
                winport::user::Type(&dlg, IDC_PRINT_SCALE, c.percent);
                winport::user::Click(&dlg, IDOK);
                counted = dlg.m_nSheets;
            });
            if (!preview)
                winport::printing::AnswerNextPrintDialog(IDOK);
            view.SendMessage(WM_COMMAND, preview ? ID_FILE_PRINT_PREVIEW : ID_FILE_PRINT, 0);
            EXPECT_EQ(counted, want);
            EXPECT_EQ(view.m_nPrintPages, want);
            std::vector<HBITMAP> pages = winport::printing::TakePrintedPages(preview);
            EXPECT_EQ(pages.size(), (size_t)want);
            for (size_t k = 0; k < pages.size(); k++) {
                EXPECT_GT(BlackPixels(pages[k]), 0) << "sheet " << k + 1 << (preview ? " previewed" : "");
                DeleteObject(pages[k]);
            }
        }
    }
}

// Fitting the page to the paper gives a percentage whose print takes one sheet, also where the float
// quotient of the sizes lies a hair above the exact one.
TEST_F(PrintSheetsRoadTest, FittingThePageTakesOneSheet) {
    FilledPageView& view = MakeView();
    const struct {
        double width, height;
        int paperW, paperH;
    } cases[] = {
        {300, 200, 200, 287}, {4000, 100, 210, 297}, {700, 3000, 200, 287},
        {1234.5, 987.6, 210, 297}, {5000, 4999, 200, 287}, {333.3, 100, 210, 297},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " on " << c.paperW);
        const DeviceProfile printer = Printer(c.paperW, c.paperH);
        winport::printing::SetDefaultPrinter(&printer);
        view.page = CDRect(0, 0, (float)c.width, (float)c.height);
        int counted = -1;
        float percent = 0;
        winport::user::OnNextModal<CDlgPrintPara>([&](CDlgPrintPara& dlg) {
            dlg.CheckDlgButton(IDC_PRINT_FIT, BST_UNCHECKED); // the last run's choice is kept
            winport::user::Click(&dlg, IDC_PRINT_FIT);
            winport::user::Click(&dlg, IDOK);
            counted = dlg.m_nSheets;
            percent = dlg.m_fScale;
        });
        winport::printing::AnswerNextPrintDialog(IDOK);
        view.SendMessage(WM_COMMAND, ID_FILE_PRINT, 0);
        EXPECT_EQ(counted, 1);
        EXPECT_EQ(view.m_nPrintPages, 1);
        std::vector<HBITMAP> pages = winport::printing::TakePrintedPages();
        EXPECT_EQ(pages.size(), 1u);
        for (HBITMAP page : pages)
            DeleteObject(page);
        // The fitted percentage is the sizes' ratio cut to the six digits the field shows.
        const double ratio =
            100 * std::min(c.paperW / (double)(float)c.width, c.paperH / (double)(float)c.height);
        const double lastDigit = std::pow(10.0, std::floor(std::log10(ratio)) - 5);
        EXPECT_LE(percent, ratio);
        EXPECT_LT(ratio - percent, lastDigit);
    }
}

// The grid the print lays out (OnPrepareDC) for square pages of 100 to 5000 mm at every whole percent on
// both printers: nx x ny sheets as the exact count gives them, the page centred by whole millimetres,
// ox = floor((W nx - ceil(w)) / 2); the last sheet of the first row and the last sheet each show the
// page's far edge.
TEST_F(PrintSheetsRoadTest, TheGridOfSheetsFollowsTheExactCount) {
    FilledPageView& view = MakeView();
    for (const auto& [W, H] : {std::pair<int, int>{200, 287}, std::pair<int, int>{210, 297}}) {
        const DeviceProfile printer = Printer(W, H);
        winport::printing::SetDefaultPrinter(&printer);
        CDC dc;
        ASSERT_TRUE(m_app.CreatePrinterDC(dc));
        int wrong = 0;
        for (int percent = 1; percent <= 200; percent++) {
            view.m_fPrintScale = flatcanvas::PrintScaleOf((float)percent);
            const double s = percent / 100.0;
            for (int length = 100; length <= 5000; length += 49) {
                view.page = CDRect(0, 0, (float)length, (float)length);
                const long long up = CeilDiv((long long)length * percent, 100); // w rounded up, mm
                const long long nx = std::max(1LL, CeilDiv(up, W)), ny = std::max(1LL, CeilDiv(up, H));
                const long long ox = (W * nx - up) / 2, oy = (H * ny - up) / 2;
                for (const long long sheet : {nx - 1, nx * ny - 1}) {
                    CPrintInfo info;
                    info.SetMaxPage((UINT)(nx * ny));
                    info.m_nCurPage = (UINT)(sheet + 1);
                    view.OnPrepareDC(&dc, &info);
                    const long long row = sheet / nx, column = sheet % nx;
                    const double left = ((double)W * column - (double)ox) / s,
                                 top = ((double)H * row - (double)oy) / s;
                    const CDRect r = view.m_PrintRect;
                    const bool ok = std::fabs(r.left - left) <= 1e-9 * length / s &&
                                    std::fabs(r.top - top) <= 1e-9 * length / s && r.left < length &&
                                    r.right >= length - 1e-9 * length && r.top < length &&
                                    (row < ny - 1 || r.bottom >= length - 1e-9 * length);
                    if (!ok && ++wrong <= 10)
                        ADD_FAILURE() << length << " mm at " << percent << " % on " << W << " x " << H
                                      << ": sheet " << sheet + 1 << " of " << nx << " x " << ny << " shows "
                                      << r.left << ", " << r.top << " to " << r.right << ", " << r.bottom
                                      << "; the grid puts it at " << left << ", " << top;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << W << " x " << H;
    }
}
