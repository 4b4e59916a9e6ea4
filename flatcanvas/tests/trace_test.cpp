// The bitmap trace wizard: the picture's sizes in each unit, the parameter pages' records and spins, the
// wizard buttons the pages ask for, the picture messages and the preview drawn through the picture library.
#include "tooldlgtestdir.h"
#include "tracesheet.h"

#include <cstdlib>
#include <vector>

namespace {

using namespace winport::user;
using flatcanvas::TracePreviewRect;
using flatcanvas::TraceSizeInUnit;

// The text goes through atof, which gives 0 for a field that holds no number, so an expected 0
// also matches an empty field.
double Number(CWnd& dlg, int id) {
    CString text;
    dlg.GetDlgItemText(id, text);
    return atof(text);
}
bool Enabled(CWnd& dlg, int id) {
    return dlg.GetDlgItem(id)->IsWindowEnabled() != FALSE;
}
bool Visible(CWnd& dlg, int id) {
    return dlg.GetDlgItem(id)->IsWindowVisible() != FALSE;
}

// A sheet in wizard mode with the given pages, run by the driver.
INT_PTR RunWizard(std::vector<CPropertyPage*> pages, HDIB dib, std::function<void(CTraceSheet&)> driver,
                  UINT startPage = 0) {
    // The sheet lives for this one call, while the pages and the picture belong to the caller and
    // must outlive it. The caller can therefore read a page's members after the wizard has closed.
    CTraceSheet sheet(IDS_TRACE_CAPTION, nullptr, startPage);
    sheet.SetWizardMode();
    sheet.m_hDIB = dib;
    for (CPropertyPage* page : pages)
        sheet.AddPage(page);
    // The driver has to be registered before DoModal, which does not return until the sheet
    // closes. It must end by closing the sheet itself: the drivers here click IDCANCEL or
    // ID_WIZFINISH. The pump lets the sheet and its start page settle first.
    OnNextModal<CTraceSheet>([&](CTraceSheet& s) {
        winport::PumpUntilIdle();
        driver(s);
    });
    return sheet.DoModal();
}

using TraceTest = ToolDialogTest;

TEST_F(TraceTest, PictureSizesInEachUnit) {
    // Unit 0 is pixels, 1 inches and 2 millimetres. 300 px at 100 dpi is 300 / 100 = 3 inches, or
    // 3 x 25.4 = 76.2 mm. Inches are expected to three decimals (2 / 3 gives 0.667), and 1 px at
    // 300 dpi, about 0.085 mm, comes out as 0.08. With a resolution of zero or less the pixel
    // count comes back whatever the unit.
    const struct {
        int pixels, resolution, unit;
        float size;
    } cases[] = {
        {300, 100, 0, 300},   {300, 100, 1, 3.0f},   {200, 100, 1, 2.0f},  {300, 100, 2, 76.2f},
        {200, 100, 2, 50.8f}, {1, 3, 1, 0.333f},     {2, 3, 1, 0.667f},    {1, 300, 2, 0.08f},
        {300, 0, 1, 300},     {300, 0, 2, 300},      {300, -5, 2, 300},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(TraceSizeInUnit(c.pixels, c.resolution, c.unit), c.size)
            << c.pixels << " px at " << c.resolution << " dpi, unit " << c.unit;

    const struct {
        int resolution;
        bool measurable;
    } pictures[] = {{100, true}, {0, false}};
    // The second picture has no resolution to divide by, so both physical units must be disabled
    // and the size must stay in pixels.
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.resolution);
        CPageImageInfo info;
        info.m_nColors = 2;
        info.m_nResolution = picture.resolution;
        info.m_nWidth = 300;
        info.m_nHeight = 200;
        // The sizes start equal to the pixel counts because the page starts in unit 0.
        info.m_fSizeX = 300;
        info.m_fSizeY = 200;
        CPageCurvePara curve;
        RunWizard({&info, &curve}, nullptr, [&](CTraceSheet& s) {
            EXPECT_EQ(Number(info, IDC_IMAGE_COLORS), 2);
            EXPECT_EQ(Enabled(info, IDC_IMAGE_UNIT_INCH), picture.measurable);
            EXPECT_EQ(Enabled(info, IDC_IMAGE_UNIT_MM), picture.measurable);
            // The click is sent for the picture without a resolution too: on a disabled button it
            // must change neither the sizes nor m_nUnit, which the checks after the branch
            // confirm.
            Click(&info, IDC_IMAGE_UNIT_INCH);
            if (picture.measurable) {
                EXPECT_NEAR(Number(info, IDC_IMAGE_SIZEX), 3.0, 1e-6);
                EXPECT_NEAR(Number(info, IDC_IMAGE_SIZEY), 2.0, 1e-6);
                Click(&info, IDC_IMAGE_UNIT_MM);
                EXPECT_NEAR(Number(info, IDC_IMAGE_SIZEX), 76.2, 1e-5);
                EXPECT_NEAR(Number(info, IDC_IMAGE_SIZEY), 50.8, 1e-5);
                EXPECT_EQ(info.m_nUnit, 2);
                // Back to pixels, so that the checks below hold for both pictures. It also shows
                // that 300 and 200 return exactly after two conversions.
                Click(&info, IDC_IMAGE_UNIT);
            }
            EXPECT_EQ(Number(info, IDC_IMAGE_SIZEX), 300);
            EXPECT_EQ(Number(info, IDC_IMAGE_SIZEY), 200);
            EXPECT_EQ(info.m_nUnit, 0);
            Click(&s, IDCANCEL);
        });
    }
}

TEST_F(TraceTest, ThinningPageReadsTheOutlineRecordThenItsOwn) {
    // With neither record stored yet, the constructor leaves the defaults: unchecked, both values
    // 1 and a count of 0.
    CPageTraceThinning fresh;
    EXPECT_EQ(fresh.m_bCheck, 0);
    EXPECT_FLOAT_EQ(fresh.m_fValue1, 1.0f);
    EXPECT_FLOAT_EQ(fresh.m_fValue2, 1.0f);
    EXPECT_EQ(fresh.m_nCount, 0);
    // The thinning record is the 12-byte outline record (an int and two floats) followed by a
    // 4-byte count, 16 bytes in all.
    EXPECT_EQ(fresh.GetDlgParaSize(), 16);
    EXPECT_EQ(CPageCurvePara().GetDlgParaSize(), 12);

    const tagPAGECURVEPARA curve{1, 2.5f, 3.5f};
    ASSERT_TRUE(flatcanvas::WriteDlgParaRecord(IDD_PAGECURVEPARA, &curve, sizeof curve));
    // Records are read on construction, so a new page is made after each write. The outline record
    // fills the three shared fields; it has no count, so that stays 0.
    CPageTraceThinning fromCurve;
    EXPECT_EQ(fromCurve.m_bCheck, 1);
    EXPECT_FLOAT_EQ(fromCurve.m_fValue1, 2.5f);
    EXPECT_FLOAT_EQ(fromCurve.m_fValue2, 3.5f);
    EXPECT_EQ(fromCurve.m_nCount, 0);

    // Both records exist now, and the page's own must win: 4 replaces the 2.5 taken from the
    // outline record.
    const tagPAGETRACETHINNING own{{0, 4.0f, 5.0f}, 7};
    ASSERT_TRUE(flatcanvas::WriteDlgParaRecord(IDD_PAGETRACETHINNING, &own, sizeof own));
    CPageTraceThinning fromOwn;
    EXPECT_EQ(fromOwn.m_bCheck, 0);
    EXPECT_FLOAT_EQ(fromOwn.m_fValue1, 4.0f);
    EXPECT_EQ(fromOwn.m_nCount, 7);
    // An outline page still reads 2.5, so the thinning record has not leaked into the other one.
    CPageCurvePara outline;
    EXPECT_FLOAT_EQ(outline.m_fValue1, 2.5f);

    // Saving through the base class writes the page's own record; the outline record stays.
    fromOwn.m_nCount = 9;
    // The call goes through a base reference to show that the record id and the size follow the
    // real class of the page. Taking them from the base would write 12 bytes over the outline
    // record and lose the count.
    static_cast<CPageCurvePara&>(fromOwn).SaveDlgPara();
    EXPECT_EQ(RecordBytes(IDD_PAGETRACETHINNING, 16), RecordBytesOf().I(0).F(4).F(5).I(9).bytes);
    EXPECT_EQ(RecordBytes(IDD_PAGECURVEPARA, 12), RecordBytesOf().I(1).F(2.5f).F(3.5f).bytes);
}

TEST_F(TraceTest, ParameterSpinsAndFinish) {
    CPageImageInfo info;
    CPageTraceThinning thinning;
    const INT_PTR result = RunWizard(
        {&info, &thinning}, nullptr,
        [&](CTraceSheet& s) {
            // The lower arrow of a spin with the default range steps by +1, one step down.
            auto down = [&](int spin) { SpinClick(thinning.GetDlgItem(spin)->m_hWnd, -1); };
            // Each row types a value and steps down by a tenth. A result that is not above zero
            // becomes 0.1: 0.1 stays, and 0.05 rises to 0.1. 0.15 may go down to 0.05, since that
            // is still positive.
            const struct {
                int edit, spin;
                const char* typed;
                double after;
            } steps[] = {
                {IDC_CURVE_VALUE1, IDC_SPINCURVEVALUE1, "0.1", 0.1},
                {IDC_CURVE_VALUE1, IDC_SPINCURVEVALUE1, "0.15", 0.05},
                {IDC_CURVE_VALUE2, IDC_SPINCURVEVALUE2, "0.05", 0.1},
                {IDC_CURVE_VALUE1, IDC_SPINCURVEVALUE1, "2.1", 2},
                {IDC_CURVE_VALUE2, IDC_SPINCURVEVALUE2, "0.3", 0.2},
                {IDC_CURVE_VALUE2, IDC_SPINCURVEVALUE2, "2", 1.9},
            };
            // Typing before each step makes the rows independent of one another. The last row
            // leaves 1.9 in the second value, which is checked again after the wizard has
            // finished.
            for (const auto& step : steps) {
                Type(&thinning, step.edit, step.typed);
                down(step.spin);
                EXPECT_NEAR(Number(thinning, step.edit), step.after, 1e-6) << step.typed;
                // A tenth off the decimal typed: the field holds the float of the decimal (2.1 less a tenth
                // is 2, not 1.9999999).
                const float held = step.edit == IDC_CURVE_VALUE1 ? thinning.m_fValue1 : thinning.m_fValue2;
                // This comparison is exact, unlike the one on the text above, so a float that
                // merely lies close to the decimal fails.
                EXPECT_EQ(held, (float)step.after) << step.typed;
            }
            // From 1 the first step gives 0 and the second must stay there, since the count does
            // not go below 0.
            Type(&thinning, IDC_THINNING_COUNT, "1");
            down(IDC_SPINTHINNINGCOUNT);
            down(IDC_SPINTHINNINGCOUNT);
            EXPECT_EQ(Number(thinning, IDC_THINNING_COUNT), 0);
            // A positive argument moves the other way: three steps up from 0 give 3.
            SpinClick(thinning.GetDlgItem(IDC_SPINTHINNINGCOUNT)->m_hWnd, 3);
            EXPECT_EQ(Number(thinning, IDC_THINNING_COUNT), 3);
            // Typed values are taken as they stand on finishing.
            Type(&thinning, IDC_CURVE_VALUE1, "-2");
            Click(&thinning, IDC_CURVE_CHECK);
            Click(&s, ID_WIZFINISH);
        },
        1);
    ASSERT_EQ(result, ID_WIZFINISH);
    // The window is gone by now; the values are read from the page object, which the test owns.
    EXPECT_EQ(thinning.m_bCheck, 1);
    EXPECT_FLOAT_EQ(thinning.m_fValue1, -2.0f);
    EXPECT_FLOAT_EQ(thinning.m_fValue2, 1.9f);
    EXPECT_EQ(thinning.m_nCount, 3);
    // The owner saves the record after the wizard finished; nothing was saved before.
    EXPECT_TRUE(RecordBytes(IDD_PAGETRACETHINNING, 16).empty());
    thinning.SaveDlgPara();
    EXPECT_EQ(RecordBytes(IDD_PAGETRACETHINNING, 16), RecordBytesOf().I(1).F(-2).F(1.9f).I(3).bytes);
}

TEST_F(TraceTest, PagesAskForTheirWizardButtons) {
    // Three pages, so that the outline page stands where the sheet alone would offer Next.
    CPageImageInfo info;
    // The outline page sits in the middle here, so a missing Next button must come from the page's
    // own request and not from its position.
    CPageCurvePara curve;
    CPageTraceThinning thinning;
    RunWizard({&info, &curve, &thinning}, nullptr, [&](CTraceSheet& s) {
        EXPECT_FALSE(Enabled(s, ID_WIZBACK));
        EXPECT_TRUE(Visible(s, ID_WIZNEXT));
        EXPECT_TRUE(Enabled(s, ID_WIZNEXT));
        EXPECT_FALSE(Visible(s, ID_WIZFINISH));
        Click(&s, ID_WIZNEXT);
        // Pumping lets messages posted during the page change be handled before the buttons are
        // read.
        winport::PumpUntilIdle();
        EXPECT_EQ(s.GetActivePage(), &curve);
        EXPECT_TRUE(Enabled(s, ID_WIZBACK));
        // Finish takes the place of Next although the thinning page follows.
        EXPECT_FALSE(Visible(s, ID_WIZNEXT));
        EXPECT_TRUE(Visible(s, ID_WIZFINISH));
        EXPECT_TRUE(Enabled(s, ID_WIZFINISH));
        Click(&s, ID_WIZBACK);
        winport::PumpUntilIdle();
        // The first page must ask again each time it becomes active; otherwise the buttons of the
        // outline page would remain.
        EXPECT_FALSE(Enabled(s, ID_WIZBACK));
        EXPECT_TRUE(Enabled(s, ID_WIZNEXT));
        // The layer's sheet takes the message from anyone.
        s.SendMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK);
        // The flags are the complete set: with PSWIZB_BACK alone, Back is enabled and Next is
        // disabled, the reverse of the state just checked.
        EXPECT_TRUE(Enabled(s, ID_WIZBACK));
        EXPECT_FALSE(Enabled(s, ID_WIZNEXT));
        Click(&s, IDCANCEL);
    });
}

// ---- the preview

struct Dib {
    // Owned: the destructor frees it, so a Dib must not be copied, or the same handle would be
    // freed twice.
    HDIB handle;
    explicit Dib(HDIB h) : handle(h) {}
    ~Dib() {
        if (handle)
            ::GlobalFree(handle);
    }
};

COLORREF PixelAt(CWnd& wnd, int x, int y) {
    CClientDC dc(&wnd);
    // The mask keeps the three colour bytes, so the result compares directly with an RGB value.
    return dc.GetPixel(x, y) & 0xFFFFFF;
}

TEST_F(TraceTest, PreviewCentresThePictureWithEqualBands) {
    constexpr COLORREF red = RGB(200, 0, 0);
    constexpr COLORREF blue = RGB(0, 0, 160);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    // The two pictures have opposite proportions, so one leaves bands above and below and the
    // other leaves them left and right.
    Dib wide(CreateNullDIB(300, 100, 0, red)); // 24 bits, no colour table
    Dib tall(CreateNullDIB(60, 240, 16, blue)); // with a colour table, painted with its palette
    ASSERT_NE(wide.handle, nullptr);
    ASSERT_NE(tall.handle, nullptr);
    CPageImageInfo info;
    CPageCurvePara curve;
    RunWizard({&info, &curve}, wide.handle, [&](CTraceSheet& s) {
        CWnd* button = s.GetDlgItem(IDC_TRACE_PREVIEW);
        ASSERT_NE(button, nullptr);
        // The control found by its id must be the sheet's own m_btnPreview object, not a temporary
        // wrapper around the same window.
        EXPECT_EQ(button, &s.m_btnPreview);
        EXPECT_EQ(button->GetStyle() & BS_TYPEMASK, (DWORD)BS_OWNERDRAW);
        EXPECT_TRUE(button->GetExStyle() & WS_EX_CLIENTEDGE);
        // The left half of the page's area.
        CRect page, preview;
        // Both rectangles are in screen coordinates, so they can be compared although the button
        // belongs to the sheet and not to the page.
        info.GetWindowRect(&page);
        button->GetWindowRect(&preview);
        EXPECT_EQ(preview.left, page.left);
        EXPECT_EQ(preview.top, page.top);
        EXPECT_EQ(preview.bottom, page.bottom);
        EXPECT_EQ(preview.Width(), page.Width() / 2);

        CRect client;
        button->GetClientRect(&client);
        const struct {
            const char* name;
            HDIB dib;
            int w, h;
            COLORREF colour;
        } pictures[] = {{"wide", wide.handle, 300, 100, red}, {"tall", tall.handle, 60, 240, blue}};
        for (const auto& p : pictures) {
            SCOPED_TRACE(p.name);
            // The sheet takes over the handle itself and not a copy: the same value comes back
            // from the message and from m_hDIB.
            EXPECT_EQ(s.SendMessage(WM_TRACESETDIB, (WPARAM)p.dib), 1);
            EXPECT_EQ((HDIB)s.SendMessage(WM_TRACEGETDIB), p.dib);
            EXPECT_EQ(s.m_hDIB, p.dib);
            // The repaint must have happened before pixels are read, or the previous picture would
            // still be there.
            winport::PumpUntilIdle();
            const CRect r = TracePreviewRect(client, p.w, p.h);
            // Full width (or height), the other way centred: the bands on both sides differ by a pixel at most.
            if (p.w * client.Height() > p.h * client.Width()) {
                // The wide picture is relatively wider than the client area: it fills the width,
                // and the bands lie above and below it.
                EXPECT_EQ(r.Width(), client.Width());
                EXPECT_LE(std::abs(r.top - (client.bottom - r.bottom)), 1);
                EXPECT_EQ(PixelAt(*button, client.Width() / 2, r.top / 2), face);
                EXPECT_EQ(PixelAt(*button, client.Width() / 2, (r.bottom + client.bottom) / 2), face);
            } else {
                EXPECT_EQ(r.Height(), client.Height());
                EXPECT_LE(std::abs(r.left - (client.right - r.right)), 1);
                // Nothing of the wide picture stays in the bands.
                EXPECT_EQ(PixelAt(*button, r.left / 2, client.Height() / 2), face);
                EXPECT_EQ(PixelAt(*button, (r.right + client.right) / 2, client.Height() / 2), face);
            }
            // These points lie one pixel inside opposite corners. The right and bottom edges are
            // exclusive, so the last pixel is at right - 1 and the one inside it at right - 2.
            EXPECT_EQ(PixelAt(*button, r.left + 1, r.top + 1), p.colour);
            EXPECT_EQ(PixelAt(*button, r.right - 2, r.bottom - 2), p.colour);
            EXPECT_EQ(PixelAt(*button, (r.left + r.right) / 2, (r.top + r.bottom) / 2), p.colour);
            SavePicture(*button, std::string("trace_preview_") + p.name);
        }
        Click(&s, IDCANCEL);
    });
    // The pictures stay the caller's (freed by Dib, once).
}

TEST_F(TraceTest, PreviewOfNoPictureOrOfNoSizeDrawsNothing) {
    EXPECT_TRUE(TracePreviewRect(CRect(0, 0, 100, 80), 0, 10).IsRectEmpty());
    EXPECT_TRUE(TracePreviewRect(CRect(0, 0, 100, 80), 10, 0).IsRectEmpty());
    EXPECT_EQ(TracePreviewRect(CRect(0, 0, 100, 80), 50, 20), CRect(0, 20, 100, 60));
    EXPECT_EQ(TracePreviewRect(CRect(0, 0, 100, 80), 20, 40), CRect(30, 0, 70, 80));

    // A header that claims no width.
    Dib empty(::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 64));
    auto* header = static_cast<BITMAPINFOHEADER*>(::GlobalLock(empty.handle));
    // biWidth is left at the zero that GMEM_ZEROINIT gave it, while the other fields describe a
    // plausible 24-bit picture, so the width alone is what stops the drawing.
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biHeight = 4;
    header->biPlanes = 1;
    header->biBitCount = 24;
    ::GlobalUnlock(empty.handle);
    CPageImageInfo info;
    CPageCurvePara curve;
    for (HDIB dib : {(HDIB) nullptr, empty.handle}) {
        RunWizard({&info, &curve}, dib, [&](CTraceSheet& s) {
            // Recording starts and the list is cleared before the forced repaint, so what is
            // examined comes from painting with this picture.
            WindowStartRecording(s.m_btnPreview.m_hWnd, TRUE);
            WindowClearRecordedCalls(s.m_btnPreview.m_hWnd);
            s.m_btnPreview.Invalidate();
            winport::PumpUntilIdle();
            // Other drawing, such as the background, is allowed; StretchDIBits is the call that
            // would put the picture on the button.
            for (const DcCall& call : WindowRecordedCalls(s.m_btnPreview.m_hWnd))
                EXPECT_NE(call.name, "StretchDIBits");
            WindowStopRecording(s.m_btnPreview.m_hWnd);
            Click(&s, IDCANCEL);
        });
    }
}

} // namespace
