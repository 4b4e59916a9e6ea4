#include "edit2ddoc.h"
#include "decimalword.h"

#include "defaultpage.h"
#include "importlimits.h"

#include "operator.h"
#include "laserimagepath.h"
#include "pathmanager.h"
#include "pathresults.h"
#include "printdata.h"
#include "realequal.h"
#include "syspara.h"
#include "zoom2dview.h"
#include "winport/diblimits.h"
#include "wholenumber.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

IMPLEMENT_DYNCREATE(CEdit2DDoc, CDocument)

BEGIN_MESSAGE_MAP(CEdit2DDoc, CDocument)
END_MESSAGE_MAP()

namespace {

// Bytes of the raster file read at once: whole rows, about this many bytes.
constexpr size_t PRINT_IMAGE_READ_CHUNK = 1 << 20;

// The bitmap's head and its two palette entries, ahead of the rows.
struct PrintImageHeader {
    BITMAPINFOHEADER info;
    RGBQUAD palette[2];
};
static_assert(sizeof(PrintImageHeader) == 48);

// Whether a head's settled page record holds a page for the page block's sizes, and its sides (mm) in
// sides: the marker, the reserved word zero, and each side a finite size that rounds to its stored float,
// not below that float's decimal (where the stored size alone settles it). Anything else is not the page's
// (a damaged head, or another program's use of the area) and is ignored.
bool SettledPageHeld(const tagEDIT2DSETTLEDPAGE& record, const tagDEFSIZE& page, double sides[2]) {
    if (record.dwMarker != EDIT2D_SETTLED_PAGE_MARKER || record.reserved4 != 0)
        return false;
    if (!IsStoredPage(DecimalValue(page.fSize[0]), DecimalValue(page.fSize[1])))
        return false;
    for (int i = 0; i < 2; ++i) {
        const double side = record.dSide[i];
        const float stored = page.fSize[i];
        if (!std::isfinite(side) || !(std::fabs(side) <= BinaryWidened(FLT_MAX)) ||
            side < DecimalValue(stored))
            return false;
        const float rounded = (float)side;
        if (std::memcmp(&rounded, &stored, sizeof stored) != 0)
            return false;
        sides[i] = side;
    }
    return true;
}

} // namespace

CEdit2DDoc::CEdit2DDoc() {
    m_EleSet.SetUndoRedo(&m_UndoRedo);
}

CEdit2DDoc::~CEdit2DDoc() = default;

void CEdit2DDoc::DoInitCfg() {}

BOOL CEdit2DDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return FALSE;
    DoInitCfg();
    CString file;
    GetSystemParaFileName(file);
    ReadSystemPara(file, SYSPARA_DEFSIZE_BLOCK, &m_PageSet);
    ReadSystemPara(file, SYSPARA_DEFSIZE2_BLOCK, &m_UserOrigin);
    SettlePage();
    return TRUE;
}

void CEdit2DDoc::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // An operator that holds pending edits of this document writes them in before it is saved.
        if (CWnd* main = AfxGetMainWnd()) {
            COperator* oper = nullptr;
            main->SendMessage(WM_GETNORMALOPERATOR, 0, (LPARAM)&oper);
            if (oper && oper->GetView() && oper->GetView()->GetDocument() == this)
                oper->SaveTempFile();
        }
        WriteFileHead(ar);
        StoreBody(ar);
        SetModifiedFlag(FALSE);
        return;
    }
    const int headRead = ReadFileHead(ar);
    if (headRead) {
        // An unknown version is refused before anything is read: its body may not be this reader's either.
        if (m_nFileDocVersion != 0 &&
            (m_nFileDocVersion < EDIT2D_DOC_VERSION_OLD_MODES || m_nFileDocVersion > EDIT2D_DOC_VERSION)) {
            UpdateAllViews(nullptr, 0, nullptr);
            AfxThrowArchiveException(CArchiveException::badSchema, GetPathName());
        }
        LoadBody(ar, m_nFileDocVersion);
        // The page is settled as the drawing is opened, before anything else is laid on it: the page the
        // head keeps when it holds one for the stored sizes, else the one the stored sizes settle.
        SettlePage();
        double sides[2];
        if (SettledPageHeld(m_HeadSettledPage, m_PageSet, sides)) {
            m_SettledPage.right = m_SettledPage.left + sides[0];
            m_SettledPage.bottom = m_SettledPage.top + sides[1];
        }
    }
    // Engravings calculated again are drawn as they now are.
    const CString mismatched = headRead ? RenewMismatchedPictures() : CString();
    UpdateAllViews(nullptr, 0, nullptr);
    if (!headRead)
        AfxThrowArchiveException(CArchiveException::genericException, GetPathName());
    TellPicturesNotHeld(mismatched);
}

CString CEdit2DDoc::RenewMismatchedPictures() {
    CString list;
    CPathManager* paths = m_EleSet.GetPathManager();
    CImageSet* images = m_EleSet.GetImageSet();
    for (int i = 0; i < paths->GetAllPathNumber(); ++i) {
        auto* image = dynamic_cast<CLaserImagePath*>(paths->GetPath(i));
        const int id = image ? image->GetSrcEleID() : -1;
        if (!image || !m_EleSet.IsEleValid(id))
            continue;
        // An engraving of a picture element is made from that picture for its rectangle; one carried onto
        // a shape holds its picture alone.
        CImageItem* item = m_EleSet.GetEleSetIndex(id) == ELESET_IMAGE
                               ? images->GetItem(m_EleSet.GetEleTypeID(id))
                               : nullptr;
        const CDRect place = item ? item->rect : CDRect();
        CString why = image->PictureMismatch(item ? &place : nullptr);
        if (why.IsEmpty())
            continue;
        CString none;
        if (item && item->dib && image->Renew(id, item->dib, place, none))
            continue;
        if (!none.IsEmpty()) {
            none.TrimRight();
            if (none.Right(1) == ".")
                none = none.Left(none.GetLength() - 1);
            why += "; it was not calculated again here: " + none;
        } else if (!item) {
            why += "; it cannot be calculated again, as it has no picture of its own to be made from";
        }
        image->SetPictureMismatch(why);
        CString line;
        line.Format("%s, element %d: %s; its job is not written until it is calculated again\n",
                    (const char*)image->GetPathName(), id, (const char*)why);
        list += line;
    }
    return list;
}

CString CEdit2DDoc::PicturesNotHeld() {
    CString list;
    CPathManager* paths = m_EleSet.GetPathManager();
    for (int i = 0; i < paths->GetAllPathNumber(); ++i) {
        auto* image = dynamic_cast<CLaserImagePath*>(paths->GetPath(i));
        const CString why = image ? image->PictureNotHeld() : CString();
        if (why.IsEmpty())
            continue;
        CString line;
        line.Format("%s, element %d: %s\n", (const char*)image->GetPathName(), image->GetSrcEleID(),
                    (const char*)why);
        list += line;
    }
    CImageSet* images = m_EleSet.GetImageSet();
    for (int i = 0; i < images->GetSize(); ++i) {
        const CImageItem* item = images->GetItem(i);
        const int id = m_EleSet.GetEleIDbyTypeID(ELESET_IMAGE, i);
        const void* data = item && item->dib && id >= 0 ? GlobalLock(item->dib) : nullptr;
        if (!data)
            continue;
        StoredDibSize size;
        const bool past = ClassifyStoredDib(data, GlobalSize(item->dib), &size) == StoredDib::PastLimits;
        GlobalUnlock(item->dib);
        if (!past)
            continue;
        CString line;
        line.Format("Picture, element %d: its picture of %s: it is kept as stored, but not shown or converted "
                    "here\n",
                    id, (const char*)StoredDibPastLimitsText(size));
        list += line;
    }
    return list;
}

void CEdit2DDoc::TellPicturesNotHeld(const CString& mismatched) {
    const CString list = PicturesNotHeld();
    if (list.IsEmpty() && mismatched.IsEmpty())
        return;
    CString text;
    if (!list.IsEmpty())
        text.Format(
            "The drawing is open, but this machine has too little memory for some of its pictures. They "
            "stay in the drawing as they were stored and are saved unchanged; a machine with more memory "
            "uses them again.\n%s",
            (const char*)list);
    if (!mismatched.IsEmpty()) {
        CString more;
        more.Format("%sSome engravings hold a picture made for another place or other settings than they now "
                    "have:\n%s",
                    text.IsEmpty() ? "The drawing is open. " : "", (const char*)mismatched);
        text += more;
    }
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void CEdit2DDoc::SerializeOld(CArchive& ar) {
    if (ar.IsStoring())
        return;
    if (!ReadFileOldHead(ar))
        AfxThrowArchiveException(CArchiveException::genericException, GetPathName());
    m_EleSet.SerializeOld(ar);
    if (m_EleSet.GetBodyVersion() >= ELESET_OLD_BODY_HINT_LINES)
        m_HintLineSet.Serialize(ar);
    m_nFileDocVersion = 0; // the older form holds no paths: the tables of a drawing open before go
    m_HeadSettledPage = tagEDIT2DSETTLEDPAGE{};
    ReadPathTables(ar);
}

int32_t CEdit2DDoc::StoreBody(CArchive& ar) {
    CPathManager* paths = m_EleSet.GetPathManager();
    const bool tables = HasPathTables();
    if (tables)
        paths->KeepModeGroups();
    m_EleSet.Serialize(ar);
    m_HintLineSet.Serialize(ar);
    if (tables) {
        paths->WriteLaserModeInfo(ar);
        paths->WriteLayerInfo(ar);
    }
    return tables ? EDIT2D_DOC_VERSION : 0;
}

void CEdit2DDoc::LoadBody(CArchive& ar, int32_t docVersion) {
    m_nFileDocVersion = docVersion;
    m_EleSet.Serialize(ar);
    m_HintLineSet.Serialize(ar);
    ReadPathTables(ar);
}

bool CEdit2DDoc::ReadOlderDesign(const CString& path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return false;
    try {
        std::unique_ptr<CObject> made(GetRuntimeClass()->CreateObject());
        auto* trial = dynamic_cast<CEdit2DDoc*>(made.get());
        if (!trial)
            return false;
        CArchive ar(&file, CArchive::load, 4096);
        trial->SerializeOld(ar);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    char folder[MAX_PATH] = "", scratch[MAX_PATH] = "";
    GetTempPath(sizeof folder, folder);
    if (!GetTempFileName(folder, "imp", 0, scratch))
        return false;
    bool read = false;
    const tagDEFSIZE pageSet = m_PageSet;
    const tagDEFSIZE2 origin = m_UserOrigin;
    try {
        file.SeekToBegin();
        CFile backup(scratch, CFile::modeCreate | CFile::modeReadWrite);
        int32_t version = 0;
        {
            CArchive ar(&backup, CArchive::store);
            version = StoreBody(ar);
        }
        try {
            CArchive ar(&file, CArchive::load, 4096);
            SerializeOld(ar);
            read = true;
            TellPicturesNotHeld(RenewMismatchedPictures());
        } catch (CException* e) {
            e->Delete();
            backup.SeekToBegin();
            CArchive ar(&backup, CArchive::load);
            LoadBody(ar, version);
            m_PageSet = pageSet;
            m_UserOrigin = origin;
        }
    } catch (CException* e) {
        e->Delete();
    }
    DeleteFile(scratch);
    return read;
}

bool CEdit2DDoc::HasPathTables() {
    CPathManager* paths = m_EleSet.GetPathManager();
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    CArray<tagLAYERINFO, tagLAYERINFO&> layers;
    return paths->GetAllPathNumber() > 0 || paths->GetLaserModeInfo(modes) > 0 ||
           paths->GetLayerInfo(layers) > 0;
}

void CEdit2DDoc::ReadPathTables(CArchive& ar) {
    CPathManager* paths = m_EleSet.GetPathManager();
    if (m_nFileDocVersion != 0) {
        paths->ReadLaserModeInfo(ar, m_nFileDocVersion);
        paths->ReadLayerInfo(ar);
    } else {
        CArray<tagLASERMODEINFO, tagLASERMODEINFO&> noModes;
        CArray<tagLAYERINFO, tagLAYERINFO&> noLayers;
        paths->SetLaserModeInfo(noModes);
        paths->SetLayerInfo(noLayers);
    }
    paths->RestoreLaserModes();
    // A stored path result that today's calculation of the same path over the element's outline gives
    // is cut as today's; the drawing keeps its bytes (CPathManager::TakeTodaysResults). The paths take it
    // when it is first needed (a job, a move, an edit of their rings), each over its element's outline as
    // it is read here: opening costs reading, and nothing a calculation may refuse is worked out now.
    // An element other than a text is kept as its figures as stored, and made of lines and Beziers only
    // when a path takes, as CEleSet::GetRealPureGraphRing makes it; a text's outline is the one its layout
    // keeps.
    KeepTodaysResultsPendingAsStored(*paths, [&](int id, CRingArray& scratch, std::optional<int>& pureAttr) {
        const int set = m_EleSet.GetEleSetIndex(id);
        if (set < 0 || set == ELESET_TEXT)
            return m_EleSet.ReadPureGraphRing(id, scratch);
        if (m_EleSet.GetRealGraphRing(scratch, id))
            pureAttr = m_EleSet.GetEleColorIndex(id);
        else
            scratch.RemoveAll();
        return &scratch;
    });
}

int CEdit2DDoc::WriteFileHead(CArchive& ar) {
    tagEDIT2DFILEHEAD head{};
    head.dwTickCount = GetTickCount();
    memcpy(head.szMagic, EDIT2D_FILE_MAGIC, EDIT2D_FILE_MAGIC_LEN);
    head.nDocVersion = HasPathTables() ? EDIT2D_DOC_VERSION : 0;
    head.userOrigin = m_UserOrigin;
    head.pageSet = m_PageSet;
    // The page the drawing is laid against is kept when the stored sizes alone would settle another at
    // opening; every other drawing keeps the reserved area zero, its bytes as they always were.
    if (PageSettledForStored()) {
        // Compared exactly: a side a hair apart is the very difference kept.
        const CDRect byStored = PageSettledByStored();
        const double sides[2] = {m_SettledPage.right - m_SettledPage.left,
                                 m_SettledPage.bottom - m_SettledPage.top};
        if (!ExactlyEqual(m_SettledPage.right, byStored.right) ||
            !ExactlyEqual(m_SettledPage.bottom, byStored.bottom)) {
            head.settledPage.dwMarker = EDIT2D_SETTLED_PAGE_MARKER;
            head.settledPage.dSide[0] = sides[0];
            head.settledPage.dSide[1] = sides[1];
        }
    }
    ar.Write(&head, sizeof head);
    return 1;
}

namespace {

// Reads the head of a design file: its magic first, the rest only when the magic matches (compared
// byte for byte, letter case included). A file that ends inside the head throws endOfFile.
template <typename Head> bool ReadHead(CArchive& ar, Head& head, const char* magic, UINT magicLength) {
    if (ar.Read(&head, magicLength) != magicLength || memcmp(&head, magic, magicLength) != 0)
        return false;
    const UINT rest = UINT(sizeof head) - magicLength;
    if (ar.Read(reinterpret_cast<BYTE*>(&head) + magicLength, rest) != rest)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return true;
}

} // namespace

int CEdit2DDoc::ReadFileHead(CArchive& ar) {
    tagEDIT2DFILEHEAD head{};
    if (!ReadHead(ar, head, EDIT2D_FILE_MAGIC, EDIT2D_FILE_MAGIC_LEN))
        return 0;
    m_UserOrigin = head.userOrigin;
    m_PageSet = head.pageSet;
    m_nFileDocVersion = head.nDocVersion;
    m_HeadSettledPage = head.settledPage;
    return 1;
}

int CEdit2DDoc::ReadFileOldHead(CArchive& ar) {
    tagEDIT2DOLDFILEHEAD head{};
    return ReadHead(ar, head, EDIT2D_OLD_FILE_MAGIC, EDIT2D_OLD_FILE_MAGIC_LEN) ? 1 : 0;
}

tagCOLORSET* CEdit2DDoc::GetColorSet() {
    return m_EleSet.GetColorManage()->GetColorSetPtr();
}

tagDesignPalette* CEdit2DDoc::GetDesignPalette() {
    return m_EleSet.GetColorManage()->GetDesignPalette();
}

CDRect CEdit2DDoc::PageRect() const {
    // The page's float fields as the decimals they hold (300.025, not 300.024994).
    return PageOrDefault(DecimalValue(m_PageSet.fSize[0]), DecimalValue(m_PageSet.fSize[1]));
}

bool CEdit2DDoc::PageSettledForStored() const {
    uint32_t now[2];
    std::memcpy(now, m_PageSet.fSize, sizeof now);
    return m_bPageSettled && now[0] == m_nSettledFor[0] && now[1] == m_nSettledFor[1];
}

CDRect CEdit2DDoc::PageSettledByStored() {
    CDRect rect = PageRect();
    const float width = m_PageSet.fSize[0], height = m_PageSet.fSize[1];
    if (IsStoredPage(DecimalValue(width), DecimalValue(height))) {
        // The drawing's one page (the views show page 0).
        const CDRect drawn = m_EleSet.GetAllExtent(0);
        rect.right = PageSideReached(width, drawn.right);
        rect.bottom = PageSideReached(height, drawn.bottom);
    }
    return rect;
}

void CEdit2DDoc::SettlePage() {
    m_SettledPage = PageSettledByStored();
    std::memcpy(m_nSettledFor, m_PageSet.fSize, sizeof m_nSettledFor);
    m_bPageSettled = true;
}

CDRect CEdit2DDoc::OutputPageRect(int) {
    // Settled once for the stored sizes: what the drawing holds afterwards does not move it, so an edit
    // of one drawing never moves where another is output.
    if (!PageSettledForStored())
        SettlePage();
    return m_SettledPage;
}

CDRect CEdit2DDoc::GrowPage(const CDRect& current, double right, double bottom) {
    const double width = GrowImportPage(current.Width(), right),
                 height = GrowImportPage(current.Height(), bottom);
    const bool wider = !ExactlyEqual(width, current.Width()),
               taller = !ExactlyEqual(height, current.Height());
    if (!wider && !taller)
        return current;
    // Each side grown in the float that holds it: the page reads back at least what the drawing needs, and
    // what it reads back is what the drawing is laid against and every output turns it over on. A side that
    // does not grow keeps its stored float (and so the place an output lays it), unless no page was stored:
    // the default page then becomes the stored one.
    const bool stored = IsStoredPage(DecimalValue(m_PageSet.fSize[0]), DecimalValue(m_PageSet.fSize[1]));
    CDRect held = current;
    if (wider || !stored) {
        m_PageSet.fSize[0] = FloatHoldingAtLeast(width);
        held.right = held.left + DecimalValue(m_PageSet.fSize[0]);
    }
    if (taller || !stored) {
        m_PageSet.fSize[1] = FloatHoldingAtLeast(height);
        held.bottom = held.top + DecimalValue(m_PageSet.fSize[1]);
    }
    // The page as it is now held is the one every reader takes: a side that did not grow keeps the side
    // settled for it (a drawing's own edge where an earlier import left it past its stored float).
    m_SettledPage = held;
    std::memcpy(m_nSettledFor, m_PageSet.fSize, sizeof m_nSettledFor);
    m_bPageSettled = true;
    return held;
}

void CEdit2DDoc::ReadPrintData(int mode, LPCTSTR path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return;
    std::vector<BYTE> buffer(PRINTDATA_BUFFER_SIZE);
    // Every group is read before any is added: a file with a place past the import's bound is refused
    // whole, the drawing as it was.
    std::vector<std::unique_ptr<CRingArray>> groups;
    int state = 0;
    int end = 0;
    while (!end) {
        auto rings = std::make_unique<CRingArray>();
        end = GetPrintData(*rings, file, buffer.data(), PRINTDATA_BUFFER_SIZE, state, mode);
        if (rings->GetRingNumbers() > 0)
            groups.push_back(std::move(rings));
    }
    file.Close();
    if (end == PRINTDATA_REFUSED) {
        CString text;
        text.Format("%s was not imported: %s.", path, IMPORT_COORD_REFUSAL);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CGraphSet* graphs = MorGetGraphSet(&m_EleSet);
    const int graphSet = MorGetGraphSetIndex(&m_EleSet);
    // Every figure goes onto page 0, where its graph entry lies.
    constexpr int page = 0;
    for (const auto& rings : groups) {
        tagELEATTRIBUTE attr;
        attr.color = GetDesignPalette()->nCurrIndex;
        CDRect rect = rings->GetOutRect();
        const int index = graphs->AddRingArray(page, *rings, rect, &attr, 1, 14);
        m_EleSet.AddAnEle(graphSet, index, page, 0);
    }
}

HDIB CEdit2DDoc::ReadPrintImageData(int dpi, LPCTSTR path) {
    CFile file;
    if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return nullptr;
    tagPRINTIMAGEHEAD head{};
    if (file.Read(&head, sizeof head) != sizeof head || head.nWidth < 1 || head.nHeight < 1)
        return nullptr;
    const uint64_t width = uint64_t(head.nWidth);
    const uint64_t height = uint64_t(head.nHeight);
    const uint64_t rowBytes = (width + 31) / 32 * 4;
    const uint64_t fileRowBytes = (width + 7) / 8;
    const uint64_t total = rowBytes * height + sizeof(PrintImageHeader);
    // The layer's rule of how large a picture may be (within a 32-bit size, and within what the machine's
    // memory allows): a larger one would be a picture no reader takes.
    if (!DibWithinLimits((long long)width, (long long)height, 1, sizeof(PrintImageHeader)))
        return nullptr;
    // A head that announces more rows than the file holds is no picture of that file: refused before
    // any memory is taken for it, as a cut file would be engraved with black rows it never had.
    ULONGLONG length = 0, rowsAt = 0;
    try {
        length = file.GetLength(), rowsAt = file.GetPosition();
    } catch (CException* e) {
        e->Delete();
        return nullptr;
    }
    if (length < rowsAt || (length - rowsAt) / fileRowBytes < height)
        return nullptr;

    HGLOBAL block = GlobalAlloc(GHND, SIZE_T(total));
    if (!block)
        return nullptr;
    BYTE* bits = static_cast<BYTE*>(GlobalLock(block));
    if (!bits) {
        GlobalFree(block);
        return nullptr;
    }
    PrintImageHeader header{};
    header.info.biSize = sizeof(BITMAPINFOHEADER);
    header.info.biWidth = head.nWidth;
    header.info.biHeight = head.nHeight;
    header.info.biPlanes = 1;
    header.info.biBitCount = 1;
    header.info.biCompression = BI_RGB;
    const double perMetreExact = std::clamp(double(dpi) * 1000 * INCHES_PER_MM, double(std::numeric_limits<LONG>::min()),
                                            double(std::numeric_limits<LONG>::max()));
    const LONG perMetre = WholeWithin<LONG>(perMetreExact, WHOLE_TRUNCATE, 0);
    header.info.biXPelsPerMeter = perMetre;
    header.info.biYPelsPerMeter = perMetre;
    header.palette[1] = RGBQUAD{255, 255, 255, 0};
    memcpy(bits, &header, sizeof header);

    // Whole rows at a time; should the file shrink while it is read, the rows it ends before stay zero, as
    // the block came zeroed.
    BYTE* row = bits + sizeof header;
    const size_t rowsPerChunk = std::max<size_t>(1, PRINT_IMAGE_READ_CHUNK / fileRowBytes);
    std::vector<BYTE> chunk;
    try {
        chunk.resize(size_t(std::min<uint64_t>(rowsPerChunk, height) * fileRowBytes));
    } catch (const std::bad_alloc&) {
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    try {
        for (uint64_t done = 0; done < height;) {
            const size_t rows = size_t(std::min<uint64_t>(rowsPerChunk, height - done));
            const UINT got = file.Read(chunk.data(), UINT(rows * fileRowBytes));
            const BYTE* from = chunk.data();
            for (size_t left = got; left > 0 && done < height; ++done, row += rowBytes) {
                const size_t take = size_t(std::min<uint64_t>(fileRowBytes, left));
                memcpy(row, from, take);
                from += take;
                left -= take;
            }
            if (got < rows * fileRowBytes)
                break;
        }
    } catch (CException* e) { // a read error: no picture rather than half of one
        e->Delete();
        GlobalUnlock(block);
        GlobalFree(block);
        return nullptr;
    }
    file.Close();
    GlobalUnlock(block);
    return block;
}
