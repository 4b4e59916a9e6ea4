#include "dibpack.h"
#include "sanetestdevices.h"
#include "twaindsm.h"
#include "winport/diblimits.h"

#include <cstring>
#include <string>

namespace {

using twaindsm::ScanFormat;
using twaindsm::ScanFrame;

BITMAPINFOHEADER HeaderOf(const std::vector<BYTE>& dib) {
    BITMAPINFOHEADER h{};
    memcpy(&h, dib.data(), sizeof h);
    return h;
}

TEST(PackFrame, RowsBottomUpPaddedWithTheirColourTables) {
    // 1 bit: 10 pixels, a set bit black in the scan; white (colour 1) in the bitmap, padding bits 0.
    ScanFrame bw{ScanFormat::Gray, 1, 10, 2, 2, 300, {0xF0, 0x00, 0x00, 0x40}};
    std::vector<BYTE> dib = twaindsm::PackFrame(bw);
    ASSERT_EQ(dib.size(), 40u + 8u + 2 * 4u);
    BITMAPINFOHEADER h = HeaderOf(dib);
    EXPECT_EQ(h.biBitCount, 1);
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biXPelsPerMeter, 11811);
    EXPECT_EQ(dib[40 + 4], 255); // colour 1 white, colour 0 black
    EXPECT_EQ(dib[40], 0);
    const BYTE* bits = dib.data() + 48;
    EXPECT_EQ(bits[0], 0xFF); // bottom row first: the second scan row, all white but its 10th pixel
    EXPECT_EQ(bits[1], 0x80);
    EXPECT_EQ(bits[4], 0x0F); // top row: four black pixels
    EXPECT_EQ(bits[5], 0xC0);

    // 8-bit grey and 16-bit grey (high byte kept): a grey ramp, rows of 4 bytes.
    ScanFrame grey{ScanFormat::Gray, 8, 3, 2, 3, 100, {1, 2, 3, 4, 5, 6}};
    dib = twaindsm::PackFrame(grey);
    ASSERT_EQ(dib.size(), 40u + 1024u + 8u);
    EXPECT_EQ(HeaderOf(dib).biBitCount, 8);
    EXPECT_EQ(dib[40 + 4 * 200], 200);
    EXPECT_EQ(std::vector<BYTE>(dib.begin() + 1064, dib.end()), (std::vector<BYTE>{4, 5, 6, 0, 1, 2, 3, 0}));
    ScanFrame deep{ScanFormat::Gray, 16, 1, 1, 2, 100, {0x34, 0x12}};
    dib = twaindsm::PackFrame(deep);
    ASSERT_FALSE(dib.empty());
    EXPECT_EQ(dib[1064], 0x12);

    // Colour: red-green-blue samples become blue-green-red.
    ScanFrame rgb{ScanFormat::Rgb, 8, 1, 1, 3, 100, {10, 20, 30}};
    dib = twaindsm::PackFrame(rgb);
    ASSERT_EQ(dib.size(), 40u + 4u);
    EXPECT_EQ(HeaderOf(dib).biBitCount, 24);
    EXPECT_EQ(std::vector<BYTE>(dib.begin() + 40, dib.begin() + 43), (std::vector<BYTE>{30, 20, 10}));

    // Frames that cannot be packed give nothing: data short of its lines, a depth of 4, a 1-bit colour frame.
    const ScanFrame bad[] = {{ScanFormat::Gray, 8, 3, 2, 3, 100, {1, 2, 3}},
                             {ScanFormat::Gray, 4, 2, 1, 1, 100, {0}},
                             {ScanFormat::Rgb, 1, 8, 1, 3, 100, {0, 0, 0}},
                             {ScanFormat::Gray, 8, 4, 1, 3, 100, {0, 0, 0}}};
    for (const ScanFrame& f : bad)
        EXPECT_TRUE(twaindsm::PackFrame(f).empty()) << f.depth;
}

using SourceManager = SaneTestDevices;

TW_UINT16 Control(TW_IDENTITY& app, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    return DSM_Entry(&app, nullptr, DG_CONTROL, dat, msg, data);
}

// A scan keeps to the layer's limit of how large a picture may be: at the limit it is packed, one pixel
// past it (one more line) there is no picture, at both the depths a scan gives (1 and 8 bits a pixel).
TEST(PackFrame, FramesUpToThePictureLimitArePackedAndOneLinePastItAreNot) {
    const ScopedDibLimits limits(DibLimits{40, MachineDibLimits().bytes});
    const struct { int depth, bytesPerLine; } depths[] = {{1, 1}, {8, 8}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.depth);
        ScanFrame at{ScanFormat::Gray,
                     d.depth,
                     8,
                     5,
                     d.bytesPerLine,
                     300,
                     std::vector<BYTE>(5 * d.bytesPerLine, 0x55)};
        const std::vector<BYTE> dib = twaindsm::PackFrame(at);
        ASSERT_FALSE(dib.empty());
        PackedDibLayout l{};
        EXPECT_TRUE(ParsePackedDIB(dib.data(), dib.size(), l));
        EXPECT_EQ(l.width * l.height, 40);
        ScanFrame past = at;
        past.lines = 6;
        past.data.resize(6 * d.bytesPerLine, 0x55);
        EXPECT_TRUE(twaindsm::PackFrame(past).empty());
    }
}

// The pixels of one scan of the open source: the picture handed over, 0 for none, -1 when the source
// cannot be enabled.
long long ScanPixels(TW_IDENTITY& app, TW_IDENTITY& source, HWND parent) {
    TW_USERINTERFACE ui{};
    ui.hParent = parent;
    if (DSM_Entry(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) != TWRC_SUCCESS)
        return -1;
    HGLOBAL picture = nullptr;
    const TW_UINT16 rc = DSM_Entry(&app, &source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &picture);
    TW_PENDINGXFERS pending{};
    DSM_Entry(&app, &source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    DSM_Entry(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
    if (rc != TWRC_XFERDONE || !picture)
        return 0;
    PackedDibLayout l{};
    const bool ok = ParsePackedDIB(GlobalLock(picture), GlobalSize(picture), l);
    GlobalUnlock(picture);
    GlobalFree(picture);
    return ok ? (long long)l.width * l.height : 0;
}

TEST_F(SourceManager, TheDefaultSourceIsTheOneLastChosen) {
    TW_IDENTITY app{};
    TW_IDENTITY id{};
    EXPECT_EQ(Control(app, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_FAILURE); // not open yet
    HWND parent = m_parent.m_hWnd;
    ASSERT_EQ(Control(app, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
    ASSERT_EQ(Control(app, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
    EXPECT_STREQ(id.ProductName, "test:0");

    // Cancelled: nothing changes.
    winport::user::OnNextModal(IDD_TWAINDSM_SELECT, [](CDialog& d) {
        winport::user::Select(&d, IDC_TWAINDSM_SOURCES, 1);
        winport::user::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Control(app, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_CANCEL);
    EXPECT_STREQ(id.ProductName, "test:0");

    int listed = 0;
    winport::user::OnNextModal(IDD_TWAINDSM_SELECT, [&](CDialog& d) {
        auto* list = static_cast<CListBox*>(d.GetDlgItem(IDC_TWAINDSM_SOURCES));
        listed = list->GetCount();
        EXPECT_EQ(list->GetCurSel(), 0);
        winport::user::Select(&d, IDC_TWAINDSM_SOURCES, 1);
        winport::user::Click(&d, IDOK);
    });
    ASSERT_EQ(Control(app, DAT_IDENTITY, MSG_USERSELECT, &id), TWRC_SUCCESS);
    EXPECT_EQ(listed, 2);
    EXPECT_STREQ(id.ProductName, "test:1");
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
    ASSERT_EQ(Control(app, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);

    // Kept across openings: a cleared identity opens the chosen source.
    ASSERT_EQ(Control(app, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
    TW_IDENTITY source{};
    ASSERT_EQ(Control(app, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_STREQ(source.ProductName, "test:1");
    TW_IDENTITY second{};
    EXPECT_EQ(Control(app, DAT_IDENTITY, MSG_OPENDS, &second), TWRC_FAILURE); // one source at a time

    // A message that is not the manager's own is not a source event.
    MSG foreign{m_parent.m_hWnd, WM_MOUSEMOVE, 0, 0, 0, {0, 0}};
    TW_EVENT event{&foreign, 0x1234};
    EXPECT_EQ(DSM_Entry(&app, &source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event), TWRC_NOTDSEVENT);
    EXPECT_EQ(event.TWMessage, MSG_NULL);

    // A scan (grey, 8 bits) is handed over at the picture limit; with the limit one pixel lower the scan
    // is stopped and nothing is handed over. (Here rather than in a test of its own: SANE reads its
    // configuration folder once a process, and each test of this fixture has a folder of its own.)
    const long long pixels = ScanPixels(app, source, parent);
    ASSERT_GT(pixels, 1);
    {
        const ScopedDibLimits limits(DibLimits{(unsigned long long)pixels, MachineDibLimits().bytes});
        EXPECT_EQ(ScanPixels(app, source, parent), pixels);
    }
    {
        const ScopedDibLimits limits(DibLimits{(unsigned long long)pixels - 1, MachineDibLimits().bytes});
        EXPECT_EQ(ScanPixels(app, source, parent), 0);
    }
    EXPECT_EQ(Control(app, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(Control(app, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
}

} // namespace
