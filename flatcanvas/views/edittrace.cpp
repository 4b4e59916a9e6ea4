// The edit view's raster commands: outlines and centre lines traced from a picture, and quick intersect,
// which draws an outline into a bitmap and takes the centre lines of the drawing as the new outline.
//
// Pictures come from the first selected picture element or from a .bmp or .tif file; every file is read
// through the picture library's checked readers, so a damaged file gives no picture and a message. A
// picture that stores no resolution is placed at the library's default one; one whose pixels at its
// resolution would reach past the import's bound (importbound.h) is refused with a message.
//
// Tracing works plane by plane: the pixels of one colour are marked in a cell buffer with a one-cell
// border, traced in picture pixels (y counting rows from the top), and the rings placed in the picture's
// rectangle: scaled by (sx, -sy) about the origin, then moved up by the rectangle's height and to its
// corner, so that the picture's top row lies at the rectangle's y max.
#include "bmptrace.h"
#include "decimalword.h"
#include "dlgeditcmd.h"
#include "edit2dview.h"
#include "importbound.h"
#include "progressdlg.h"
#include "rasterkit.h"
#include "tracesheet.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The graph kind of traced elements.
constexpr int kTraceGraphKind = 14;
// Quick intersect draws at 600 dots per inch with a 3-pixel pen.
constexpr int kQuickDotsPerInch = 600;
constexpr double kMmPerInch = 25.4;
constexpr double kQuickPixelsPerMm = 23.62204724409449;
constexpr double kQuickMmPerPixel = 0.042333333333333334;
constexpr int kQuickPenWidth = 3;
// Its thinning: chains shorter than 1.8 pixels dropped, lines within 1.2 pixels, no curve fitting.
constexpr float kQuickShortest = 1.8f;
constexpr float kQuickTolerance = 1.2f;
// Rows read from the bitmap at a time.
constexpr int kQuickBandRows = 256;
// The picture file dialog.
constexpr char kPictureFilter[] = "Bmp Files(*.bmp) |*.bmp|Tiff Files(*.tif)|*.tif|All Files(*.*)|*.*||";

// A zero-filled moveable block; null when no memory is left or the size overflows.
HGLOBAL ZeroCells(long long width, long long height, size_t cellBytes) {
    if (width <= 0 || height <= 0 || (unsigned long long)width * (unsigned long long)height >
                                         (unsigned long long)SIZE_MAX / cellBytes)
        return nullptr;
    return ::GlobalAlloc(GHND, (SIZE_T)((size_t)width * (size_t)height * cellBytes));
}

// The modeless progress dialog over the view, shown while a raster command runs.
std::unique_ptr<CDlgProgress> ShowProgress(CWnd* view) {
    auto progress = std::make_unique<CDlgProgress>(view);
    progress->CenterWindow();
    progress->ShowWindow(SW_SHOW);
    return progress;
}

void CloseProgress(std::unique_ptr<CDlgProgress>& progress) {
    progress->DestroyWindow();
    progress.reset();
}

// Reads a picture file: .tif names through the TIFF reader, .bmp names through the bitmap reader; null
// for any other name and for a file that cannot be opened or read (then with a message).
HDIB LoadPictureFile(const CString& path) {
    CString lower = path;
    lower.MakeLower();
    const bool tiff = lower.Find(".tif") >= 0;
    if (!tiff && lower.Find(".bmp") < 0)
        return nullptr;
    CFile file;
    HDIB dib = nullptr;
    const bool opened = file.Open(path, CFile::modeRead | CFile::shareDenyWrite) != FALSE;
    if (opened) {
        dib = tiff ? setTIFFDIBData(file) : setBMPDIBData(file);
        file.Close();
    }
    if (!dib) {
        CString message;
        const CString tooLarge = opened ? PictureFileTooLarge() : CString();
        if (tooLarge.IsEmpty())
            message.Format("The picture \"%s\" cannot be read.", (LPCTSTR)path);
        else
            message.Format("The picture \"%s\" cannot be read: %s.", (LPCTSTR)path, (LPCTSTR)tooLarge);
        AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    }
    return dib;
}

} // namespace

void CEdit2DView::OnFileVectoarize() {
    RunTraceCommand(false);
}

void CEdit2DView::OnFileThinning() {
    RunTraceCommand(true);
}

void CEdit2DView::RunTraceCommand(bool thinning) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    HDIB dib = nullptr;
    CDRect rect;
    bool fromFile = false;
    int pictureElement = -1;
    CString pictureFile;
    if (set.GetSelEleNumbers() > 0) {
        const int id = set.GetSelEleID(0);
        if (set.GetEleSetIndex(id) == MorGetImageSetIndex(&set)) {
            if (CImageItem* item = set.GetImageSet()->GetItem(set.GetEleTypeID(id)))
                dib = item->dib;
            rect = set.GetEleRect(id);
            pictureElement = id;
        }
    }
    if (!dib) {
        CFileDialog dialog(TRUE, "bmp", "*.bmp;*.tif", OFN_HIDEREADONLY, kPictureFilter, this);
        if (dialog.DoModal() != IDOK)
            return;
        pictureFile = dialog.GetPathName();
        dib = LoadPictureFile(pictureFile);
        CRect pixels;
        int xPelsPerMeter = 0, yPelsPerMeter = 0;
        if (!dib)
            return;
        if (!GetPicRect(dib, pixels, xPelsPerMeter, yPelsPerMeter)) {
            ::GlobalFree(dib);
            return;
        }
        rect = CDRect(pixels.left, pixels.top, pixels.right * 1000.0 / xPelsPerMeter,
                      pixels.bottom * 1000.0 / yPelsPerMeter);
        if (!IsImportPointValid(CDPoint(rect.right, rect.bottom))) {
            CString text;
            text.Format("The picture \"%s\" (%d x %d pixels) was not traced: at its resolution of %d x %d pixels "
                        "a metre it would reach beyond %.0f mm.",
                        (const char*)pictureFile, pixels.Width(), pixels.Height(), xPelsPerMeter, yPelsPerMeter,
                        IMPORT_COORD_LIMIT);
            AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
            ::GlobalFree(dib);
            return;
        }
        fromFile = true;
    }

    CPageImageInfo info;
    if (LPVOID bits = ::GlobalLock(dib)) {
        info.m_nColors = DIBNumColors(bits);
        info.m_nWidth = (int)DIBWidth(bits);
        info.m_nHeight = (int)DIBHeight(bits);
        info.m_nResolution = DIBResolution(bits);
        ::GlobalUnlock(dib);
    }
    info.m_fSizeX = (float)info.m_nWidth;
    info.m_fSizeY = (float)info.m_nHeight;
    info.m_nUnit = 0;
    CPageCurvePara curve;
    CPageTraceThinning thin;
    CPageCurvePara& parameters = thinning ? thin : curve;
    CTraceSheet sheet(IDS_TRACE_CAPTION, this, 0);
    sheet.SetWizardMode();
    sheet.m_hDIB = dib;
    sheet.AddPage(&info);
    sheet.AddPage(&parameters);
    const INT_PTR answer = sheet.DoModal();
    if (answer != IDOK && answer != ID_WIZFINISH) {
        if (fromFile)
            ::GlobalFree(dib);
        return;
    }

    parameters.SaveDlgPara();
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    CString name;
    if (fromFile)
        name.Format("\"%s\"", (const char*)pictureFile);
    else
        name.Format("of element %d", pictureElement);
    if (thinning)
        ThinningDIB(dib, thin.m_bCheck, thin.m_fValue1, thin.m_fValue2, thin.m_nCount, rect, name);
    else
        TraceDIB(dib, curve.m_bCheck, curve.m_fValue1, curve.m_fValue2, rect, name);
    if (fromFile) {
        // The image set keeps a copy; the loaded picture is the command's to free.
        const int page = GetCurrPage();
        const int index = set.GetImageSet()->AddAnImage(dib, rect, page);
        if (index >= 0) {
            const int id = set.AddAnEle(MorGetImageSetIndex(&set), index, page, 0);
            doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
        }
        ::GlobalFree(dib);
    }
    EndUndo();
    doc->UpdateAllViews(nullptr);
}

int CEdit2DView::TraceDIB(HDIB dib, int flag, float first, float second, CDRect rect, const CString& name) {
    return TracePlanes(
        dib, rect, 1, name, [&](CWnd* progress, CRingArray& rings, HGLOBAL cells, int w, int h) {
            return NewBmpTrace(progress, rings, cells, w, h, second, first, flag, TRACE_UNIT_PIXEL);
        });
}

int CEdit2DView::ThinningDIB(HDIB dib, int flag, float first, float second, int count, CDRect rect,
                             const CString& name) {
    return TracePlanes(
        dib, rect, 2, name, [&](CWnd* progress, CRingArray& rings, HGLOBAL cells, int w, int h) {
            return BmpThinning(progress, rings, cells, w, h, second, first, flag, count, TRACE_UNIT_PIXEL);
        });
}

int CEdit2DView::TracePlanes(HDIB dib, CDRect rect, size_t cellBytes, const CString& name,
                             const std::function<int(CWnd*, CRingArray&, HGLOBAL, int, int)>& trace) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    const CSize size = DIBSizes(dib);
    const int w = (int)size.cx, h = (int)size.cy;
    // Why nothing was traced, told once with the picture's name and size.
    auto tell = [&](const CString& why) {
        CString text;
        text.Format("The picture%s%s (%d x %d pixels) was not traced: %s.", name.IsEmpty() ? "" : " ",
                    (const char*)name, w, h, (const char*)why);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    };
    CDWordArray colours, counts;
    CWordArray planes;
    const int planeCount = GetTrueColorIndex(colours, counts, planes, dib);
    if (planeCount <= 0)
        return tell("its pixels cannot be read, or there is not enough memory to read them");
    HGLOBAL cells = ZeroCells((long long)w + 2, (long long)h + 2, cellBytes);
    if (!cells)
        return tell("there is not enough memory to trace it");
    BeginWaitCursor();
    auto progress = ShowProgress(this);

    CEleSet& set = doc->m_EleSet;
    const int page = GetCurrPage();
    const double left = std::min(rect.left, rect.right), top = std::min(rect.top, rect.bottom);
    const double sx = rect.Width() / w, sy = rect.Height() / h;
    CRingArray rings;
    const char* failed = nullptr;
    int added = 0;
    for (int i = 0; i < planeCount && !failed; ++i) {
        if ((colours[i] & 0xFFFFFF) == 0xFFFFFF)
            continue;
        if (!GetBmpData(cells, dib, w, h, planes[i], 1)) {
            failed = "its pixels cannot be read, or there is not enough memory to read them";
            break;
        }
        rings.RemoveAll();
        if (trace(progress.get(), rings, cells, w + 2, h + 2) < 0) {
            failed = "it is larger than tracing can take, or there is not enough memory to trace it";
            break;
        }
        if (rings.GetRingNumbers() == 0)
            continue;
        rings.Stretch(CDPoint(0, 0), sx, -sy);
        rings.MoveGraph(0, rect.Height(), 0);
        rings.MoveGraph(left, top, 0);
        tagELEATTRIBUTE attr;
        attr.color = i;
        CDRect outer = rings.GetOutRect();
        const int index = set.GetGraphSet()->AddRingArray(page, rings, outer, &attr, 1, kTraceGraphKind);
        const int id = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
        doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, id, page);
        ++added;
    }

    CloseProgress(progress);
    EndWaitCursor();
    ::GlobalFree(cells);
    if (failed) {
        CString why = failed;
        if (added)
            why += "; the planes before it were traced";
        return tell(why);
    }
    if (added == 0)
        return tell("tracing found no outline in it");
    return 1;
}

void CEdit2DView::QuickIntersectPixels(const CDRect& outline, long long& width, long long& height) {
    // Sizes far beyond the limit are held at a value that still compares as too large.
    auto pixels = [](double mm) {
        return WholeWithin<long long>(std::min(mm * kQuickPixelsPerMm, 1e12), WHOLE_FLOOR, 0LL);
    };
    width = pixels(outline.Width());
    height = pixels(outline.Height());
}

void CEdit2DView::OnQuickIntersect() {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return;
    CEleSet& set = doc->m_EleSet;
    if (set.GetSelEleNumbers() <= 0)
        return;
    CDlgQuickIntersect dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    const float first = dialog.m_fFirst, second = dialog.m_fSecond;

    const int id = set.GetSelEleID(0);
    CRingArray outline;
    set.GetRealGraphRing(outline, id);
    const CDRect r = outline.GetOutRect();
    long long w = 0, h = 0;
    QuickIntersectPixels(r, w, h);
    if (outline.GetRingNumbers() == 0 || w < 1 || h < 1) {
        AfxMessageBox("The outline has no extent to draw in one direction; quick intersect needs an area.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (w > QUICKINTERSECT_MAX_CELLS / h) {
        AfxMessageBox("The outline is too large for quick intersect at 600 dots per inch.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int W = (int)w, H = (int)h;
    HGLOBAL cells = ZeroCells(w + 2, h + 2, 1);
    if (!cells) {
        AfxMessageBox("There is not enough memory for quick intersect.", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    BeginWaitCursor();
    auto progress = ShowProgress(this);

    // The outline in black on white.
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bool drawn = bitmap.CreateBitmap(W, H, 1, 1, nullptr) != FALSE;
    if (drawn) {
        CBitmap* oldBitmap = mem.SelectObject(&bitmap);
        mem.PatBlt(0, 0, W, H, WHITENESS);
        CPen pen(PS_SOLID, kQuickPenWidth, RGB(0, 0, 0));
        CPen* oldPen = mem.SelectObject(&pen);
        const int oldRop = mem.SetROP2(R2_COPYPEN);
        outline.Draw(&mem, CPoint(0, 0), CDPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                     kQuickPixelsPerMm, kQuickPixelsPerMm);
        mem.SetROP2(oldRop);
        mem.SelectObject(oldPen);

        // The rows read a band at a time as one bit a pixel, top row first.
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } info{};
        info.header.biSize = sizeof info.header;
        info.header.biWidth = W;
        info.header.biHeight = -H;
        info.header.biPlanes = 1;
        info.header.biBitCount = 1;
        info.header.biCompression = BI_RGB;
        const DWORD rowBytes = DibRowBytes(W, 1);
        std::vector<BYTE> band((size_t)rowBytes * kQuickBandRows);
        BYTE* out = static_cast<BYTE*>(::GlobalLock(cells));
        int percent = 0;
        for (int y0 = 0; y0 < H && drawn; y0 += kQuickBandRows) {
            const int rows = std::min(kQuickBandRows, H - y0);
            if (::GetDIBits(mem.GetSafeHdc(), bitmap, (UINT)y0, (UINT)rows, band.data(),
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) != rows) {
                drawn = false;
                break;
            }
            // The entry whose colour is black marks a cell.
            const RGBQUAD& c0 = info.colours[0];
            const int blackBit = c0.rgbRed == 0 && c0.rgbGreen == 0 && c0.rgbBlue == 0 ? 0 : 1;
            for (int k = 0; k < rows; ++k) {
                const BYTE* src = band.data() + (size_t)k * rowBytes;
                BYTE* dst = out + (size_t)(y0 + k + 1) * (size_t)(W + 2) + 1;
                for (int x = 0; x < W; ++x)
                    dst[x] = ((src[x >> 3] >> (7 - (x & 7))) & 1) == blackBit ? 1 : 0;
                const int now = (y0 + k) * 100 / H;
                if (now != percent) {
                    percent = now;
                    progress->SendMessage(WM_GETPROGRESS, 0, (LPARAM)percent);
                }
            }
        }
        ::GlobalUnlock(cells);
        mem.SelectObject(oldBitmap);
    }
    bitmap.DeleteObject();

    CRingArray rings;
    if (drawn) {
        // The spur length typed, in whole pixels on its decimal (1.27 mm is 30 pixels, not 29).
        const double pixels = DecimalRatio(second, kQuickDotsPerInch, kMmPerInch, DECIMAL_TRUNCATE);
        const int spur = WholeWithin<int>(pixels, WHOLE_TRUNCATE, -1000000000, 1000000000, 0);
        BmpThinning(progress.get(), rings, cells, W + 2, H + 2, kQuickShortest, kQuickTolerance, 0, spur,
                    TRACE_UNIT_PIXEL);
        rings.Stretch(CDPoint(0, 0), kQuickMmPerPixel, kQuickMmPerPixel);
        rings.MoveGraph(std::min(r.left, r.right), std::min(r.top, r.bottom), 0);
        CloseAndSmoothRingArray(rings, DecimalValue(first), DecimalValue(second));
    }
    CloseProgress(progress);
    EndWaitCursor();
    ::GlobalFree(cells);

    // Nothing drawn or nothing left of the drawing: the element stays as it was.
    if (rings.GetRingNumbers() == 0) {
        AfxMessageBox("Quick intersect found no line in the outline; the element is left as it was.",
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int page = GetCurrPage();
    doc->SetModifiedFlag(TRUE);
    StartUndo();
    doc->m_UndoRedo.AddUndo(UNDO_REMOVED, 0, id, page);
    set.RemoveEle(id);
    tagELEATTRIBUTE attr = NewAttribute();
    CDRect outer = rings.GetOutRect();
    const int index = set.GetGraphSet()->AddRingArray(page, rings, outer, &attr, 1, kTraceGraphKind);
    const int newId = set.AddAnEle(MorGetGraphSetIndex(&set), index, page, 0);
    doc->m_UndoRedo.AddUndo(UNDO_ADDED, 0, newId, page);
    // The lines drawn anew get the element's paths, each ring those of the ring it lies nearest to.
    if (newId >= 0)
        set.CarryPaths(id, newId, CEleSet::RingMatch::ByShape);
    EndUndo();
    doc->UpdateAllViews(nullptr);
}
