// CEdit2DDoc: the document of the 2D design views. It owns the drawing (the element set with its undo
// journal, the guide and page split lines, the results of the last outline check) and its own copies of
// the user origin block and the page block of the system parameter file.
//
// Design file, little-endian: the 1114-byte head below, then the element set's body and the guide lines
// in the element library's forms. Files of the older form (head of 104 bytes, the old body, from body
// version 102 on the guide lines) are read only.
//
// Path tables: a drawing whose path manager holds paths or a laser mode or layer table stores both
// tables behind the guide lines (the manager's mode table archive, then its layer table archive) and says
// so with its document version in the head (offset 42, EDIT2D_DOC_VERSION: 144-byte mode records; 218
// would be 96-byte ones). A drawing without any of them writes 0 there and nothing behind the guide lines,
// byte for byte the file it always was. The tables follow the guide lines rather than lead the body so
// that a reader that does not know them still opens the drawing. Before storing, every laser path's mode
// group is brought onto a table entry equal to its mode; after loading, every laser path takes its mode
// from its group's entry, and one whose group names none (every laser path of a file stored before the
// tables were) is marked lost, which the laser job refuses with the list of those paths.
//
// A head whose magic does not match fails the load with CArchiveException (genericException): the framework then
// reports the file as unreadable instead of keeping an empty drawing under the file's name, which a later
// save would write over the file.
//
// Print data: figures of a plot file become one graph element per group of the reader; a one-bit raster
// file (int32 width, int32 height, then height rows of (width + 7) / 8 bytes, the first row the bottom
// one) becomes a packed bitmap whose palette entry 0 is black and 1 white.
#pragma once

#include "colormanage.h"
#include "eleset.h"
#include "errorstatus.h"
#include "flatcanvas_api.h"
#include "hintlineset.h"
#include "optionblocks.h"
#include "rasterdib.h"
#include "undoredo.h"
#include "winport.h"

#include <cstddef>
#include <cstdint>

inline constexpr char EDIT2D_FILE_MAGIC[] = "HALVERGATE";
inline constexpr int EDIT2D_FILE_MAGIC_LEN = 10;
inline constexpr char EDIT2D_OLD_FILE_MAGIC[] = "TAVREN6!";
inline constexpr int EDIT2D_OLD_FILE_MAGIC_LEN = 8;

// Document version of a file whose path tables follow its guide lines (the version of its path records).
inline constexpr int32_t EDIT2D_DOC_VERSION = 219;
// The oldest document version whose path tables this reader takes (96-byte mode records).
inline constexpr int32_t EDIT2D_DOC_VERSION_OLD_MODES = 218;

// Marker of a head's settled page record ("PGSD" read as a little-endian word); any other word, zero
// included, means the head holds none.
inline constexpr uint32_t EDIT2D_SETTLED_PAGE_MARKER = 0x44534750;

#pragma pack(push, 1)
// The page a drawing was laid against, kept in the design file's head (offset 46) when the page block's
// floats alone would settle another page at opening: the drawing's own edge an earlier import left a
// side at, a hair past its stored float, after the drawing that reached it was deleted, moved or turned.
// Each side rounds to its float in the page block; a record that does not, or whose marker is wrong, is
// not the page's and is ignored. All zero (what every other file holds there) means none; a reader that
// does not know the record skips it with the rest of the reserved area.
struct tagEDIT2DSETTLEDPAGE {
    uint32_t dwMarker;  // EDIT2D_SETTLED_PAGE_MARKER, or 0 for none, offset 0 (head offset 46)
    uint32_t reserved4; // zero, offset 4 (head offset 50)
    double dSide[2];    // page width, height (mm, from the page's top-left corner), offset 8 (head offset 54)
};
#pragma pack(pop)
static_assert(sizeof(tagEDIT2DSETTLEDPAGE) == 24);
static_assert(offsetof(tagEDIT2DSETTLEDPAGE, reserved4) == 4 && offsetof(tagEDIT2DSETTLEDPAGE, dSide) == 8);

#pragma pack(push, 1)
// The design file's head, 1114 bytes; the body follows at offset 1114.
struct tagEDIT2DFILEHEAD {
    char szMagic[EDIT2D_FILE_MAGIC_LEN]; // "HALVERGATE", no terminator, offset 0
    uint8_t reserved10[32];              // zero, offset 10
    int32_t nDocVersion;                 // 0, or EDIT2D_DOC_VERSION when the path tables follow, offset 42
    tagEDIT2DSETTLEDPAGE settledPage;    // the settled page, or all zero for none, offset 46
    uint8_t reserved70[1000];            // zero, offset 70
    uint32_t dwTickCount;                // system ticks (ms) at saving, offset 1070
    tagDEFSIZE2 userOrigin;              // user origin block (system parameter block 12), offset 1074
    tagDEFSIZE pageSet;                  // page block (system parameter block 11), offset 1086
};
#pragma pack(pop)
static_assert(sizeof(tagEDIT2DFILEHEAD) == 1114);
static_assert(offsetof(tagEDIT2DFILEHEAD, reserved10) == 10 && offsetof(tagEDIT2DFILEHEAD, nDocVersion) == 42);
static_assert(offsetof(tagEDIT2DFILEHEAD, settledPage) == 46 &&
              offsetof(tagEDIT2DFILEHEAD, reserved70) == 70);
static_assert(offsetof(tagEDIT2DFILEHEAD, dwTickCount) == 1070);
static_assert(offsetof(tagEDIT2DFILEHEAD, userOrigin) == 1074);
static_assert(offsetof(tagEDIT2DFILEHEAD, pageSet) == 1086);

#pragma pack(push, 1)
// The older design file's head, 104 bytes; everything after the magic is read and not used.
struct tagEDIT2DOLDFILEHEAD {
    char szMagic[EDIT2D_OLD_FILE_MAGIC_LEN]; // "TAVREN6!", offset 0
    int32_t nValue8;                         // offset 8
    double dRect[4];                         // left, top, right, bottom, offset 12
    int16_t nValue44;                        // offset 44
    double dPair46[2];                       // offset 46
    int16_t nValue62;                        // offset 62
    double dPair64[2];                       // offset 64
    int32_t nValue80[3];                     // offset 80
    double dValue92;                         // offset 92
    int32_t nValue100;                       // offset 100
};
#pragma pack(pop)
static_assert(sizeof(tagEDIT2DOLDFILEHEAD) == 104);
static_assert(offsetof(tagEDIT2DOLDFILEHEAD, dRect) == 12 && offsetof(tagEDIT2DOLDFILEHEAD, nValue44) == 44);
static_assert(offsetof(tagEDIT2DOLDFILEHEAD, dPair46) == 46 && offsetof(tagEDIT2DOLDFILEHEAD, nValue62) == 62);
static_assert(offsetof(tagEDIT2DOLDFILEHEAD, dPair64) == 64 && offsetof(tagEDIT2DOLDFILEHEAD, nValue80) == 80);
static_assert(offsetof(tagEDIT2DOLDFILEHEAD, dValue92) == 92 && offsetof(tagEDIT2DOLDFILEHEAD, nValue100) == 100);

// The one-bit raster file of the print data: its head; the rows follow.
struct tagPRINTIMAGEHEAD {
    int32_t nWidth;  // pixels, offset 0
    int32_t nHeight; // rows, offset 4
};
static_assert(sizeof(tagPRINTIMAGEHEAD) == 8 && offsetof(tagPRINTIMAGEHEAD, nHeight) == 4);

// Buffer of the plot file reader.
inline constexpr int PRINTDATA_BUFFER_SIZE = 32000;
// Metres to inches, for the raster resolution.
inline constexpr double INCHES_PER_MM = 0.03937007874015748;

class FLATCANVAS_API CEdit2DDoc : public CDocument {
    DECLARE_DYNCREATE(CEdit2DDoc)
protected:
    CEdit2DDoc();

public:
    ~CEdit2DDoc() override;

    // Runs the framework's new document, DoInitCfg, then reads blocks 11 and 12 of the system parameter
    // file into the page and user origin blocks (a block that cannot be read keeps its zeros).
    BOOL OnNewDocument() override;
    // Storing: lets the main window's normal operator write its pending edits (when it is bound to a
    // view of this document), then the head, the body, the guide lines and the path tables when there are
    // any; clears the modified flag.
    // Loading: the head (wrong magic, or a document version this reader does not know:
    // CArchiveException), the body, the guide lines, the path tables the version announces; the laser
    // paths take their modes from the table. The views are updated either way.
    void Serialize(CArchive& ar) override;

    // ---- virtual operations added to those of CDocument, in virtual table order
protected:
    // Set-up of a new document before its blocks are read; nothing here.
    virtual void DoInitCfg();

public:
    // Loads a file of the older form (wrong magic: CArchiveException); nothing when storing. The views
    // are not updated.
    virtual void SerializeOld(CArchive& ar);

    // What follows the head: the body, the guide lines and, when the drawing has paths or path tables, the
    // mode and layer tables, every laser path's group first brought onto a table entry equal to its mode.
    // Returns the document version the head announces for it (EDIT2D_DOC_VERSION or 0). Serialize stores
    // this; a scratch copy of the drawing written so and read back with LoadBody gives every path its own
    // mode again.
    int32_t StoreBody(CArchive& ar);
    // Reads what StoreBody wrote (or a file of that document version wrote behind its head): the body, the
    // guide lines, the tables the version announces (none empties them); then every laser path takes its
    // mode from its group's entry, a group naming none marks it lost.
    void LoadBody(CArchive& ar, int32_t docVersion);

    // The pictures of the drawing that this machine cannot hold (made on a machine with more memory, past
    // this one's picture limits), a line each: "<path kind>, element N: its converted picture of ..." for a
    // laser image path, "Picture, element N: its picture of ..." for a picture element. Both are kept as
    // stored and saved unchanged. Empty when there are none.
    CString PicturesNotHeld();

    // Reads an older design file into the document (the older-design import). The file is read into a
    // scratch document of the same class first: a file that proves damaged part way leaves the drawing as
    // it was, its paths with their own modes, the mode and layer tables and the undo journal untouched.
    // Only a file read whole there is read into the document; should that read still fail, the drawing
    // comes back whole from a scratch copy written by StoreBody (every laser path with its own mode), the
    // undo journal gone. True when the file was read.
    bool ReadOlderDesign(const CString& path);

    // The head of offsets 0 to 1113 with the tick count of the call and the document version (0 when the
    // drawing has no paths and no path tables); returns 1.
    int WriteFileHead(CArchive& ar);
    // 1 when the head was read (the two blocks replaced, the document version kept for the rest of the
    // load), 0 when the magic does not match (nothing further read). A file that ends inside the head
    // throws CArchiveException (endOfFile).
    int ReadFileHead(CArchive& ar);
    // The same for the older head.
    int ReadFileOldHead(CArchive& ar);

    // The element colour set and the design palette of the element set's palette.
    tagCOLORSET* GetColorSet();
    tagDesignPalette* GetDesignPalette();

    // The drawing's page (mm, from the origin) as stored: the stored page, or the default page of
    // defaultpage.h when none is stored. What lays a drawing on the page or turns it over reads
    // OutputPageRect instead.
    CDRect PageRect() const;
    // The page an output lays the drawing on (the page index as the element set's; the drawing has one
    // page size for all): the page settled (SettlePage) when the drawing was opened or made, or when the
    // page was read first after its stored sizes were set, for the stored sizes as they are then. It is
    // the one page of the drawing: the imports lay a new drawing against it and grow it (GrowPage), the
    // views' commands and the host place on it (CEdit2DView::GetPageOutRect), the exports, the cut
    // outlines' DXF and the laser and machine outputs turn the drawing over on its height and the cutter
    // cuts within it, so such a drawing and every drawing added to it come out on their own units and
    // whole. An edit of the drawing (a drawing deleted, moved, turned) leaves it as it is: only a change of
    // the stored sizes (a page grown, the page set by the user) settles it again. The stored page is not
    // changed.
    CDRect OutputPageRect(int page);
    // Settles the page every reader takes (OutputPageRect) for the stored sizes as they are: the stored
    // page, its right and lower sides moved out to the drawing's edges where the drawing reaches past them
    // by no more than the float rounding of the stored sizes (PageSideReached), as drawings an earlier
    // import grew the page for may. Called when a drawing is opened or made.
    void SettlePage();
    // Grows the page an import lays its drawing on, current (OutputPageRect of the page before the drawing
    // was added), to hold a drawing reaching right and bottom (GrowImportPage); a page not stored grows from
    // the default page, which it then becomes. A page that needs no growth is left as it is and current is
    // returned. Each side grown is stored as the float that holds it (FloatHoldingAtLeast), so the page may
    // come out a hair larger than asked; a side that does not grow keeps its float. Returns the page as it
    // is then held, on which the caller lays the drawing and every output turns it over.
    CDRect GrowPage(const CDRect& current, double right, double bottom);

    // Adds the figures of a plot file as graph elements, one per group the reader gives (mode as the
    // reader's). Nothing when the file cannot be opened; nothing, and a message, when the file takes the pen
    // past the import's bound (importbound.h).
    void ReadPrintData(int mode, LPCTSTR path);
    // A one-bit raster file as a new packed bitmap at dpi dots per inch (the caller frees it with
    // GlobalFree). Null when the file cannot be opened, its width or height is below 1, the bitmap
    // would exceed 32-bit sizes or the rows the file could hold, or the memory cannot be had. Rows the
    // file ends before stay 0 (black).
    HDIB ReadPrintImageData(int dpi, LPCTSTR path);

    // ---- members, in this order
    CEleSet m_EleSet;                                    // every element, the path manager and the palette
    CUndoRedo m_UndoRedo;                                // linked both ways with the element set
    CHintLineSet m_HintLineSet;                          // guide lines and page split lines
    CArray<tagERRORSTATUS, tagERRORSTATUS&> m_ErrorArray; // results of the last outline check
    tagDEFSIZE2 m_UserOrigin{}; // user origin x, y (mm) and a kept value; the views' origin is (−x, −y)
    tagDEFSIZE m_PageSet{};     // page width, height (mm), a kept value, margins left, right, top, bottom
    int32_t m_nShowErrorIndex = 0; // the error of m_ErrorArray shown last

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Whether the drawing stores the path tables: it has paths or a mode or layer table.
    bool HasPathTables();
    // The path tables of the file being loaded, as its document version announces them; none empties them.
    void ReadPathTables(CArchive& ar);
    // Tells the user once, after a drawing was read, which of its pictures this machine cannot hold, and
    // the lines of the engravings whose pictures do not match them (RenewMismatchedPictures).
    void TellPicturesNotHeld(const CString& mismatched);
    // After a drawing was read: every engraving whose stored picture was made for another place or other
    // settings than it now has (read from what is stored: the picture's bits, size and rectangle against
    // the path's mode and line spacing and its picture element's rectangle) is calculated again where
    // this machine can make the picture; where it cannot, the picture is kept as stored and the path
    // refuses its job with the reason. A line each for those, as the message lists them.
    CString RenewMismatchedPictures();

    int32_t m_nFileDocVersion = 0; // document version of the head read last
    // The page settled (SettlePage) and the stored sizes it was settled for, compared bit for bit.
    CDRect m_SettledPage;
    uint32_t m_nSettledFor[2] = {};
    bool m_bPageSettled = false;
    // The settled page record of the head read last, kept until the body is read and the page settled.
    tagEDIT2DSETTLEDPAGE m_HeadSettledPage{};
    // The page the stored sizes alone settle for the drawing as it now is (SettlePage's page).
    CDRect PageSettledByStored();
    // Whether the page settled is the one for the stored sizes as they now are.
    bool PageSettledForStored() const;
};
