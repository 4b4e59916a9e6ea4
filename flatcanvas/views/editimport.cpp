// Import and export of drawings by the edit view.
//
// Import: the open dialog (with the preview hook) starts in the folder of the last import and on its
// filter, both kept in block 22 of the system parameter file. Text becomes a text block at (0, 0); EPS
// and DXF drawings come in through the element set (their y axis turned to the page's, about the page
// height; one taller than the page moved down until its top lies on the page's top edge, one reaching left
// of the origin moved right until its left side lies on x = 0) and the page grows to hold them, up to the
// largest page an import may make (importlimits.h); a file the element set refuses is named with the
// reason, and one it reads in part with what it left out; plot and stitch drawings are mirrored into the
// design's y direction and placed with their left side on x = 0 and their bottom on the page's lower edge,
// the page first grown to hold one taller or wider than it, up to the same limit; a drawing without a
// stored page grows from the page the views show (CEdit2DDoc::PageRect). Every reader asks the import's one
// coordinate bound (importbound.h): a file with a place past it, or a plot or stitch drawing wider or
// taller than it, is refused whole with the reason and the drawing and its page stay as they were;
// pictures go to the host, which places them; older design files are read into the document. An import
// that reads nothing says so, leaves the modified mark alone and does not tell the host.
//
// The page is one number for the drawing and its exports: every import lays its drawing against the page
// as the outputs lay the drawing already there on it (CEdit2DDoc::OutputPageRect, taken before anything is
// added) and grows the page from it; a grown page keeps its sides in floats, each the least float that
// holds the side (a hair more than the drawing needs where no float holds that), and a drawing that
// reaches the grown page's lower edge is laid against the height the page then holds, the height every
// export turns it over on; so a file read and written again gives its own units back, in a new drawing as
// in one an earlier import saved.
//
// Export: the page's outlines, y up for the page's height, between the head and trail lines of the format,
// every line ended by CR LF; the element set writes the EPS file whole (a conforming EPS of the drawing's
// bounding box that draws on its own). The height is the page's as an output lays the drawing on it
// (CEdit2DDoc::OutputPageRect): a drawing that an earlier import left reaching a float's rounding below the
// stored page is turned over on its own lower edge, as the same file imported today is on its page.
#include "editimport.h"

#include "decimalword.h"
#include "edit2ddoc.h"
#include "edit2dview.h"
#include "decimalplace.h"
#include "flatcanvasmodule.h"
#include "graphset.h"
#include "importlimits.h"
#include "plotimport.h"
#include "ringexport.h"
#include "rasterkit.h"
#include "syspara.h"
#include "textset.h"
#include "winport/openfile.h"
#include "winport/savefile.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The import filter: one entry per kind, "All Files" last.
const char kImportFilter[] = "Text Files(*.txt)\0*.txt\0"
                             "EPS Files(*.eps;*.ai;*.ps)\0*.ai;*.eps;*.ps\0"
                             "HPGL Files(*.plt)\0*.plt\0"
                             "Embroider Files(*.dst)\0*.dst\0"
                             "AutoCAD Files(*.dxf)\0*.dxf\0"
                             "Tavren Files(*.tv6;*.tv5)\0*.tv6;*.tv5\0"
                             "image files(*.bmp;*.jpg;*.tif)\0*.bmp;*.tif;*.jpg\0"
                             "All Files(*.*)\0*.*\0";
const char kPictureFilter[] = "image files(*.bmp;*.tif;*.jpg)\0*.bmp;*.tif;*.jpg\0"
                              "All Files(*.*)\0*.*\0";
const char kExportFilter[] = "Text Files(*.txt) | *.txt |EPS Files(*.eps,*.ai)|*.eps;*.ai|PLT Files(*.plt)|*.plt|"
                             "CAD Files/R12(*.dxf)|*.dxf |All Files(*.*)|*.*||";

// The kinds of the import filter's entries, in order; "All Files" has none.
constexpr int kFilterKinds[] = {IMPORT_TEXT, IMPORT_EPS,     IMPORT_HPGL,     IMPORT_DST,
                                IMPORT_DXF,  IMPORT_TV6,     IMPORT_PICTURE,  IMPORT_NONE};

// The attribute words of imported plot drawings after the colour index.
constexpr INT32 kPlotAttrData[3] = {0, 1, 14};
constexpr int kGraphKind = 14;

const char* const kPltHead[] = {"IN;", "PA;", "SP1;", "PU0,0;"};
const char* const kPltTrail[] = {"PU0,0;", "SP0;"};
const char* const kDxfHead[] = {"0", "SECTION", "2", "ENTITIES"};
const char* const kDxfTrail[] = {"0", "ENDSEC", "0", "EOF"};

std::string UpperExtension(const CString& path, bool withDot) {
    const std::string p = (const char*)path;
    const size_t slash = p.find_last_of("\\/");
    const size_t dot = p.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string ext = p.substr(withDot ? dot : dot + 1);
    for (char& c : ext)
        c = (char)std::toupper((unsigned char)c);
    return ext;
}

void WriteLines(CFile& file, const char* const* lines, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; i++)
        out.append(lines[i]).append("\r\n");
    file.Write(out.data(), (UINT)out.size());
}
template <size_t N> void WriteLines(CFile& file, const char* const (&lines)[N]) { WriteLines(file, lines, N); }

void Tell(const char* format, const CString& path) {
    CString text;
    text.Format(format, (const char*)path);
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// The folder part of a stored path: the dialog opens there.
std::string FolderOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

// The open dialog of the import and picture calls; the chosen path, or empty.
CString OpenWithPreview(HWND owner, const char* filter, const char* initialDir, DWORD& filterIndex) {
    char file[MAX_PATH] = "";
    OPENFILENAME ofn{};
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400;
    ofn.hwndOwner = owner;
    ofn.hInstance = (HINSTANCE)flatcanvas::GetResourceLibrary();
    ofn.lpTemplateName = FILEPREVIEW_TEMPLATE;
    ofn.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_ENABLETEMPLATE | OFN_ENABLEHOOK;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.lpstrInitialDir = initialDir && *initialDir ? initialDir : nullptr;
    ofn.nFilterIndex = filterIndex;
    ofn.lpstrFilter = filter;
    ofn.lpfnHook = ImagePreviewHookProc;
    if (!GetOpenFileName(&ofn)) {
        CommDlgExtendedError(); // Cancel and failure end alike
        return CString();
    }
    filterIndex = ofn.nFilterIndex;
    return CString(file);
}

} // namespace

int GetImportKind(const CString& path, int filterIndex) {
    static const struct {
        const char* ext;
        int kind;
    } kKinds[] = {{"TXT", IMPORT_TEXT}, {"EPS", IMPORT_EPS},     {"AI", IMPORT_EPS},   {"PS", IMPORT_EPS},
                  {"PLT", IMPORT_HPGL}, {"DXF", IMPORT_DXF},     {"TIF", IMPORT_TIFF}, {"BMP", IMPORT_PICTURE},
                  {"JPG", IMPORT_PICTURE}, {"TV5", IMPORT_TV5}, {"TV6", IMPORT_TV6}, {"DST", IMPORT_DST}};
    const std::string ext = UpperExtension(path, false);
    for (const auto& k : kKinds)
        if (ext == k.ext)
            return k.kind;
    if (filterIndex >= 1 && filterIndex <= (int)std::size(kFilterKinds))
        return kFilterKinds[filterIndex - 1];
    return IMPORT_NONE;
}

int GetExportKind(const CString& path) {
    const std::string ext = UpperExtension(path, true);
    if (ext == ".TXT")
        return EXPORT_TEXT;
    if (ext == ".PLT")
        return EXPORT_HPGL;
    if (ext == ".DXF")
        return EXPORT_DXF;
    return EXPORT_EPS;
}

void CEdit2DView::OnFileImport() {
    CString sysPath;
    GetSystemParaFileName(sysPath);
    tagIMPORTFILEPARA para{};
    ReadSystemPara(sysPath, SYSPARA_IMPORT_BLOCK, &para);
    para.szPath[sizeof para.szPath - 1] = 0; // the file may have been written by anyone
    DWORD filterIndex = para.nFilterIndex >= 1 && para.nFilterIndex <= (int)std::size(kFilterKinds)
                            ? (DWORD)para.nFilterIndex
                            : 1;
    const std::string folder = FolderOf(para.szPath);
    const CString path = OpenWithPreview(m_hWnd, kImportFilter, folder.c_str(), filterIndex);
    if (path.IsEmpty())
        return;

    std::snprintf(para.szPath, sizeof para.szPath, "%s", (const char*)path);
    para.nFilterIndex = (int32_t)filterIndex;
    std::snprintf(para.szExt, sizeof para.szExt, "%s", UpperExtension(path, false).c_str());
    // Only where the next import's dialog starts hangs on this: an import goes on without it, and the user
    // is told that it was not kept.
    if (!WriteSystemPara(sysPath, SYSPARA_IMPORT_BLOCK, &para))
        Tell("The folder of %s could not be kept for the next import.", path);

    const int kind = GetImportKind(path, (int)filterIndex);
    if (kind == IMPORT_NONE) {
        Tell("The type of %s is not known. Choose its file type in the list of types and import it again.", path);
        return;
    }
    ImportDrawingFile(path, kind);
}

namespace {

// Why a file that a reader of its kind opens by its own name is refused before it is read: a name that is
// no file, or a file of more than limit bytes. Empty when it may be read (or cannot be opened at all, which
// its reader finds).
CString ImportRefusal(const CString& path, ULONGLONG limit) {
    const winport::WholeFile check = winport::CheckFileToRead(path, limit);
    return check == winport::WholeFile::NotOpened ? CString() : winport::WholeFileRefusal(check, limit, "an import");
}

} // namespace

int CEdit2DView::ImportDrawingFile(const CString& path, int kind) {
    // Memory that runs out anywhere in an import refuses the file with a message; the program, and the
    // user's unsaved work, go on.
    try {
        return [&]() -> int {
            CEdit2DDoc* doc = GetEditDoc();
            if (!doc)
                return 0;
            CWnd* main = AfxGetMainWnd();
            const int colour = main && main->m_hWnd ? (int)main->SendMessage(WM_IMPORTCOLOR, 0, 0)
                                                    : doc->GetDesignPalette()->nCurrIndex;
            const int pageIndex = GetCurrPage();
            // The page as the outputs lay the drawing on it, before anything is added: the new drawing is
            // laid against that height and the page grows from it, so the outputs turn old and new over on
            // one number (the stored page for a drawing of today; the drawing's own edge for one an earlier
            // import left a float's rounding past its stored page).
            const CDRect page = doc->OutputPageRect(pageIndex);
            CEleSet& set = doc->m_EleSet;
            // The readers of plot and stitch files, pictures and older designs open the file by its name: what
            // they would refuse without a reason is refused here with one.
            const bool picture = kind == IMPORT_TIFF || kind == IMPORT_PICTURE;
            if (kind == IMPORT_HPGL || kind == IMPORT_DST || kind == IMPORT_TV6 || picture) {
                const CString why =
                    ImportRefusal(path, picture ? ImageFileMaxBytes() : IMPORT_MAX_FILE_BYTES);
                if (!why.IsEmpty()) {
                    CString text;
                    text.Format("%s was not imported: %s.", (const char*)path, (const char*)why);
                    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                    return 0;
                }
            }
            BeginWaitCursor();
            bool read = false;
            switch (kind) {
            case IMPORT_TEXT: {
                // The whole file becomes one text block: it is held to TEXT_IMPORT_MAX_BYTES, and a file that is
                // no file, too large or beyond memory is refused with the reason, never read in part.
                std::string text;
                winport::WholeFile got = winport::ReadWholeFile(path, text, TEXT_IMPORT_MAX_BYTES);
                if (got == winport::WholeFile::Read) {
                    try {
                        read = set.GetTextSet()->AddNewTextBlock(this, GetDrawOutput(), pageIndex, CDPoint(0, 0),
                                                                 text.c_str()) >= 0;
                    } catch (const std::bad_alloc&) {
                        got = winport::WholeFile::NoMemory;
                    }
                }
                if (got != winport::WholeFile::Read && got != winport::WholeFile::NotOpened) {
                    EndWaitCursor();
                    CString message;
                    message.Format("%s was not imported: %s.", (const char*)path,
                                   (const char*)winport::WholeFileRefusal(got, TEXT_IMPORT_MAX_BYTES, "a text import"));
                    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
                    return 0;
                }
                break;
            }
            case IMPORT_EPS:
            case IMPORT_DXF: {
                CDRect added;
                CDWordArray before;
                set.GetAllEleID(before, pageIndex);
                const int id = kind == IMPORT_EPS ? set.ProcessEpsFile(path, pageIndex, added, page.Height())
                                                  : set.ProcessDXFFile(path, pageIndex, added, page.Height());
                if (id < 0) {
                    if (!set.GetImportMessage().IsEmpty()) {
                        EndWaitCursor();
                        CString text;
                        text.Format("%s was not imported: %s.", (const char*)path, (const char*)set.GetImportMessage());
                        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                        return 0;
                    }
                    break;
                }
                read = true;
                // A drawing taller than the page goes down to the page's top edge, and the page grows below;
                // one reaching left of the page's left edge goes right onto it, and the page grows to the
                // right. The grown page holds its height as a float, which may read a hair more than the
                // drawing needs: a drawing that reaches the new lower edge goes down by that hair too, so
                // that it lies on the page as it is held and every export, turning it over on that height,
                // gives its points back on their own digits.
                const double shift = ImportMoveOntoPage(added.left, added.right);
                double drop = ImportMoveOntoPage(added.top, added.bottom);
                const double needed = MovedOnDecimals(added.bottom, drop);
                const double held = doc->GrowPage(page, MovedOnDecimals(added.right, shift), needed).Height();
                if (held > page.Height() && held > needed)
                    drop = DecimalSum({held, -added.bottom});
                if (drop > 0 || shift > 0) {
                    CDWordArray ids;
                    set.GetAllEleID(ids, pageIndex);
                    for (INT_PTR i = before.GetSize(); i < ids.GetSize(); i++)
                        set.MoveEleOnDecimals((int)ids[i], CDPoint(shift, drop));
                }
                SetSplcScaleTypePara(1);
                doc->UpdateAllViews(nullptr);
                if (!set.GetImportMessage().IsEmpty()) { // what the file holds that the import does not read
                    EndWaitCursor();
                    CString text;
                    text.Format("%s was imported, but %s.", (const char*)path, (const char*)set.GetImportMessage());
                    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
                    BeginWaitCursor();
                }
                break;
            }
            case IMPORT_HPGL:
            case IMPORT_DST: {
                CRingArray rings;
                CString file = path;
                const int got = kind == IMPORT_HPGL ? GetPlt(rings, file) : GetDst(rings, file);
                // A place past the import's bound refuses the file, as does a drawing wider or taller than
                // the bound, which laid from x = 0 or the page's lower edge would reach past it; the
                // page is not grown for it.
                const CDRect reach = got > 0 ? rings.GetExtentRect() : CDRect();
                const bool tooLarge = got > 0 && !(IsImportCoordValid(DecimalSum({reach.right, -reach.left})) &&
                                                   IsImportCoordValid(DecimalSum({reach.bottom, -reach.top})));
                if (got == PLOT_PLACE_REFUSED || tooLarge) {
                    EndWaitCursor();
                    CString text;
                    text.Format("%s was not imported: %s.", (const char*)path,
                                got == PLOT_PLACE_REFUSED ? IMPORT_COORD_REFUSAL : IMPORT_EXTENT_REFUSAL);
                    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                    return 0;
                }
                if (got < 1)
                    break;
                // Turned upright and laid on the page's left and lower edges by the drawing's own extent: a
                // point (x, y) of the plot goes to (x - left, height + lowest - y), lowest the plot's lowest
                // y. The page first grows to the plot's width and height (a drawing without a page grows from
                // the page the view shows), and height is what the page then holds: a float's, a hair more
                // than the plot's where no float holds that, and the height every export turns the plot over
                // on. Every place is worked out on the decimals of its terms, so that a plot exported again
                // gives its own units. A plot taller than the largest page an import makes reaches above the
                // page's top edge.
                const CDRect extent = rings.GetExtentRect();
                const double height = doc->GrowPage(page, DecimalSum({extent.right, -extent.left}),
                                                    DecimalSum({extent.bottom, -extent.top}))
                                          .Height();
                PlaceOnDecimals(rings, -extent.left, DecimalSum({height, extent.top}), true);
                CDRect box = rings.GetOutRect();
                tagELEATTRIBUTE attr;
                attr.color = colour;
                std::copy(std::begin(kPlotAttrData), std::end(kPlotAttrData), attr.data);
                const int index = MorGetGraphSet(&set)->AddRingArray(pageIndex, rings, box, &attr, 1, kGraphKind);
                read = set.AddAnEle(MorGetGraphSetIndex(&set), index, pageIndex, 0) >= 0;
                doc->UpdateAllViews(nullptr);
                break;
            }
            case IMPORT_TIFF:
            case IMPORT_PICTURE:
                if (HDIB dib = GetImageDIB(path, 0)) {
                    if (main && main->m_hWnd) {
                        main->SendMessage(WM_IMPORTPICTURE, (WPARAM)dib, 0);
                        read = true;
                    } else {
                        GlobalFree(dib);
                    }
                } else if (const CString why = PictureFileTooLarge(); !why.IsEmpty()) {
                    // A picture beyond the limits is named with its size and the limits.
                    EndWaitCursor();
                    CString text;
                    text.Format("%s was not imported: %s.", (const char*)path, (const char*)why);
                    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
                    return 0;
                }
                break;
            case IMPORT_TV6:
                read = doc->ReadOlderDesign(path);
                if (read)
                    doc->UpdateAllViews(nullptr);
                break;
            default: // the older form 5 and the kinds no name gives: nothing reads them
                break;
            }
            EndWaitCursor();
            if (!read) {
                Tell("Nothing could be imported from %s.", path);
                return 0;
            }
            doc->SetModifiedFlag();
            if (main && main->m_hWnd)
                main->SendMessage(WM_IMPORTDONE, 1, 0);
            return 1;
        }();
    } catch (const std::bad_alloc&) {
        EndWaitCursor();
        CString text;
        text.Format("%s was not imported: %s.", (const char*)path,
                    (const char*)winport::WholeFileRefusal(winport::WholeFile::NoMemory, 0));
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
}

void CEdit2DView::OnFileExport() {
    CFileDialog dlg(FALSE, "plt", "*.plt", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kExportFilter, this);
    if (dlg.DoModal() != IDOK)
        return;
    ExportDrawingFile(dlg.GetPathName());
}

int CEdit2DView::ExportDrawingFile(const CString& path) {
    CEdit2DDoc* doc = GetEditDoc();
    if (!doc)
        return 0;
    const int pageIndex = GetCurrPage();
    CDRect page = doc->OutputPageRect(pageIndex);
    CEleSet& set = doc->m_EleSet;
    BeginWaitCursor();
    const int kind = GetExportKind(path);
    bool written = false;
    bool whole = true; // every outline of the page went into the file
    CSaveFile file; // a file of that name is replaced only by a whole export
    if (file.Open(path)) {
        try {
            switch (kind) {
            case EXPORT_TEXT:
                // The count of text blocks written; none is a file of no text, not a failure.
                set.GetTextSet()->WriteToTxt(file);
                break;
            case EXPORT_EPS: whole = set.WriteEps(file, pageIndex, page) == 1; break;
            case EXPORT_HPGL:
                WriteLines(file, kPltHead);
                whole = set.WritePlt(file, pageIndex, page.Height()) == 1;
                WriteLines(file, kPltTrail);
                break;
            default:
                WriteLines(file, kDxfHead);
                whole = set.WriteDXF(file, pageIndex, page.Height()) == 1;
                WriteLines(file, kDxfTrail);
                break;
            }
            // An export that would leave a part of the drawing out is no export of it: the file the user had
            // under that name stays as it was.
            if (whole) {
                file.Close();
                written = true;
            } else {
                file.Abort();
            }
        } catch (CException* e) {
            e->Delete();
            file.Abort();
        }
    }
    EndWaitCursor();
    if (!whole) {
        CString text;
        if (kind == EXPORT_HPGL)
            text.Format("%s was not written: a point of the drawing is not a number or lies more than %.0f mm from "
                        "the plot's origin, past its 32-bit plotter units. The file was left as it was.",
                        (const char*)path, HPGL_MAX_UNITS / HPGL_UNITS_PER_MM);
        else
            text.Format("%s was not written: a point of the drawing is not a number or lies too far out for the "
                        "file's numbers. The file was left as it was.",
                        (const char*)path);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    } else if (!written) {
        Tell("%s could not be written.", path);
    }
    return written ? 1 : 0;
}

// ---- the open dialog with a preview

CString DlgOpenImageFileWithPreview(HWND owner) {
    DWORD filterIndex = 0;
    return OpenWithPreview(owner, kPictureFilter, nullptr, filterIndex);
}

UINT_PTR CALLBACK ImagePreviewHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (CWnd* open = CWnd::FromHandle(::GetParent(dialog)))
            open->CenterWindow();
        ::CheckDlgButton(dialog, IDC_FILEPREVIEW_CHECK, BST_CHECKED);
        return 0;
    case WM_NOTIFY: {
        const auto* note = reinterpret_cast<const OFNOTIFY*>(lParam);
        if (!note || note->hdr.code != CDN_SELCHANGE)
            return 0;
        char path[1024] = "";
        ::SendMessage(::GetParent(dialog), CDM_GETFILEPATH, sizeof path, (LPARAM)path);
        if (::IsDlgButtonChecked(dialog, IDC_FILEPREVIEW_CHECK) != BST_CHECKED)
            return 0;
        HWND frame = ::GetDlgItem(dialog, IDC_FILEPREVIEW_FRAME);
        if (!frame)
            return 0;
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = IDC_FILEPREVIEW_FRAME;
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = frame;
        item.hDC = ::GetDC(frame);
        ::GetClientRect(frame, &item.rcItem);
        item.itemData = (ULONG_PTR)path;
        ::SendMessage(dialog, WM_DRAWITEM, IDC_FILEPREVIEW_FRAME, (LPARAM)&item);
        ::ReleaseDC(frame, item.hDC);
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (wParam == IDC_FILEPREVIEW_FRAME && item && item->itemData) {
            CString path(reinterpret_cast<const char*>(item->itemData));
            DrawFilePreview(path, const_cast<DRAWITEMSTRUCT*>(item));
        }
        return 1;
    }
    default:
        return 0;
    }
}

void DrawFilePreview(CString& path, DRAWITEMSTRUCT* item) {
    if (!item || !item->hDC)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    const CRect r = item->rcItem;
    dc->Rectangle(&r);
    const std::string ext = UpperExtension(path, false);
    if (ext == "TXT") {
        CFile file;
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
            return;
        char text[FILEPREVIEW_TEXT_BYTES + 1] = "";
        UINT n = 0;
        try {
            n = file.Read(text, FILEPREVIEW_TEXT_BYTES);
        } catch (CException* e) {
            e->Delete();
        }
        text[n] = 0;
        CRect area = r;
        dc->DrawText(CString(text, (int)n), &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        return;
    }
    if (ext == "TIF" || ext == "BMP" || ext == "JPG") {
        DrawImage(path, dc, r.left, r.top, r.right, r.bottom);
        return;
    }
    // A plot or stitch file is read whole into outlines: none beyond what an import reads, and none that
    // memory cannot hold, is shown.
    if ((ext != "DST" && ext != "PLT") ||
        winport::CheckFileToRead(path, IMPORT_MAX_FILE_BYTES) != winport::WholeFile::Read)
        return;
    CRingArray rings;
    try {
        if (ext == "DST")
            GetDst(rings, path);
        else
            GetPlt(rings, path);
    } catch (const std::bad_alloc&) {
        return;
    }
    CDRect box = rings.GetOutRect();
    if (rings.GetRingNumbers() < 1 || !(box.Width() > GEOM_EPS && box.Height() > GEOM_EPS))
        return;
    rings.Stretch(CDPoint(0, 0), 1, -1);
    rings.MoveGraph(0, box.Height(), 0);
    box = rings.GetOutRect();
    const double w = box.Width(), h = box.Height();
    const double s = std::min(r.Width() / w, r.Height() / h);
    const CPoint at(WholeWithin<int>(r.left + (r.Width() - w * s) / 2, WHOLE_TRUNCATE, 0),
                    WholeWithin<int>(r.top + (r.Height() - h * s) / 2, WHOLE_TRUNCATE, 0));
    rings.Draw(dc, at, CDPoint(box.left, box.top), s, s);
}
