/*
 * Supplies the text tool bars with their button lists, bitmap and strings from memory, and gives
 * them two shared helpers. The bars call the registration in their constructors, so the resources
 * are known by the time their windows load them by id. One helper makes the font of the bars'
 * edits, the other carries a bar's changes to the active view.
 */
#include "textbarres.h"

#include "shareduibase.h"

#include <mutex>
#include <vector>

namespace {

constexpr int kAlignImages = 27; // images 0 to 26 of the arrangement bar
constexpr int kImageWidth = 16, kImageHeight = 15;

// The arrangement bar's image strip: a grey 24-bit DIB, one 16 x 15 cell per image.
void RegisterAlignBitmap() {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = kAlignImages * kImageWidth;
    h.biHeight = kImageHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // A DIB row is padded to a multiple of 4 bytes: 27 x 16 pixels x 3 bytes is 1296, which needs
    // no padding, but another image count or width could.
    const size_t row = ((size_t)h.biWidth * 3 + 3) & ~(size_t)3;
    // The fill makes every pixel grey; the header then overwrites the first bytes, so the copy has
    // to come after it.
    std::vector<BYTE> dib(sizeof h + row * kImageHeight, 0xC0);
    memcpy(dib.data(), &h, sizeof h);
    RegisterBitmapResource(MAKEINTRESOURCE(IDB_FONT_ALIGN), dib.data(), dib.size());
}

} // namespace

namespace sharedui {

void RegisterTextBarResources() {
    // Several bars may be constructed, and only the first call registers; the later ones return at
    // once.
    static std::once_flag once;
    std::call_once(once, [] {
        winport::RegisterToolBar(
            IDR_FONT_TOOLBAR, {IDC_CMB_CHARSET, IDC_CMB_FONTGROUP, IDC_CMB_FONTNAME, ID_BTTN_HEIGHT_MARK,
                               IDC_CMB_FONTHEIGHT, ID_BTTN_WIDTH_MARK, IDC_CMB_FONTWIDTH, ID_SEPARATOR,
                               ID_BTTN_ABSSIZE, ID_SEPARATOR, ID_BTTN_SPLITTEXT, ID_BTTN_DELTEXTINTERSECT});
        // Border, slant, word spacing, line spacing and baseline: a button, the edit's and the spin's
        // places, a separator; then the two case buttons.
        winport::RegisterToolBar(IDR_FONT_ATTR,
                                 {40026, 40001, 40002, ID_SEPARATOR, 40003, 40004, 40005, ID_SEPARATOR,
                                  40006, 40007, 40008, ID_SEPARATOR, 40009, 40010, 40011, ID_SEPARATOR,
                                  40012, 40013, 40014, ID_SEPARATOR, 40015, 40016});
        winport::RegisterToolBar(IDR_FONT_MANAGE, {40037, 40038, 40039});
        RegisterAlignBitmap();
        winport::RegisterStringTable(nullptr, {{IDS_FONTGROUP_CHINESE, "System Chinese fonts"},
                                               {IDS_FONTGROUP_WESTERN, "System Western fonts"},
                                               {IDS_FONTSAMPLE_WESTERN, "AaBb123"},
                                               {IDS_FONTSAMPLE_CHINESE, "中文字体"},
                                               {IDS_FONT_ATTR_TITLE, "Text attributes"},
                                               {IDS_USERFONT_UNREADABLE, "The font file cannot be read."}});
    });
}

} // namespace sharedui

void sharedui::SendToActiveView(UINT message, WPARAM wParam, LPARAM lParam, bool focus) {
    if (CView* view = MorGetActiveView()) {
        // SendMessage returns after the view has handled the message, so callers may pass the
        // address of a local variable in lParam.
        view->SendMessage(message, wParam, lParam);
        if (focus)
            view->SetFocus();
    }
}

void sharedui::CreateBarControlFont(CFont& font) {
    font.CreateFont(8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    DEFAULT_QUALITY, DEFAULT_PITCH, "MS Sans Serif");
}
