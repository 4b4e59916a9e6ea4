// The text set: text blocks, each the entry of one element of set number 1 (ELESET_TEXT).
//
// A block holds code page 936 text: a byte below 0x80 is one character, a high-bit byte and the byte after
// it are one double-byte character. A double-byte character is one character everywhere: backspace takes
// both bytes, the caret steps over both, GetWordLength counts it once and a split never cuts it. Lines are
// separated by a line feed (Enter, character 13, inserts one).
//
// Sizes are in mm. A character's height is the font's em, its width the em stretched by width / height.
// The block's origin is the top left of its first line (horizontal text) or of its first column (vertical
// text). Outlines come from the font of the block: an installed font through the TrueType outline
// functions (a face that is not installed falls back to the layer's default face), or one of the program's
// own outline fonts ("*.vfn", group FONT_GROUP_USER, registered with the font metric by display name).
//
// Advance directions (SetCurrAdvDrct, SetBlockAdvDrct):
//   0 left to right, lines downwards; 1 top to bottom, columns leftwards; 2 right to left, lines
//   downwards; 3 bottom to top, columns rightwards; 8 along an arc (SetBlockAdvToArc); 16 along a graphic
//   (the related graph entry's first ring: from its start, or from its end when EDITINFO's nCurveReversed
//   is 1; placed at the curve's start, middle or end by nCurvePlace 0 to 2; standing on the curve, or
//   hanging below it with their tops on it when nCurveSide is 1).
// Alignment codes: line alignment (of each line within the longest, attribute code 3) 0 start, 1 centre,
// 2 end, 4 both ends (spread over the longest line); block alignment (SetBlockAlignStyle) places the
// origin at the start (0 and 4), the middle (1) or the end (2) of the longest line.
//
// Turning, skewing and mirroring (Trans2DimEle, StretchEle) keep a text a text: the block's origin (the
// arc's centre for text on an arc) goes where the transform takes it, and the rest of the transform's linear
// part becomes the block's frame (EDITINFO::dFrame), which turns, skews and mirrors the laid-out block about
// that anchor. For straight text the scale is taken out of the frame into the character width and height,
// so the size the text bars show stays the size the characters have. Text along a graphic follows its
// graphic and takes no frame.
//
// Caret: the view receives 0x424 (lParam: the caret height, double mm), or 0x425 for vertical text (the
// caret width), then 0x426 (lParam: the caret's page point, CDPoint) when the caret is created or moves;
// DestroyCaret sends 0x405.
#pragma once

#include "drawoutput.h"
#include "matric.h"
#include "recordcollects.h"
#include "recordkeep_api.h"
#include "ringarray.h"
#include "subsetstore.h"
#include "textrecords.h"
#include "winport.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CEleSet;
class CGraphSet;

inline constexpr UINT WM_CHANGECARETHEIGHT = WM_USER + 36; // 0x424
inline constexpr UINT WM_CHANGECARETWIDTH = WM_USER + 37;  // 0x425
inline constexpr UINT WM_CHANGECARETPOS = WM_USER + 38;    // 0x426
inline constexpr UINT WM_DESTROYCARET = WM_USER + 5;       // 0x405

inline constexpr int TEXT_ADV_RIGHT = 0;
inline constexpr int TEXT_ADV_DOWN = 1;
inline constexpr int TEXT_ADV_LEFT = 2;
inline constexpr int TEXT_ADV_UP = 3;
inline constexpr int TEXT_ADV_ARC = 8;
inline constexpr int TEXT_ADV_GRAPH = 16;

inline constexpr int TEXT_ALIGN_START = 0;
inline constexpr int TEXT_ALIGN_CENTRE = 1;
inline constexpr int TEXT_ALIGN_END = 2;
inline constexpr int TEXT_ALIGN_SPREAD = 4;

// Word attribute codes of tagWORDINFO and the form of their values (as the text bars send them).
inline constexpr WORD WORDATTR_LINEALIGN = 3;   // 16-bit alignment code 0, 1, 2 or 4
inline constexpr WORD WORDATTR_WORDSPACE = 6;   // double, factor of the character width
inline constexpr WORD WORDATTR_LINESPACE = 7;   // double, factor of the character height
inline constexpr WORD WORDATTR_SLANT = 8;       // double, radians, within 89 degrees either way
inline constexpr WORD WORDATTR_HEIGHT = 10;     // double, mm
inline constexpr WORD WORDATTR_WIDTH = 11;      // double, mm
inline constexpr WORD WORDATTR_BORDER = 13;     // double, border width factor, 0 for none
inline constexpr WORD WORDATTR_BASELINE = 15;   // double, factor of the character height
inline constexpr WORD WORDATTR_ABSSIZE = 19;    // 16-bit, 1 when the size is absolute
inline constexpr WORD WORDATTR_LETTERCASE = 20; // 32-bit, 0 as typed, 1 upper, 2 lower

#pragma pack(push, 1)
// One entry of an attribute change list.
struct tagWORDINFO {
    WORD wCode;      // offset 0
    WORD reserved;   // offset 2
    union {          // offset 4, by code
        WORD w;
        INT32 n;
        double d;
        BYTE bytes[16];
    } value;
};
// Text along an arc.
struct tagSTRINGINPUT {
    double dRadius;     // mm, offset 0
    double dStartAngle; // degrees, counter-clockwise from the x axis, of the first character, offset 8
    INT32 nInside;      // 1: characters stand inside the arc (their feet outwards), offset 16
    INT32 reserved;     // offset 20
    CDPoint ptCentre;   // offset 24
};
#pragma pack(pop)
static_assert(sizeof(tagWORDINFO) == 20 && offsetof(tagWORDINFO, value) == 4);
static_assert(sizeof(tagSTRINGINPUT) == 40 && offsetof(tagSTRINGINPUT, ptCentre) == 24);

// The attribute change lists of a document.
class RECORDKEEP_API CWordInfoCollect : public CTypedStructCollect<tagWORDINFO> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

// One text block.
struct CTextBlock {
    int page = 0;
    std::string text; // code page 936 bytes
    FONTSTRUCT font{};
    // Size, advance direction (nAdvDrct), line and block alignment, arrangement bits, slant, spacing,
    // letter case, baseline, border and the curve placement.
    EDITINFO info{};
    int colour = 0;   // palette index
    CDPoint origin;
    tagSTRINGINPUT arc{};
    int relGraph = -1; // graph entry of text along a graphic
    int caret = 0;     // byte offset, never inside a double-byte character
    CTextBlock() { info.dCharWidth = info.dCharHeight = 10; }
    // The advance direction with the arrangement bits that go with it.
    void SetAdvDrct(int drct) {
        info.nAdvDrct = drct;
        info.nArrange = drct >= TEXT_ADV_RIGHT && drct <= TEXT_ADV_UP ? drct : TEXT_ARRANGE_CURVE;
    }
};

// The fonts the text set lays out with. Each character's outline and metrics are read from its font once
// and kept (per font and character code) until the fonts change: AddUserFont and CloseFontFile forget them
// and step the generation, which tells the text set that its kept layouts are stale.
class RECORDKEEP_API CTextFontMetric {
public:
    // One character of one font: its outline in em units as GetCharOutline gives it, its advance and the
    // font's ascent; ok 0 when the font has no outline for it.
    struct CharShape {
        int ok = 0;
        CRingArray rings;
        double advance = 0, ascent = 0;
    };
    // A program outline font known by display name.
    void AddUserFont(const CString& name, const CString& file) {
        m_userFonts[std::string(name)] = file;
        ForgetShapes();
    }
    // Forgets the font file heads read so far (they are read again on the next use).
    void CloseFontFile() {
        m_heads.clear();
        ForgetShapes();
    }
    // The outline of one character (1 or 2 bytes) in em units (1000 an em), y downwards from the top of
    // the cell, and its advance; the baseline's depth below the cell top in ascent. 0 when the font has no
    // outline for it (the advance is still given where known).
    int GetCharOutline(const CTextBlock& block, const char* ch, int bytes, CRingArray& out, double& advance,
                       double& ascent);
    // The kept shape of one character of the block's font (read from the font on first use).
    const CharShape& GetCharShape(const CTextBlock& block, const char* ch, int bytes);
    // Steps each time kept shapes are forgotten.
    unsigned GetGeneration() const { return m_generation; }

private:
    struct FontDc; // a memory DC with an installed font selected
    struct FontShapes;
    int ReadCharOutline(const CTextBlock& block, const char* ch, int bytes, CRingArray& out, double& advance,
                        double& ascent);
    void ForgetShapes();
    std::map<std::string, std::shared_ptr<FontDc>> m_dcs;
    std::map<std::string, CString> m_userFonts;
    std::map<std::string, std::pair<int, TEXTMETRIC>> m_heads;
    // Kept shapes by font: the group's user flag, then the name.
    std::map<std::pair<bool, std::string>, std::shared_ptr<FontShapes>> m_shapes;
    FontShapes* m_lastShapes = nullptr; // the font of the last lookup, and its key
    std::pair<bool, std::string> m_lastKey;
    unsigned m_generation = 0;
};

class RECORDKEEP_API CTextSet : public CSubSetStore<CTextBlock> {
public:
    explicit CTextSet(CEleSet* owner) : m_pEleSet(owner) {}
    ~CTextSet();

    // ---- Blocks ----

    // A new block of the current font, size and colour with the text at point on page, and its element;
    // returns the element id (-1 for an empty text). The new block is not made active.
    int AddNewTextBlock(CWnd* view, CDrawOutput* output, int page, CDPoint point, const char* text);
    // A copy of the entry (the undo journal's backups); its index.
    int Duplicate(int index);
    int AdoptBlock(const CTextBlock& block);
    CTextBlock* GetBlock(int index) { return GetItem(index); }
    // The defaults that new blocks take.
    void SetDefaultFont(const FONTSTRUCT& font) { m_default.font = font; }
    void SetDefaultSize(double width, double height);
    CTextFontMetric* GetFontmetric() { return &m_fonts; }

    // ---- Active block and edit mode ----

    // Makes the block current (caret at its end) and enters edit mode; 0 for an index not held.
    int SetActiveBlock(int index);
    // Leaves edit mode and forgets the current block.
    void EndEdit() { m_active = -1, m_editMode = 0, m_selFrom = m_selTo = 0; }
    int IsActive() const { return m_active >= 0; }
    int IsEditMode() const { return m_editMode; }
    int GetCurrBlock() const { return m_active; }
    // The caret's byte offset in the current block; -1 without one.
    int GetCaretOffset() const;
    // The caret's page point: the top of the character cell before which it stands.
    CDPoint GetCaretPoint();

    // ---- Typing ----

    // Character input into the current block, repeat times: 8 backspace, 13 Enter (a new line), other
    // control characters nothing, bytes 0x20 and above inserted; a lead byte is held until its trail byte
    // comes. Returns 1 when the text changed.
    int InputChar(CWnd* view, CDrawOutput* output, UINT ch, UINT repeat, UINT flags, int page);
    // A whole string (an input method's result) inserted at the caret. Returns 1 when the text changed.
    int InputString(CWnd* view, CDrawOutput* output, const char* text, int bytes, int page);
    void CreateCaret(CWnd* view);
    void DestroyCaret(CWnd* view);
    // Draws (XOR) the highlight of the selected stretch on or off: the selected characters' cells inverted,
    // nothing without a stretch. The cells are mapped with the view's converter (its answer to 0x433), or
    // with the converter of the last event this view handed the set.
    void DrawSlctRegion(CDC* dc, CWnd* view, CRect client, int page);
    // Whether a stretch is selected and so highlighted (the view draws the highlight when it paints).
    int IsSlctRegionShown() const { return HasSelText(); }

    // ---- Selected text, the clipboard text and the key handler ----

    // Selects the stretch of the current block between byte offsets from and to (either order), each put
    // back onto the start of its character and into the text; an empty stretch selects nothing. 0 without
    // a current block.
    int SetSelText(int from, int to);
    // The selected-text flag: non-zero while a stretch of the current block is selected.
    int HasSelText() const;
    // The selected stretch's bytes; empty when nothing is selected.
    std::string GetSelText() const;
    // Puts the selected stretch into dest's clipboard text; 0, dest unchanged, when nothing is selected.
    int CopySelWordTo(CTextSet* dest);
    // The text a copy put into this set (as the clipboard's text set); non-zero while it holds text.
    int HasCopiedText() const { return m_copied.empty() ? 0 : 1; }
    const std::string& GetCopiedText() const { return m_copied; }
    void ClearCopiedText() { m_copied.clear(); }
    // In edit mode, inserts source's clipboard text at the caret of the current block, in place of the
    // selected stretch. The block's contents before are recorded when the owner's undo journal has a group
    // open. 1 when the text changed.
    int PasteFrom(CWnd* view, CDrawOutput* output, CTextSet* source, int page);
    // The key handler, in edit mode: Delete (46) takes the selected stretch away, else the character after
    // the caret, repeat times (0 counts as 1), recorded as PasteFrom; Left, Right, Home, End, Up and Down
    // move the caret and end a selection; other keys change nothing. 1 when the text or the caret changed.
    int OnKeyDown(CWnd* view, CDrawOutput* output, UINT key, UINT repeat, UINT flags, int page);

    // ---- Attributes (non-zero when something changed) ----

    int ChangeFontType(CWnd* view, const FONTSTRUCT& font);
    int ChangeFontType(CWnd* view, const FONTSTRUCT& font, int block);
    int ChangeFontInfo(CWnd* view, tagWORDINFO* list, int count);
    int ChangeFontInfo(CWnd* view, int block, tagWORDINFO* list, int count);
    int SetCurrAdvDrct(int element, int drct);
    int SetBlockAdvDrct(int element, int block, int drct);
    int SetCurrAdvToArc(tagSTRINGINPUT* arc);
    // The block's text along the arc; element keeps the block's element id.
    int SetBlockAdvToArc(int block, tagSTRINGINPUT* arc, int& element);
    int SetCurrAlignStyle(int style);
    int SetBlockAlignStyle(int block, int style);
    int SetCurrSize(double width, double height);
    int SetBlockSize(int block, double width, double height);
    // The current block's colour index (the colour value is not used).
    int ChangeColor(CWnd* view, int index, COLORREF colour);
    // Lays the block along the first ring of graph entry graph (advance direction 16).
    int SetBlockAlongGraph(int block, int graph);
    // The matrix applied to a block (see above); 0 and the block unchanged for a matrix that is not finite
    // or flattens the block, and for text along a graphic.
    static int TransformBlock(CTextBlock& block, const CMatric& matrix);
    // 1 when the record's frame is none or one a block can take (what a body may hold).
    static int IsFrameSound(const EDITINFO& info);

    // ---- Content ----

    // The block's text; 0 for a block not held.
    int GetTextPara(int block, CString& text);
    // The text of every block that is an element of the set, in element order, appended to the file:
    // lines end with CR LF and each block ends with a line end. Returns the number of blocks written.
    int WriteToTxt(CFile& file);
    // Characters of a text, a double-byte character counted once.
    static int GetWordLength(const char* text);
    // The block's text replaced; sameCount 1 keeps the caret's character position. 1 when it changed.
    int ReplaceTextContent(CWnd* view, int block, const char* text, int sameCount);
    // Splits a block into new blocks, each with its element, placed where its characters stood: mode 0
    // one block per line, 1 one block per character, 2 one block per word (runs between spaces). Returns
    // the number of new blocks; 0 when the block would not split (it stays as it is).
    int SpltTextBlock(CWnd* view, int block, int mode);
    // The block's outlines as graph entries of the set, one per character; returns their count.
    int ChangeTextToGraph(CGraphSet* graphs, int block, CWordArray& out);
    int GetRelativeGraphID(int block);
    // Appends the blocks laid along graph entry graph; returns their count.
    int GetRelTextIDs(int graph, CWordArray& blocks);

    // ---- Layout ----
    //
    // A block's layout is made once and kept: its outlines (framed), its character cells and its
    // rectangle. Every query compares what the layout was made of (text, font, EDITINFO, origin, arc,
    // related graph and that graph's curve, the fonts' generation) with the block as it stands and lays it
    // out again only when one of them differs, so an edit made through any path, the block changed in
    // place included, is never answered from a stale layout.

    // The outlines of the block's characters, in page mm, framed; returns the ring count.
    int GetTextRings(int block, CRingArray& out);
    // The block's outline as the outputs take it (CEleSet::GetRealPureGraphRing): the outlines above as
    // lines and Beziers, each ring as CRingArray::AddNewPureRing makes it from them, every ring's attribute
    // the block's colour. Kept with the layout and handed out without a copy, for reading only: made from
    // the kept outlines when the block has them, else while the block is laid out for it alone (a block
    // laid out only for its output keeps this outline and not the other; asked for the other, it is laid
    // out again and keeps both). Valid as GetKeptTextRings; null for a block not held.
    CRingArray* GetKeptPureTextRings(int block);
    // The same outlines without a copy, for drawing: valid until the next call on this set; null for a
    // block not held.
    CRingArray* GetKeptTextRings(int block);
    // The outlines to draw within visible (page mm): the kept outlines themselves when the block lies wholly
    // inside it, else copies of the outlines of the characters that reach into it, put into scratch (a
    // paint of a part of a long text draws what is in view, not every letter clipped away); null for a
    // block not held. Valid as GetKeptTextRings.
    CRingArray* GetKeptTextRingsIn(int block, const CDRect& visible, CRingArray& scratch);
    // Per character: its byte offset and its outline, laid out.
    struct Glyph {
        int offset, bytes;
        std::unique_ptr<CRingArray> rings = std::make_unique<CRingArray>();
        CDPoint cell;  // top left of its cell (before turning); on an arc or a graphic the middle of its
                       // foot, on the curve
        double advance;
    };
    // The block's characters laid out and framed.
    void LayoutBlock(int block, std::vector<Glyph>& glyphs);
    CDRect GetTextRect(int block);
    void MoveBlock(int block, CDPoint offset);

    // ---- Mouse and key events of the text tool ----
    //
    // Each takes the view, the view's converter, the event and the view's current page; point is in page
    // mm. A press on a text block of the page (within 3 pixels of its rectangle; the upper one of several;
    // locked ones are passed by) makes it the current block with the caret at the character boundary
    // nearest the point; dragging selects the stretch between the press and the pointer; the release ends
    // the drag. A press on nothing forgets the current block and puts the caret at the point: the first
    // character typed there starts a new block (recorded as an added element in the open undo group).
    // The selected stretch is highlighted in XOR (DrawSlctRegion). 1 when the event was used.
    int OnLButtonDown(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    int OnLButtonUp(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    int OnMouseMove(CWnd* view, CDrawOutput* output, UINT flags, CDPoint* point, int page);
    // The text-mode flag (edit mode): typing reaches the current block only while it is set. Leaving it
    // drops a new block still waiting for its first character.
    void SetTextMode(int on) {
        m_editMode = on ? 1 : 0;
        m_pending = m_pending && on;
    }
    // The byte offset of the character boundary of the block nearest the page point; -1 for no block.
    int GetCaretOffsetAt(int block, CDPoint point);

private:
    // The block of the page under the point; -1 for none.
    int BlockAt(CDPoint point, int page, double tolerance);
    // A block of the defaults at point (the current colour).
    CTextBlock NewBlock(int page, CDPoint point);
    // Starts the block the press on nothing left pending, before the first character goes in.
    void StartPendingBlock(int page);
    // The highlight off, the stretch from the press to offset selected, the highlight on again.
    void DragTo(CWnd* view, int offset, int page);
    void SendCaretAt(CWnd* view, CDPoint point, double size, bool vertical);
    // The block's frame as a matrix; false (and the matrix unchanged) for an unframed block.
    static bool GetFrame(const CTextBlock& block, CMatric& frame);
    // The boundary nearest q in the block's unframed layout.
    int OffsetAtPlain(int block, CDPoint q);
    // Arrows, Home and End move the caret; 1 when it moved.
    int MoveCaretByKey(CWnd* view, UINT key, int page);
    // The highlight of the selected stretch drawn in XOR on the view's client area.
    void ToggleHighlight(CWnd* view, int page);
    HWND m_outputView = nullptr; // the window whose converter m_pOutput is
    CDrawOutput* m_pOutput = nullptr; // the converter of the last event
    bool m_pending = false;           // a press on nothing waits for its first character
    CDPoint m_pendingAt;
    int m_pendingPage = 0;
    bool m_dragging = false;
    int m_anchor = 0; // the caret offset of the press

private:
    // Records the current block's contents in the owner's open undo group.
    void RecordActiveBlock(int page);
    // One character of a kept layout: its cell before the block's frame, and its rings in the kept set.
    struct KeptGlyph {
        int offset, bytes;
        CDPoint cell;
        double advance;
        int firstRing, ringsAdded, ringsCounted;
        CDRect box = CDRect(0, 0, 0, 0); // of its outlines, laid out; for a character without any, none
    };
    // What a layout is asked for beyond its cells and rectangle: nothing more (Cells: a layout not made yet
    // is made with its outlines), its outlines (Rings), or the outline the outputs take (Pure).
    enum class Outline { Cells, Rings, Pure };
    // What a layout was made of, the layout itself and when it was last used.
    struct Kept {
        std::string text;
        FONTSTRUCT font{};
        EDITINFO info{};
        CDPoint origin;
        tagSTRINGINPUT arc{};
        int relGraph = -1;
        std::vector<tagFIGURE> curve; // the related graph's first ring, for text along a graphic
        unsigned generation = 0;
        bool made = false;

        std::vector<KeptGlyph> glyphs; // in byte offset order
        CRingArray rings;              // framed, glyph after glyph, when ringsMade (else empty and the
                                       // glyphs' ring ranges are not set)
        bool ringsMade = false;
        std::unique_ptr<CRingArray> pure; // the output outline (GetKeptPureTextRings), once asked for
        int pureColour = 0;               // the colour its ring attributes hold
        int ringCount = 0;                // as GetTextRings counts them
        CDRect rect;
        unsigned long long used = 0;
        long long Figures() const {
            return rings.m_FigureArray.GetSizes() + (pure ? pure->m_FigureArray.GetSizes() : 0);
        }
    };
    // The block's kept layout, made again when it is stale, with the outline asked for; null for a block
    // not held.
    Kept* KeptLayout(int block, Outline want);
    // Lays the block out into kept: its cells and rectangle, with its outlines when rings is set and its
    // output outline when pure is set (a kept output outline stays when pure is not set).
    void BuildLayout(const CTextBlock& b, Kept& kept, bool rings, bool pure);
    // Lets the least recently used layouts other than keep go while the kept figures pass their budget.
    void KeepWithinBudget(const Kept* keep);
    // The caret's point for a byte offset of the block, before its frame.
    CDPoint GetPlainCaretPoint(int block, int caret);
    // The same from the block's kept layout; linesBefore, when not -1, is the number of line feeds before
    // the caret's line (counted here otherwise).
    static CDPoint PlainCaretPoint(const CTextBlock& block, const Kept& kept, int caret, int linesBefore);
    // Applies one change list entry; 1 when it changed something.
    int ApplyWordInfo(CTextBlock& b, const tagWORDINFO& w);
    int Insert(const char* bytes, int count);
    void SendCaret(CWnd* view);
    int NewElement(CTextBlock&& block);

    CEleSet* m_pEleSet;
    CTextFontMetric m_fonts;
    std::vector<std::unique_ptr<Kept>> m_kept; // by block index
    long long m_keptFigures = 0;                // figures held by all kept layouts
    unsigned long long m_keptTick = 0;          // counts uses, for letting the least recent layout go
    CTextBlock m_default;
    int m_active = -1;
    int m_editMode = 0;
    int m_slctShown = 0;
    int m_selFrom = 0, m_selTo = 0; // the selected stretch of the current block, bytes
    std::string m_copied;            // the clipboard text
    BYTE m_lead = 0; // a lead byte waiting for its trail
};
