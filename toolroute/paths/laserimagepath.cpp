// The laser image path: the picture conversion, drawing, ranges, copies, the parameter block and the
// archive. The output lives in laserimageout.cpp.
#include "laserimagepath.h"
#include "laserreach.h"

#include "decimalword.h"
#include "realequal.h"
#include "wholesteps.h"
#include "parablockread.h"
#include "pathmanager.h"
#include "rasterconvert.h"
#include "winport/diblimits.h"
#include "decimalmove.h"
#include "wholenumber.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr char kInitFile[] = "laserimageinitpath.cfg";
constexpr int kOldCurveBytes = 24;

// A new movable block holding a copy of the block's bytes; null for a null block, one that cannot be
// locked, or no memory.
HDIB CopyBlock(HDIB dib) {
    if (!dib)
        return nullptr;
    const SIZE_T size = GlobalSize(dib);
    HDIB copy = GlobalAlloc(GHND, size);
    if (!copy)
        return nullptr;
    const void* from = GlobalLock(dib);
    void* to = GlobalLock(copy);
    if (from && to)
        std::memcpy(to, from, size);
    if (to)
        GlobalUnlock(copy);
    if (from)
        GlobalUnlock(dib);
    if (!from || !to) {
        GlobalFree(copy);
        return nullptr;
    }
    return copy;
}

// The converted picture of a mode: its bits a pixel (the grey picture that the threshold and the error
// diffusion start from has 8) and its colour table entries.
void ResultForm(int mode, int& bits, int& colours) {
    const bool bayer = mode == IMAGE_MODE_BAYER || mode == IMAGE_MODE_BAYER_RAW;
    bits = bayer ? 1 : 8;
    colours = bayer ? 2 : 256;
}

// True when the picture of the rectangle at this spacing keeps to the layer's limits of how large a
// picture may be.
bool PictureFits(double widthMm, double heightMm, double spacing, int bits, int colours) {
    const double w = RoundedSpacings(widthMm, spacing), h = RoundedSpacings(heightMm, spacing);
    return w < (double)INT32_MAX && h < (double)INT32_MAX &&
           DibWithinLimits(WholeWithin<long long>(w, WHOLE_TRUNCATE, 0),
                           WholeWithin<long long>(h, WHOLE_TRUNCATE, 0), bits,
                           sizeof(BITMAPINFOHEADER) + colours * sizeof(RGBQUAD));
}

// Why the picture of the rectangle is not made at this spacing, and how large it may be: the limits and
// the finest spacing (in 0.0001 mm steps) whose picture keeps to them.
CString TooLargeText(double widthMm, double heightMm, double spacing, int bits, int colours) {
    const DibLimits limits = GetDibLimits();
    const double area = std::max(widthMm, 0.0) * std::max(heightMm, 0.0);
    const double byPixels = std::sqrt(area / (double)limits.pixels);
    const double byBytes = std::sqrt(area * bits / 8.0 / (double)limits.bytes);
    double finest = std::ceil(std::max(byPixels, byBytes) * 10000.0) / 10000.0;
    for (int step = 0; step < 1000 && !PictureFits(widthMm, heightMm, finest, bits, colours); ++step)
        finest += 0.0001;
    CString text;
    text.Format(
        "The picture is too large at a line spacing of %g mm: %.0f x %.0f pixels. A picture may have "
        "at most %I64u pixels and %I64u MB; for this picture the line spacing must be at least %.4f mm.",
        spacing, RoundedSpacings(widthMm, spacing), RoundedSpacings(heightMm, spacing),
        (unsigned long long)limits.pixels, (unsigned long long)(limits.bytes >> 20), finest);
    return text;
}

// True when the block holds a picture the layer's parser takes.
bool PictureReadable(HDIB dib) {
    LPVOID data = dib ? GlobalLock(dib) : nullptr;
    if (!data)
        return false;
    PackedDibLayout l{};
    const bool ok = ParsePackedDIB(data, GlobalSize(dib), l) && l.width > 0 && l.height > 0;
    GlobalUnlock(dib);
    return ok;
}

// Why a source picture cannot be read: its header states a picture beyond the layer's limits (its size and
// the limits named), or it is no picture at all.
CString UnreadableText(HDIB source) {
    CString text = "its picture cannot be read";
    const BYTE* data = source ? static_cast<const BYTE*>(GlobalLock(source)) : nullptr;
    if (!data)
        return text;
    BITMAPINFOHEADER h{};
    if (GlobalSize(source) >= sizeof h)
        std::memcpy(&h, data, sizeof h);
    GlobalUnlock(source);
    const long long width = h.biWidth, height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    const int bits = h.biBitCount;
    const unsigned long long head = (unsigned long long)h.biSize + (bits <= 8 ? (4ull << bits) : 0);
    if (h.biSize >= sizeof h && width > 0 && height > 0 && bits >= 1 && bits <= 32 &&
        !DibWithinLimits(width, height, bits, head)) {
        const DibLimits limits = GetDibLimits();
        text.Format("its picture of %lld x %lld pixels is larger than a picture may be (at most %I64u pixels "
                    "and %I64u MB)",
                    width, height, (unsigned long long)limits.pixels,
                    (unsigned long long)(limits.bytes >> 20));
    }
    return text;
}

// Rectangles equal within a hair (one stored against one worked out again).
bool SameRect(const CDRect& a, const CDRect& b) {
    constexpr double kHair = 1e-6; // mm
    return std::fabs(a.left - b.left) < kHair && std::fabs(a.top - b.top) < kHair &&
           std::fabs(a.right - b.right) < kHair && std::fabs(a.bottom - b.bottom) < kHair;
}

} // namespace

CLaserImagePath::CLaserImagePath() = default;

CLaserImagePath::CLaserImagePath(int srcEleId, int priority) : CLaserSweepPath(srcEleId, priority) {}

CLaserImagePath::~CLaserImagePath() {
    FreeDIB();
    FreeAside();
}

void CLaserImagePath::FreeDIB() {
    if (m_hDIB)
        GlobalFree(m_hDIB);
    m_hDIB = nullptr;
}

// ---- Conversion ----

bool CLaserImagePath::PictureSettings::operator==(const PictureSettings& o) const {
    return Unchanged(lineSpace, o.lineSpace) && mode == o.mode && stretch == o.stretch &&
           border == o.border && slope == o.slope && Unchanged(slopeWidth, o.slopeWidth) &&
           Unchanged(slopePower1, o.slopePower1) && Unchanged(slopePower2, o.slopePower2);
}

CLaserImagePath::PictureSettings CLaserImagePath::Settings() {
    PictureSettings s;
    s.lineSpace = m_fLineSpace;
    s.mode = m_nImageMode;
    s.stretch = m_nStretchOption;
    s.border = m_nBorderOption;
    s.slope = m_bSlope;
    s.slopeWidth = m_fSlopeWidth;
    s.slopePower1 = SlopePower1();
    s.slopePower2 = GetSlopePower2();
    return s;
}

void CLaserImagePath::ApplySettings(const PictureSettings& s) {
    m_fLineSpace = s.lineSpace;
    m_nImageMode = s.mode;
    m_nStretchOption = s.stretch;
    m_nBorderOption = s.border;
    m_bSlope = s.slope;
    m_fSlopeWidth = s.slopeWidth;
    SlopePower1() = s.slopePower1;
    if (!Unchanged(GetSlopePower2(), s.slopePower2))
        SetSlopePower2(s.slopePower2);
}

void CLaserImagePath::FreeAside() {
    if (m_Aside.dib)
        GlobalFree(m_Aside.dib);
    m_Aside = Aside{};
}

bool CLaserImagePath::CanMakeAgain(HDIB source) const {
    return !(m_bStoredPicture && !PictureNotHeld().IsEmpty()) && PictureReadable(source);
}

void CLaserImagePath::Hold(HDIB made, const CDRect& rect) {
    FreeDIB();
    m_hDIB = made;
    m_ImageRect = rect;
    m_Mismatch.Empty();
    m_bStoredPicture = m_bOnlyCopy = false;
    if (made)
        m_Made = Settings();
}

bool CLaserImagePath::HoldsPictureFor(const CDRect& rect) {
    return m_hDIB && (PictureReadable(m_hDIB) || !PictureNotHeld().IsEmpty()) && Settings() == m_Made &&
           PictureMismatch(&rect).IsEmpty();
}

void CLaserImagePath::Calc(int srcEleId, HDIB source, CDRect rect) {
    // The new picture is made beside the one held, which is let go only once it is replaced. One this
    // machine cannot make again (past its limits, or from a picture element it cannot read) is the only
    // copy of it: a new one puts it aside (with the rectangle and settings it was made for) for a
    // calculation that asks for it again (an undo), and when none is made it stays.
    const bool onlyCopy = m_hDIB && (m_bOnlyCopy || !CanMakeAgain(source));
    HDIB made = nullptr;
    const CString told = Convert(srcEleId, source, rect, made);
    if (made) {
        if (onlyCopy) {
            FreeAside();
            m_Aside = Aside{m_hDIB, m_ImageRect, m_Made};
            m_hDIB = nullptr;
        }
        Hold(made, rect);
        return;
    }
    const bool takeBack = m_Aside.dib && SameRect(m_Aside.rect, rect) && m_Aside.made == Settings();
    if (!onlyCopy && !takeBack) {
        // A picture made here from what is here goes with a calculation that makes none.
        Hold(nullptr, rect);
        if (!told.IsEmpty())
            AfxMessageBox(told, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(KeepWhenNoneMade(srcEleId, source, onlyCopy, rect), MB_OK | MB_ICONEXCLAMATION);
}

CString CLaserImagePath::KeepWhenNoneMade(int srcEleId, HDIB source, bool keepHeld, const CDRect& rect) {
    CString why = m_NoPicture.IsEmpty() ? CString("no picture was made") : m_NoPicture;
    why.TrimRight();
    if (why.Right(1) != ".")
        why += ".";
    // Why the picture cannot be made again from its picture element, where the reason told does not say.
    CString element;
    if (source && !PictureReadable(source)) {
        const CString unreadable = UnreadableText(source);
        if (why.Find(unreadable) < 0)
            element.Format(" (%s)", (const char*)unreadable);
    }
    CString text;
    if (m_Aside.dib && SameRect(m_Aside.rect, rect) && m_Aside.made == Settings()) {
        // The picture held aside was made for this rectangle with these settings: the path takes it back.
        const Aside back = m_Aside;
        m_Aside = Aside{};
        if (keepHeld)
            m_Aside = Aside{m_hDIB, m_ImageRect, m_Made};
        else
            FreeDIB();
        m_hDIB = back.dib;
        m_ImageRect = back.rect;
        m_Made = back.made;
        m_Mismatch.Empty();
        m_bStoredPicture = m_bOnlyCopy = true; // only such pictures are held aside
        if (!PictureNotHeld().IsEmpty())
            text.Format(
                "The engraving of element %d was not calculated again: %s It takes back the picture stored "
                "with the drawing for this place, as this machine cannot hold it: it is saved unchanged, but "
                "not engraved here.",
                srcEleId, (const char*)why);
        else
            text.Format(
                "The engraving of element %d was not calculated again: %s It takes back the picture it "
                "held for this place, as this machine cannot make it again from its picture "
                "element%s: it is engraved and saved as it was.",
                srcEleId, (const char*)why, (const char*)element);
        return text;
    }
    CString settings;
    if (Settings() != m_Made) {
        const PictureSettings asked = Settings();
        ApplySettings(m_Made);
        settings.Format(
            " Its picture settings stay those the picture was made with (line spacing %g mm, image "
            "mode %d), not the line spacing of %g mm and image mode %d asked for.",
            DecimalValue(m_Made.lineSpace), m_Made.mode, DecimalValue(asked.lineSpace), asked.mode);
    }
    // Kept where a calculation for another rectangle made none: the path says so until a new picture is made.
    m_Mismatch.Empty();
    m_Mismatch = PictureMismatch(&rect);
    m_bOnlyCopy = true;
    if (!PictureNotHeld().IsEmpty())
        text.Format(
            "The engraving of element %d was not calculated again: %s It keeps the picture stored with the "
            "drawing, where it was, as this machine cannot hold it: it is saved unchanged, but not engraved "
            "here.%s",
            srcEleId, (const char*)why, (const char*)settings);
    else if (m_Mismatch.IsEmpty())
        text.Format("The engraving of element %d was not calculated again: %s It keeps the picture it holds, "
                    "made for this place with these settings, as this machine cannot make it again from its "
                    "picture element%s: it is engraved and saved as it was.%s",
                    srcEleId, (const char*)why, (const char*)element, (const char*)settings);
    else
        text.Format("The engraving of element %d was not calculated again: %s It keeps the picture it holds, "
                    "where it was, as this machine cannot make it again from its picture element%s: it is "
                    "saved unchanged, but its job is not written while its picture element lies elsewhere.%s",
                    srcEleId, (const char*)why, (const char*)element, (const char*)settings);
    return text;
}

bool CLaserImagePath::Renew(int srcEleId, HDIB source, CDRect rect, CString& why) {
    const PictureSettings asked = Settings();
    HDIB made = nullptr;
    (void)Convert(srcEleId, source, rect, made);
    if (made) {
        Hold(made, rect);
        return true;
    }
    why = m_NoPicture.IsEmpty() ? CString("no picture was made") : m_NoPicture;
    ApplySettings(asked); // a relief's forced grey mode goes with the picture that was not made
    return false;
}

bool CLaserImagePath::KeepPictureSettings() {
    if (!m_hDIB || Settings() == m_Made)
        return false;
    const PictureSettings asked = Settings();
    ApplySettings(m_Made);
    CString text;
    text.Format(
        "The picture settings of the engraving of element %d were not changed: its picture cannot be "
        "made again (the engraving was carried onto a shape, without the picture it was made from). It "
        "keeps the line spacing of %g mm and image mode %d its picture was made with, not the line "
        "spacing of %g mm and image mode %d asked for; its other parameters are changed.",
        GetSrcEleID(), DecimalValue(m_Made.lineSpace), m_Made.mode, DecimalValue(asked.lineSpace),
        asked.mode);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

CString CLaserImagePath::PictureMismatch(const CDRect* elementRect) {
    CString text;
    const void* data = m_hDIB ? GlobalLock(m_hDIB) : nullptr;
    if (!data)
        return text;
    StoredDibSize size;
    const StoredDib kind = ClassifyStoredDib(data, GlobalSize(m_hDIB), &size);
    GlobalUnlock(m_hDIB);
    if (kind == StoredDib::Damaged)
        return text; // no picture to send at all (MissingOutput)
    if (size.bitCount != LineBits()) {
        text.Format("its converted picture has %d bits a pixel, where its image mode %d sends lines of %d",
                    size.bitCount, m_nImageMode, LineBits());
        return text;
    }
    if (elementRect) {
        const CDRect& r = *elementRect;
        if (!SameRect(r, m_ImageRect)) {
            text.Format("its converted picture was made for (%g, %g)-(%g, %g) mm, where its picture now lies "
                        "at (%g, %g)-(%g, %g) mm",
                        m_ImageRect.left, m_ImageRect.top, m_ImageRect.right, m_ImageRect.bottom, r.left,
                        r.top, r.right, r.bottom);
            return text;
        }
        if (m_fLineSpace > 0) {
            // Spacings in the rectangle as it lies now; the picture was made for it when its pixels are
            // those spacings rounded (a rectangle moved since may hold a half a last-place unit off it).
            // Counted on the stored spacing's binary value, as the conversion counts them (RoundedSpacings).
            const double spacing = BinaryWidened(m_fLineSpace);
            const double w = m_ImageRect.Width() / spacing, h = m_ImageRect.Height() / spacing;
            const double slack = 0.5 + 1e-6;
            if (w < (double)INT32_MAX && h < (double)INT32_MAX &&
                (std::fabs((double)size.width - w) > slack || std::fabs((double)size.height - h) > slack)) {
                text.Format(
                    "its converted picture of %lld x %lld pixels was not made at its line spacing of %g "
                    "mm, which gives %lld x %lld",
                    size.width, size.height, DecimalValue(m_fLineSpace),
                    WholeWithin<long long>(RoundedSpacings(m_ImageRect.Width(), spacing), WHOLE_TRUNCATE, 0),
                    WholeWithin<long long>(RoundedSpacings(m_ImageRect.Height(), spacing), WHOLE_TRUNCATE,
                                           0));
                return text;
            }
        }
    }
    return m_Mismatch;
}

CString CLaserImagePath::Convert(int srcEleId, HDIB source, const CDRect& rect, HDIB& made) {
    made = nullptr;
    CBasePath::Calc(srcEleId, source, rect);
    m_NoPicture.Empty();
    if (!source) {
        m_NoPicture = "it has no picture to convert";
        return CString();
    }
    const WORD colours = DIBNumColors(GlobalLock(source));
    GlobalUnlock(source);
    // The sizes are divided by the spacing: without one there is no picture to make.
    if (!(m_fLineSpace > 0)) {
        m_NoPicture = "its line spacing is not above 0";
        return CString();
    }
    const bool relief = m_bSlope && colours == 2;
    if (relief)
        m_nImageMode = IMAGE_MODE_GREY;
    // A picture beyond the layer's limits is refused here, with the reason, before any conversion starts.
    int bits = 0, tableEntries = 0;
    ResultForm(m_nImageMode, bits, tableEntries);
    // Rows and pixels on the stored spacing's binary value, as every stored picture was made
    // (RoundedSpacings); the output counts its lines alike.
    const double spacing = BinaryWidened(m_fLineSpace);
    const double columns = RoundedSpacings(rect.Width(), spacing),
                 rows = RoundedSpacings(rect.Height(), spacing);
    if (!(columns >= 1 && rows >= 1)) {
        m_NoPicture.Format("its rectangle is smaller than one line spacing of %g mm",
                           DecimalValue(m_fLineSpace));
        return CString(); // less than a pixel: no picture, and nothing to tell while it is drawn
    }
    if (!PictureFits(rect.Width(), rect.Height(), spacing, bits, tableEntries)) {
        m_NoPicture = TooLargeText(rect.Width(), rect.Height(), spacing, bits, tableEntries);
        return m_NoPicture;
    }
    // At least 1 and below 2^31 each (PictureFits).
    const int width = WholeWithin<int>(columns, WHOLE_TRUNCATE, 0);
    const int height = WholeWithin<int>(rows, WHOLE_TRUNCATE, 0);
    switch (m_nImageMode) {
    case IMAGE_MODE_GREY:
        made = StretchDIB(source, width, height, m_nStretchOption, 0, 0, m_nBorderOption);
        if (made && relief) {
            // A slope narrower than a line leaves the grey as it is; one that cannot be made (no memory for
            // its distances) leaves no picture, so the relief is never engraved flat without a word.
            // Lines of the slope: the typed width over the typed spacing on their decimals (1.3 mm at 0.1 mm
            // is 13 lines, where the two floats' binary quotient is 12.99...).
            const double lines = DecimalRatio(m_fSlopeWidth, 1.0, m_fLineSpace, DECIMAL_TRUNCATE);
            // A count of lines: past the int, at its end; no number of lines, none.
            const int edge = WholeWithin<int>(lines, WHOLE_TRUNCATE, 0, INT_MAX, 0);
            // The slope powers' levels as the float products always gave them; a power of no number is
            // level 0, one past the int at its end.
            if (edge >= 1 &&
                !ChangeDIBSlop(made, width, height, edge,
                               WholeWithin<int>(SlopePower1() * 255 / 100, WHOLE_TRUNCATE, 0),
                               WholeWithin<int>(GetSlopePower2() * 255 / 100, WHOLE_TRUNCATE, 0))) {
                GlobalFree(made);
                made = nullptr;
            }
        }
        break;
    case IMAGE_MODE_BAYER:
    case IMAGE_MODE_BAYER_RAW:
        // The ordered dither straight from the source, a row at a time: the same picture as the stretch
        // and then the dither, without the grey picture between them.
        made = StretchDIBBayerBW(source, width, height, m_nStretchOption, m_nBorderOption,
                                 m_nImageMode == IMAGE_MODE_BAYER ? 1 : 0);
        break;
    case IMAGE_MODE_THRESHOLD:
    case IMAGE_MODE_DIFFUSION:
        if (HDIB stretched = StretchDIB(source, width, height, m_nStretchOption, 0, 0, m_nBorderOption)) {
            made = m_nImageMode == IMAGE_MODE_THRESHOLD ? ChangeDIBStretchBW(stretched)
                                                        : ChangeDIBBW(stretched, width, height, 4, 8, 4);
            GlobalFree(stretched);
        }
        break;
    default:
        m_NoPicture.Format("its image mode %d makes no picture", m_nImageMode);
        return CString();
    }
    if (made)
        return CString();
    // The picture passed the limits and still was not made: the user hears which and why.
    if (!PictureReadable(source))
        m_NoPicture = UnreadableText(source);
    else
        m_NoPicture.Format("there was not enough memory to make its picture of %d x %d pixels", width,
                           height);
    CString text;
    text.Format("The picture of element %d could not be converted for engraving: %s. The engraving has no "
                "picture, and a job with it is not written.",
                srcEleId, (const char*)m_NoPicture);
    return text;
}

CString CLaserImagePath::PictureNotHeld() const {
    CString text;
    const void* data = m_hDIB ? GlobalLock(m_hDIB) : nullptr;
    if (!data)
        return text;
    StoredDibSize size;
    const bool past = ClassifyStoredDib(data, GlobalSize(m_hDIB), &size) == StoredDib::PastLimits;
    GlobalUnlock(m_hDIB);
    if (past)
        text.Format("its converted picture of %s: it is kept as stored, but not calculated or engraved here",
                    (const char*)StoredDibPastLimitsText(size));
    return text;
}

CString CLaserImagePath::MissingOutput() {
    if (CString past = StartFieldsPast(); !past.IsEmpty())
        return past;
    if (!(m_fLineSpace > 0))
        return CString("its line spacing is not above 0");
    if (std::isinf(m_fLineSpace))
        return CString("its line spacing is no finite number");
    if (CString past = LengthPastReach("line spacing", m_fLineSpace); !past.IsEmpty())
        return past;
    if (PictureReadable(m_hDIB)) {
        const CString mismatch = PictureMismatch();
        return mismatch.IsEmpty() ? LinesUnreadable() : mismatch;
    }
    if (CString past = PictureNotHeld(); !past.IsEmpty())
        return past;
    if (!m_NoPicture.IsEmpty())
        return m_NoPicture;
    return m_hDIB ? CString("its converted picture cannot be read")
                  : CString("it has no converted picture; calculate the path again");
}

// ---- Drawing, ranges and simple queries ----

void CLaserImagePath::Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                           int showOrder) {
    if (m_hDIB && dc && output)
        output->DrawImage(dc, m_ImageRect, m_hDIB);
    CBasePath::Draw(dc, output, view, colors, backColour, showOrder);
}

CDRect CLaserImagePath::GetOutRange(double&, double&) {
    return m_ImageRect;
}

CDRect CLaserImagePath::GetMoveRange(float extra) {
    CDRect r = m_ImageRect;
    const double margin = DecimalValue(extra);
    r.left -= margin;
    r.right += margin;
    return r;
}

void CLaserImagePath::MoveEle(double dx, double dy) {
    CBasePath::MoveEle(dx, dy);
    decimalmove::Rect(m_ImageRect, dx, dy);
    decimalmove::Rect(m_Aside.rect, dx, dy);
}

int CLaserImagePath::OutputFile(CFile&, int) {
    return 1;
}
int CLaserImagePath::GetDesignPathType() {
    return DESIGN_PATH_LASER_IMAGE;
}
CString CLaserImagePath::GetPathName() {
    CString name;
    name.LoadString(IDS_PATH_LASER_IMAGE_NAME);
    return name;
}
CString CLaserImagePath::GetInitParaFileName() {
    return CString(kInitFile);
}
double CLaserImagePath::GetCurrAccLength() {
    return LastAccLength();
}

// ---- Copies ----

CBasePath* CLaserImagePath::CreateNew() {
    auto* p = new CLaserImagePath;
    p->m_nLayerID = m_nLayerID;
    p->m_nPriority = m_nPriority;
    p->m_fLineSpace = m_fLineSpace;
    p->m_nMaxPower = m_nMaxPower;
    p->m_fLeadTime = m_fLeadTime;
    p->m_fSpeed = m_fSpeed;
    p->m_fAccLength = m_fAccLength;
    p->m_fLagTime = m_fLagTime;
    p->m_nImageMode = m_nImageMode;
    p->m_nImageOptA = m_nImageOptA;
    p->m_nImageOptB = m_nImageOptB;
    p->m_nStretchOption = m_nStretchOption;
    p->m_nImageOptC = m_nImageOptC;
    p->m_nImageOptD = m_nImageOptD;
    p->m_nImageOptE = m_nImageOptE;
    p->m_PowerCurve = m_PowerCurve;
    p->m_fBacklash = m_fBacklash;
    p->m_bBorder = m_bBorder;
    p->m_nBorderValue = m_nBorderValue;
    p->m_nBorderOption = m_nBorderOption;
    p->m_nModeGroup = m_nModeGroup;
    p->m_ModeInfo = m_ModeInfo;
    p->m_nLaserPara4 = m_nLaserPara4;
    return p;
}

BOOL CLaserImagePath::CopyDataToDst(CBasePath* dst) {
    CBasePath::CopyDataToDst(dst);
    auto* image = dynamic_cast<CLaserImagePath*>(dst);
    if (!image)
        return TRUE;
    const bool copied = image->CopyDataFromSrc(m_hDIB, m_ImageRect);
    if (copied) {
        image->m_Made = m_Made;
        image->m_Mismatch = m_Mismatch;
        image->m_bStoredPicture = m_bStoredPicture;
        image->m_bOnlyCopy = m_bOnlyCopy;
    }
    if (image->m_NoPicture.IsEmpty()) // a copy that failed keeps its own reason
        image->m_NoPicture = m_NoPicture;
    return copied ? TRUE : FALSE;
}

bool CLaserImagePath::CopyDataFromSrc(HDIB dib, CDRect& rect) {
    HDIB copy = CopyBlock(dib);
    if (dib && !copy) {
        // The picture held (if any) stays with its rectangle: it is let go only for its copy.
        if (!m_hDIB)
            m_ImageRect = rect;
        m_NoPicture = "there was not enough memory to copy its picture";
        return false;
    }
    Hold(copy, rect);
    m_Made = Settings();
    m_NoPicture.Empty();
    return true;
}

// ---- Parameter block ----

void CLaserImagePath::GetParaBlock(tagLASERIMAGEPARA& b) {
    std::memset(&b, 0, sizeof b);
    b.nVersion = LASER_IMAGE_PARA_VERSION;
    b.nPriority = m_nPriority;
    b.nLayer = m_nLayerID;
    b.fLineSpace = m_fLineSpace;
    b.nMaxPower = m_nMaxPower;
    b.fLeadTime = m_fLeadTime;
    b.fSpeed = m_fSpeed;
    b.fAccLength = m_fAccLength;
    b.fLagTime = m_fLagTime;
    b.nImageMode = m_nImageMode;
    b.nImageOptA = m_nImageOptA;
    b.nImageOptB = m_nImageOptB;
    b.nStretchOption = m_nStretchOption;
    b.nImageOptC = m_nImageOptC;
    b.nImageOptD = m_nImageOptD;
    b.nImageOptE = m_nImageOptE;
    b.fBacklash = m_fBacklash;
    b.bBorder = m_bBorder;
    b.nBorderValue = m_nBorderValue;
    b.nBorderOption = m_nBorderOption;
    b.bSlope = m_bSlope;
    b.fSlopeWidth = m_fSlopeWidth;
    b.curve = m_PowerCurve;
    b.fSlopePower1 = SlopePower1();
    b.fSlopePower2 = GetSlopePower2();
    b.nModeGroup = m_nModeGroup;
    b.mode = m_ModeInfo;
    b.fOutFactor = GetOutFactor();
}

void CLaserImagePath::SetParaBlock(const tagLASERIMAGEPARA& b) {
    m_nPriority = b.nPriority;
    m_nLayerID = b.nLayer;
    m_fLineSpace = b.fLineSpace;
    m_nMaxPower = b.nMaxPower;
    m_fLeadTime = b.fLeadTime;
    m_fSpeed = b.fSpeed;
    m_fAccLength = b.fAccLength;
    m_fLagTime = b.fLagTime;
    m_nImageMode = b.nImageMode;
    m_nImageOptA = b.nImageOptA;
    m_nImageOptB = b.nImageOptB;
    m_nStretchOption = b.nStretchOption;
    m_nImageOptC = b.nImageOptC;
    m_nImageOptD = b.nImageOptD;
    m_nImageOptE = b.nImageOptE;
    m_fBacklash = b.fBacklash;
    m_bBorder = b.bBorder;
    m_nBorderValue = b.nBorderValue;
    m_nBorderOption = b.nBorderOption;
    m_bSlope = b.bSlope;
    m_fSlopeWidth = b.fSlopeWidth;
    m_PowerCurve = b.curve;
    SlopePower1() = b.fSlopePower1;
    SetSlopePower2(b.fSlopePower2);
    m_nModeGroup = b.nModeGroup;
    m_ModeInfo = b.mode;
    SetOutFactor(b.fOutFactor);
}

int CLaserImagePath::SaveDesignToFile(CFile& file, int) {
    tagLASERIMAGEPARA block;
    GetParaBlock(block);
    file.Write(&block, sizeof block);
    return 1;
}

int CLaserImagePath::ReadDesignToFile(CFile& file, int) {
    tagLASERIMAGEPARA block;
    ReadLaserParaBlock(file, block);
    SetParaBlock(block);
    return 1;
}

// ---- Archive ----

void CLaserImagePath::WriteEle(CArchive& ar) {
    CBasePath::WriteEle(ar);
    ar << m_fLineSpace << (int32_t)m_nMaxPower << m_fLeadTime << m_fSpeed << m_fAccLength << m_fLagTime
       << (int32_t)m_nImageMode << (int32_t)m_nImageOptA << (int32_t)m_nImageOptB << (int32_t)m_nStretchOption
       << (int32_t)m_nImageOptC << (int32_t)m_nImageOptD;
    ar.Write(&m_PowerCurve, sizeof(m_PowerCurve));
    ar << (int32_t)m_nImageOptE << m_fBacklash;
    ar << m_ImageRect.left << m_ImageRect.top << m_ImageRect.right << m_ImageRect.bottom;
    const int32_t size = m_hDIB ? (int32_t)GlobalSize(m_hDIB) : 0;
    ar << size;
    if (size > 0) {
        const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(m_hDIB));
        for (int32_t done = 0; done < size; done += LASER_IMAGE_ARCHIVE_PIECE)
            ar.Write(bytes + done, (UINT)std::min<int32_t>(LASER_IMAGE_ARCHIVE_PIECE, size - done));
        GlobalUnlock(m_hDIB);
    }
    ar << (int32_t)m_nModeGroup << GetOutFactor();
}

void CLaserImagePath::ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion) {
    CBasePath::ReadEle(manager, ar, srcEleId, docVersion);
    ar >> m_fLineSpace >> m_nMaxPower >> m_fLeadTime >> m_fSpeed >> m_fAccLength >> m_fLagTime >> m_nImageMode >>
        m_nImageOptA >> m_nImageOptB >> m_nStretchOption >> m_nImageOptC >> m_nImageOptD;
    if (docVersion >= LASER_IMAGE_DOC_CURVE) {
        if (ar.Read(&m_PowerCurve, sizeof(m_PowerCurve)) != sizeof(m_PowerCurve))
            AfxThrowArchiveException(CArchiveException::endOfFile);
    } else {
        BYTE old[kOldCurveBytes];
        if (ar.Read(old, sizeof(old)) != sizeof(old))
            AfxThrowArchiveException(CArchiveException::endOfFile);
        SetDefaultPowerCurve(m_PowerCurve);
    }
    if (docVersion >= LASER_IMAGE_DOC_BACKLASH)
        ar >> m_nImageOptE >> m_fBacklash;
    CDRect rect;
    ar >> rect.left >> rect.top >> rect.right >> rect.bottom;
    int32_t size = 0;
    ar >> size;
    // The stored size asks for an allocation: it must fit in what the archive still holds, and the bytes
    // must be a sound picture, before the path keeps them. A sound picture past this machine's limits
    // (made where there was more memory) is kept as its stored bytes: the drawing opens, the path says
    // why it cannot be engraved here (MissingOutput), and saving writes the bytes back unchanged.
    if (size < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    HDIB dib = nullptr;
    if (size > 0) {
        ar.CheckBytesLeft((ULONGLONG)size);
        dib = GlobalAlloc(GHND, (SIZE_T)size);
        if (!dib)
            AfxThrowMemoryException();
        BYTE* bytes = static_cast<BYTE*>(GlobalLock(dib));
        bool ok = bytes != nullptr;
        for (int32_t done = 0; ok && done < size; done += LASER_IMAGE_ARCHIVE_PIECE) {
            const UINT piece = (UINT)std::min<int32_t>(LASER_IMAGE_ARCHIVE_PIECE, size - done);
            ok = ar.Read(bytes + done, piece) == piece;
        }
        ok = ok && ClassifyStoredDib(bytes, (size_t)size) != StoredDib::Damaged;
        if (bytes)
            GlobalUnlock(dib);
        if (!ok) {
            GlobalFree(dib);
            AfxThrowArchiveException(CArchiveException::badIndex);
        }
    }
    // The picture read replaces the one held only now that it is whole.
    Hold(dib, rect);
    m_bStoredPicture = dib != nullptr;
    m_Made = Settings();
    FreeAside();
    ReadModeGroupAndFactor(manager, ar, docVersion);
}
