// The text set: blocks, typing with the double-byte rules, attributes, layout and conversion to graphs.
#include "textset.h"

#include "eleset.h"
#include "figuregeom.h"
#include "graphset.h"
#include "pathposition.h"
#include "realequal.h"
#include "truetypering.h"
#include "undoredo.h"
#include "userfont.h"
#include "wholenumber.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

constexpr double kEm = 1000.0;  // font units of the outlines asked for
constexpr double kPi = 3.14159265358979323846;

bool IsLead(unsigned char c) { return c >= 0x80; }

// The letters of a block changed in place: the paths of its element are worked out again over them.
void ReworkPaths(CEleSet* set, int block) {
    const int element = set ? set->GetTextRelEleID(block) : -1;
    if (element >= 0)
        set->RecalcElePaths(element);
}

// Byte length of the character at offset i (a lead byte at the end of the text counts alone).
int CharBytes(const std::string& s, size_t i) {
    return IsLead((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
}

// The character offsets of s in order.
std::vector<int> CharStarts(const std::string& s) {
    std::vector<int> starts;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i))
        starts.push_back((int)i);
    return starts;
}

// The start of the character before offset pos.
int PrevChar(const std::string& s, int pos) {
    int prev = 0;
    for (size_t i = 0; (int)i < pos; i += CharBytes(s, i))
        prev = (int)i;
    return prev;
}

bool HasFrame(const EDITINFO& info) {
    return !IsExactZero(info.dFrame[0]) || !IsExactZero(info.dFrame[1]) || !IsExactZero(info.dFrame[2]) ||
           !IsExactZero(info.dFrame[3]);
}

// A frame that keeps a block a block: finite, its axes not shrunk to nothing nor laid onto one line.
bool NotFlat(const double* f) {
    const double xLen = std::hypot(f[0], f[1]), yLen = std::hypot(f[2], f[3]);
    return std::isfinite(xLen) && std::isfinite(yLen) && xLen > GEOM_EPS && yLen > GEOM_EPS &&
           std::fabs(f[0] * f[3] - f[1] * f[2]) > 1e-9 * xLen * yLen;
}

bool IsStraight(const CTextBlock& b) { return b.info.nAdvDrct >= TEXT_ADV_RIGHT && b.info.nAdvDrct <= TEXT_ADV_UP; }

// The point the block's frame turns about.
CDPoint Anchor(const CTextBlock& b) { return b.info.nAdvDrct == TEXT_ADV_ARC ? CDPoint(b.arc.ptCentre) : b.origin; }

// Whether the block's layout is framed (text along a graphic follows the graphic alone).
bool Framed(const CTextBlock& b) { return b.info.nAdvDrct != TEXT_ADV_GRAPH && HasFrame(b.info); }

// The frame as a matrix about the anchor: p -> a + (p - a) F.
CMatric FrameMatric(const CTextBlock& b) {
    const double* f = b.info.dFrame;
    const CDPoint a = Anchor(b);
    CMatric m;
    m.SetData(0, 0, f[0]);
    m.SetData(0, 1, f[1]);
    m.SetData(1, 0, f[2]);
    m.SetData(1, 1, f[3]);
    m.SetData(2, 0, a.x - (a.x * f[0] + a.y * f[2]));
    m.SetData(2, 1, a.y - (a.x * f[1] + a.y * f[3]));
    return m;
}

void ShiftBlock(CTextBlock& b, const CDPoint& offset) {
    b.origin += offset;
    b.arc.ptCentre = CDPoint(b.arc.ptCentre) + offset;
}

// A ring walked by length: the point and the unit direction at a distance from its start, carried on
// straight past either end along the direction there.
class RingWalk {
public:
    explicit RingWalk(CFigureArray& figs) {
        for (int k = 0; k < figs.GetSizes(); ++k) {
            const tagFIGURE f = figs.GetAt(k);
            const double len = GetLineLength(f);
            if (len > GEOM_EPS && std::isfinite(len)) {
                m_figs.push_back(f);
                m_lengths.push_back(len);
                m_total += len;
            }
        }
    }
    bool Empty() const { return m_figs.empty(); }
    double Length() const { return m_total; }
    void At(double s, CDPoint& point, CDPoint& dir) const {
        size_t k = 0;
        double run = 0;
        while (k + 1 < m_figs.size() && s > run + m_lengths[k]) {
            run += m_lengths[k];
            ++k;
        }
        const double inside = std::clamp(s - run, 0.0, m_lengths[k]);
        CDPoint d;
        GetFigurePoint(m_figs[k], point, d, inside);
        const double n = std::hypot(d.x, d.y);
        dir = n > 0 ? CDPoint(d.x / n, d.y / n) : CDPoint(1, 0);
        const double beyond = s - run - inside; // before the start or past the end
        point = CDPoint(point.x + dir.x * beyond, point.y + dir.y * beyond);
    }

private:
    std::vector<tagFIGURE> m_figs;
    std::vector<double> m_lengths;
    double m_total = 0;
};

} // namespace

// A memory DC with the block's installed font at 1000 units an em.
struct CTextFontMetric::FontDc {
    CDC dc;
    CFont font;
    CFont* old = nullptr;
    TEXTMETRIC tm{};
    explicit FontDc(const char* face) {
        dc.CreateCompatibleDC(nullptr);
        font.CreateFont(-WholeWithin<int>(kEm, WHOLE_TRUNCATE, 0), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                        DEFAULT_CHARSET, 0, 0, 0, 0, face);
        old = dc.SelectObject(&font);
        dc.GetTextMetrics(&tm);
    }
    ~FontDc() { dc.SelectObject(old); }
};

namespace {

std::string FontKey(const CTextBlock& b) {
    char name[FONT_NAME_SIZE + 1] = {};
    std::memcpy(name, b.font.szFontName, FONT_NAME_SIZE);
    return std::string(name);
}

} // namespace

// ---- Fonts ----

// The kept shapes of one font: single-byte characters in a table, double-byte ones by code.
struct CTextFontMetric::FontShapes {
    std::unique_ptr<CharShape> single[256];
    std::unordered_map<unsigned, std::unique_ptr<CharShape>> wide;
};

void CTextFontMetric::ForgetShapes() {
    m_shapes.clear();
    m_lastShapes = nullptr;
    ++m_generation;
}

const CTextFontMetric::CharShape& CTextFontMetric::GetCharShape(const CTextBlock& b, const char* ch, int bytes) {
    const bool user = b.font.nGroup == FONT_GROUP_USER;
    const char* name = b.font.szFontName;
    const size_t length = strnlen(name, FONT_NAME_SIZE);
    if (!m_lastShapes || m_lastKey.first != user || m_lastKey.second.compare(0, std::string::npos, name, length) != 0) {
        m_lastKey = {user, std::string(name, length)};
        std::shared_ptr<FontShapes>& shapes = m_shapes[m_lastKey];
        if (!shapes)
            shapes = std::make_shared<FontShapes>();
        m_lastShapes = shapes.get();
    }
    const unsigned char b0 = (unsigned char)ch[0];
    std::unique_ptr<CharShape>& slot =
        bytes > 1 ? m_lastShapes->wide[b0 << 8 | (unsigned char)ch[1]] : m_lastShapes->single[b0];
    if (!slot) {
        auto shape = std::make_unique<CharShape>();
        shape->ok = ReadCharOutline(b, ch, bytes, shape->rings, shape->advance, shape->ascent);
        slot = std::move(shape);
    }
    return *slot;
}

int CTextFontMetric::GetCharOutline(const CTextBlock& b, const char* ch, int bytes, CRingArray& out,
                                    double& advance, double& ascent) {
    const CharShape& shape = GetCharShape(b, ch, bytes);
    out.Add(const_cast<CRingArray&>(shape.rings));
    advance = shape.advance;
    ascent = shape.ascent;
    return shape.ok;
}

int CTextFontMetric::ReadCharOutline(const CTextBlock& b, const char* ch, int bytes, CRingArray& out,
                                     double& advance, double& ascent) {
    char name[FONT_NAME_SIZE + 1] = {};
    std::memcpy(name, b.font.szFontName, FONT_NAME_SIZE);
    if (b.font.nGroup == FONT_GROUP_USER) {
        auto file = m_userFonts.find(name);
        if (file != m_userFonts.end()) {
            auto head = m_heads.find(name);
            if (head == m_heads.end()) {
                TEXTMETRIC tm{};
                const int count = ReadFontHead(file->second, tm, 0);
                head = m_heads.emplace(name, std::make_pair(count, tm)).first;
            }
            const TEXTMETRIC& tm = head->second.second;
            if (head->second.first > 0) {
                const int em = tm.tmHeight - tm.tmInternalLeading > 0 ? tm.tmHeight - tm.tmInternalLeading : tm.tmHeight;
                const double k = kEm / em;
                const int code = (unsigned char)ch[0] + (bytes > 1 ? 256 * (unsigned char)ch[1] : 0);
                CRingArray glyph;
                const int adv = ReadNewFontWord(glyph, file->second, code, head->second.first);
                ascent = tm.tmAscent * k;
                advance = (adv >= 0 ? adv : em / 2) * k;
                if (adv < 0)
                    return 0;
                glyph.Stretch(CDPoint(0, 0), k, k);
                out.Add(glyph);
                return 1;
            }
        }
        // A user font that is not known, or not readable, falls back to the default face below.
    }
    // A user font that fell back has a DC of the default face of its own, apart from an installed face
    // of the same name.
    const bool fallback = b.font.nGroup == FONT_GROUP_USER;
    std::shared_ptr<FontDc>& f = m_dcs[fallback ? std::string() : FontKey(b)];
    if (!f)
        f = std::make_shared<FontDc>(fallback ? "" : name);
    ascent = f->tm.tmAscent;
    advance = f->dc.GetTextExtent(ch, bytes).cx;
    std::string text(ch, (size_t)bytes);
    CRingArray glyph;
    POINT origin{0, 0};
    const int ok = GetTTFTextBorder(glyph, &f->dc, origin, (unsigned char*)text.data(), bytes);
    out.Add(glyph);
    return ok && glyph.GetRingNumbers() > 0 ? 1 : 0;
}

// ---- Blocks ----

void CTextSet::SetDefaultSize(double width, double height) {
    if (width > 0 && height > 0)
        m_default.info.dCharWidth = width, m_default.info.dCharHeight = height;
}

int CTextSet::NewElement(CTextBlock&& block) {
    const int page = block.page;
    const int index = Append(std::make_unique<CTextBlock>(std::move(block)));
    return m_pEleSet ? m_pEleSet->AddAnEle(ELESET_TEXT, index, page, 0) : index;
}

int CTextSet::AddNewTextBlock(CWnd*, CDrawOutput*, int page, CDPoint point, const char* text) {
    if (!text || !*text)
        return -1;
    CTextBlock b = NewBlock(page, point);
    b.text = text;
    b.caret = (int)b.text.size();
    return NewElement(std::move(b));
}

int CTextSet::Duplicate(int index) {
    CTextBlock* b = GetItem(index);
    return b ? Append(std::make_unique<CTextBlock>(*b)) : -1;
}

int CTextSet::AdoptBlock(const CTextBlock& block) { return Append(std::make_unique<CTextBlock>(block)); }

// ---- Active block and edit mode ----

int CTextSet::SetActiveBlock(int index) {
    CTextBlock* b = GetItem(index);
    if (!b)
        return 0;
    m_active = index;
    m_editMode = 1;
    m_lead = 0;
    m_selFrom = m_selTo = 0;
    b->caret = (int)b->text.size();
    return 1;
}

int CTextSet::GetCaretOffset() const {
    CTextBlock* b = const_cast<CTextSet*>(this)->GetItem(m_active);
    return b ? b->caret : -1;
}

// ---- Typing ----

int CTextSet::Insert(const char* bytes, int count) {
    CTextBlock* b = GetItem(m_active);
    if (!b || count <= 0)
        return 0;
    b->text.insert((size_t)b->caret, bytes, (size_t)count);
    b->caret += count;
    return 1;
}

int CTextSet::InputChar(CWnd* view, CDrawOutput*, UINT ch, UINT repeat, UINT, int page) {
    if (ch == 13 || ch >= 0x20)
        StartPendingBlock(page);
    CTextBlock* b = GetItem(m_active);
    if (!b || !m_editMode)
        return 0;
    m_selFrom = m_selTo = 0; // typing ends a selection
    int changed = 0;
    if (repeat == 0)
        repeat = 1;
    const unsigned char c = (unsigned char)ch;
    // The block's contents kept for undo before a letter goes in or out (a lead byte waits for its trail).
    if (m_lead || (ch == 8 && b->caret > 0) || ch == 13 || ch > 0xFF || (!IsLead(c) && c >= 0x20)) {
        RecordActiveBlock(page);
        b = GetItem(m_active); // recording adds an entry to the store
    }
    if (m_lead) {
        // The trail byte of a double-byte character: both go in together.
        const char pair[2] = {(char)m_lead, (char)c};
        m_lead = 0;
        for (UINT k = 0; k < repeat; ++k)
            changed |= Insert(pair, 2);
    } else if (ch == 8) {
        for (UINT k = 0; k < repeat && b->caret > 0; ++k) {
            const int prev = PrevChar(b->text, b->caret);
            b->text.erase((size_t)prev, (size_t)(b->caret - prev));
            b->caret = prev;
            changed = 1;
        }
    } else if (ch == 13) {
        for (UINT k = 0; k < repeat; ++k)
            changed |= Insert("\n", 1);
    } else if (ch > 0xFF) {
        // A double-byte character delivered whole: lead in the low byte, trail in the high byte.
        const char pair[2] = {(char)(ch & 0xFF), (char)((ch >> 8) & 0xFF)};
        for (UINT k = 0; k < repeat; ++k)
            changed |= Insert(pair, 2);
    } else if (IsLead(c)) {
        m_lead = c;
    } else if (c >= 0x20) {
        const char one = (char)c;
        for (UINT k = 0; k < repeat; ++k)
            changed |= Insert(&one, 1);
    }
    if (changed) {
        ReworkPaths(m_pEleSet, m_active);
        SendCaret(view);
    }
    return changed;
}

int CTextSet::InputString(CWnd* view, CDrawOutput*, const char* text, int bytes, int page) {
    if (text && bytes > 0 && *text)
        StartPendingBlock(page);
    if (!text || bytes <= 0 || !GetItem(m_active) || !m_editMode)
        return 0;
    // Up to the terminator, and never half a character at the end.
    std::string s(text, (size_t)bytes);
    s = s.substr(0, std::strlen(s.c_str()));
    if (!s.empty() && IsLead((unsigned char)s.back()) && CharBytes(s, (size_t)PrevChar(s, (int)s.size())) == 1)
        s.pop_back();
    std::string clean;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i)) {
        if (s[i] == '\r')
            clean += '\n';
        else if ((unsigned char)s[i] >= 0x20 || s[i] == '\n')
            clean.append(s, i, (size_t)CharBytes(s, i));
    }
    m_lead = 0;
    m_selFrom = m_selTo = 0;
    if (!clean.empty())
        RecordActiveBlock(page);
    const int changed = Insert(clean.data(), (int)clean.size());
    if (changed) {
        ReworkPaths(m_pEleSet, m_active);
        SendCaret(view);
    }
    return changed;
}

CDPoint CTextSet::GetCaretPoint() {
    CTextBlock* b = GetItem(m_active);
    if (!b)
        return CDPoint(0, 0);
    const CDPoint plain = GetPlainCaretPoint(m_active, b->caret);
    return Framed(*b) ? plain * FrameMatric(*b) : plain;
}

CDPoint CTextSet::GetPlainCaretPoint(int block, int caret) {
    const Kept* k = KeptLayout(block, Outline::Cells);
    return k ? PlainCaretPoint(*GetItem(block), *k, caret, -1) : CDPoint(0, 0);
}

CDPoint CTextSet::PlainCaretPoint(const CTextBlock& block, const Kept& k, int caret, int linesBefore) {
    const CTextBlock* b = &block;
    const std::vector<KeptGlyph>& glyphs = k.glyphs;
    // The glyphs stand in offset order: the one at the caret, or the last one before it.
    auto at = std::lower_bound(glyphs.begin(), glyphs.end(), caret,
                               [](const KeptGlyph& g, int offset) { return g.offset < offset; });
    if (at != glyphs.end() && at->offset == caret)
        return at->cell;
    // At a line end: after the line's last character, or the start of the next line.
    const bool vertical = b->info.nAdvDrct == TEXT_ADV_DOWN || b->info.nAdvDrct == TEXT_ADV_UP;
    const KeptGlyph* last = at == glyphs.begin() ? nullptr : &*(at - 1);
    const int lineStart = caret == 0 ? 0 : (int)b->text.rfind('\n', (size_t)caret - 1) + 1;
    if (!last || last->offset < lineStart) {
        // An empty line: its place below (or beside) the lines before it.
        int line = linesBefore;
        if (line < 0) {
            line = 0;
            for (int i = 0; i < lineStart; ++i)
                line += b->text[(size_t)i] == '\n';
        }
        const double pitch = (vertical ? b->info.dCharWidth : b->info.dCharHeight) * (1 + b->info.dLineSpace);
        return vertical ? CDPoint(b->origin.x - line * pitch, b->origin.y) : CDPoint(b->origin.x, b->origin.y + line * pitch);
    }
    return vertical ? CDPoint(last->cell.x, last->cell.y + last->advance) : CDPoint(last->cell.x + last->advance, last->cell.y);
}

void CTextSet::SendCaret(CWnd* view) {
    CTextBlock* b = GetItem(m_active);
    if (!view || !b || !view->GetSafeHwnd())
        return;
    const bool vertical = b->info.nAdvDrct == TEXT_ADV_DOWN || b->info.nAdvDrct == TEXT_ADV_UP;
    double size = vertical ? b->info.dCharWidth : b->info.dCharHeight;
    if (Framed(*b)) // the caret's extent as the frame draws it
        size *= vertical ? std::hypot(b->info.dFrame[0], b->info.dFrame[1]) : std::hypot(b->info.dFrame[2], b->info.dFrame[3]);
    SendCaretAt(view, GetCaretPoint(), size, vertical);
}

void CTextSet::SendCaretAt(CWnd* view, CDPoint pt, double size, bool vertical) {
    if (!view || !view->GetSafeHwnd())
        return;
    view->SendMessage(vertical ? WM_CHANGECARETWIDTH : WM_CHANGECARETHEIGHT, 0, (LPARAM)&size);
    view->SendMessage(WM_CHANGECARETPOS, 0, (LPARAM)&pt);
}

bool CTextSet::GetFrame(const CTextBlock& b, CMatric& frame) {
    if (!Framed(b))
        return false;
    frame = FrameMatric(b);
    return true;
}

void CTextSet::CreateCaret(CWnd* view) { SendCaret(view); }

void CTextSet::DestroyCaret(CWnd* view) {
    if (view && view->GetSafeHwnd())
        view->SendMessage(WM_DESTROYCARET, 0, 0);
}

// ---- Attributes ----

int CTextSet::ChangeFontType(CWnd* view, const FONTSTRUCT& font) {
    const int changed = ChangeFontType(view, font, m_active);
    if (changed)
        m_default.font = font;
    return changed;
}

int CTextSet::ChangeFontType(CWnd*, const FONTSTRUCT& font, int block) {
    CTextBlock* b = GetItem(block);
    if (!b || std::memcmp(&b->font, &font, sizeof font) == 0)
        return 0;
    b->font = font;
    return 1;
}

int CTextSet::ApplyWordInfo(CTextBlock& b, const tagWORDINFO& w) {
    auto setD = [](double& field, double v) {
        if (!std::isfinite(v) || ExactlyEqual(field, v))
            return 0;
        field = v;
        return 1;
    };
    auto setI = [](int& field, int v) {
        if (field == v)
            return 0;
        field = v;
        return 1;
    };
    switch (w.wCode) {
    case WORDATTR_LINEALIGN: {
        const int code = (INT16)w.value.w;
        return code == 0 || code == 1 || code == 2 || code == 4 ? setI(b.info.nLineAlign, code) : 0;
    }
    case WORDATTR_ABSSIZE: return setI(b.info.nAbsSize, w.value.w ? 1 : 0);
    case WORDATTR_WORDSPACE: return setD(b.info.dWordSpace, w.value.d);
    case WORDATTR_LINESPACE: return setD(b.info.dLineSpace, w.value.d);
    case WORDATTR_SLANT: return std::fabs(w.value.d) <= 89 * kPi / 180 + 1e-9 ? setD(b.info.dSlant, w.value.d) : 0;
    case WORDATTR_WIDTH: return w.value.d > 0 ? setD(b.info.dCharWidth, w.value.d) : 0;
    case WORDATTR_HEIGHT: return w.value.d > 0 ? setD(b.info.dCharHeight, w.value.d) : 0;
    case WORDATTR_BASELINE: return setD(b.info.dBaseLine, w.value.d);
    case WORDATTR_BORDER: return w.value.d >= 0 ? setD(b.info.dBorder, w.value.d) : 0;
    case WORDATTR_LETTERCASE: {
        if (w.value.n < 0 || w.value.n > 2 || b.info.nLetterCase == w.value.n)
            return 0;
        b.info.nLetterCase = w.value.n;
        return 1;
    }
    default: return 0; // a code the set does not know changes nothing
    }
}

int CTextSet::ChangeFontInfo(CWnd* view, tagWORDINFO* list, int count) {
    return ChangeFontInfo(view, m_active, list, count);
}

int CTextSet::ChangeFontInfo(CWnd*, int block, tagWORDINFO* list, int count) {
    CTextBlock* b = GetItem(block);
    if (!b || !list)
        return 0;
    int changed = 0;
    for (int i = 0; i < count; ++i)
        changed |= ApplyWordInfo(*b, list[i]);
    return changed;
}

int CTextSet::SetCurrAdvDrct(int element, int drct) { return SetBlockAdvDrct(element, m_active, drct); }

int CTextSet::SetBlockAdvDrct(int, int block, int drct) {
    CTextBlock* b = GetItem(block);
    if (!b || drct < TEXT_ADV_RIGHT || drct > TEXT_ADV_UP || b->info.nAdvDrct == drct)
        return 0;
    b->SetAdvDrct(drct);
    return 1;
}

int CTextSet::SetCurrAdvToArc(tagSTRINGINPUT* arc) {
    int element = m_pEleSet ? m_pEleSet->GetTextRelEleID(m_active) : -1;
    return SetBlockAdvToArc(m_active, arc, element);
}

int CTextSet::SetBlockAdvToArc(int block, tagSTRINGINPUT* arc, int& element) {
    CTextBlock* b = GetItem(block);
    if (!b || !arc || !(arc->dRadius > 0) || !std::isfinite(arc->dStartAngle))
        return 0;
    if (b->info.nAdvDrct == TEXT_ADV_ARC && std::memcmp(&b->arc, arc, sizeof *arc) == 0 && !HasFrame(b->info))
        return 0;
    b->arc = *arc;
    b->SetAdvDrct(TEXT_ADV_ARC);
    std::fill(std::begin(b->info.dFrame), std::end(b->info.dFrame), 0.0); // the arc given is where the text goes
    if (m_pEleSet)
        element = m_pEleSet->GetTextRelEleID(block);
    return 1;
}

int CTextSet::SetBlockAlongGraph(int block, int graph) {
    CTextBlock* b = GetItem(block);
    if (!b || !m_pEleSet || !m_pEleSet->GetGraphSet()->GetItem(graph))
        return 0;
    if (b->info.nAdvDrct == TEXT_ADV_GRAPH && b->relGraph == graph)
        return 0;
    b->SetAdvDrct(TEXT_ADV_GRAPH);
    b->relGraph = graph;
    return 1;
}

int CTextSet::SetCurrAlignStyle(int style) { return SetBlockAlignStyle(m_active, style); }

int CTextSet::SetBlockAlignStyle(int block, int style) {
    CTextBlock* b = GetItem(block);
    if (!b || !(style == 0 || style == 1 || style == 2 || style == 4) || b->info.nBlockAlign == style)
        return 0;
    b->info.nBlockAlign = style;
    return 1;
}

int CTextSet::SetCurrSize(double width, double height) {
    const int changed = SetBlockSize(m_active, width, height);
    if (changed)
        SetDefaultSize(width, height);
    return changed;
}

int CTextSet::SetBlockSize(int block, double width, double height) {
    CTextBlock* b = GetItem(block);
    if (!b || !(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height) ||
        (ExactlyEqual(b->info.dCharWidth, width) && ExactlyEqual(b->info.dCharHeight, height)))
        return 0;
    b->info.dCharWidth = width;
    b->info.dCharHeight = height;
    return 1;
}

int CTextSet::ChangeColor(CWnd*, int index, COLORREF) {
    CTextBlock* b = GetItem(m_active);
    if (!b || index < 0 || b->colour == index)
        return 0;
    b->colour = index;
    return 1;
}

// ---- Content ----

int CTextSet::GetTextPara(int block, CString& text) {
    CTextBlock* b = GetItem(block);
    if (!b)
        return 0;
    text = b->text.c_str();
    return 1;
}

int CTextSet::GetWordLength(const char* text) {
    if (!text)
        return 0;
    return (int)CharStarts(text).size();
}

int CTextSet::ReplaceTextContent(CWnd*, int block, const char* text, int sameCount) {
    CTextBlock* b = GetItem(block);
    if (!b || !text || b->text == text)
        return 0;
    const int caretChar = GetWordLength(b->text.substr(0, (size_t)b->caret).c_str());
    b->text = text;
    b->caret = (int)b->text.size();
    if (sameCount) {
        const std::vector<int> starts = CharStarts(b->text);
        if (caretChar < (int)starts.size())
            b->caret = starts[(size_t)caretChar];
    }
    return 1;
}

int CTextSet::GetRelativeGraphID(int block) {
    CTextBlock* b = GetItem(block);
    return b && b->info.nAdvDrct == TEXT_ADV_GRAPH ? b->relGraph : -1;
}

int CTextSet::GetRelTextIDs(int graph, CWordArray& blocks) {
    int count = 0;
    for (int i = 0; i < GetSize(); ++i) {
        const CTextBlock* b = GetItem(i);
        if (b->info.nAdvDrct == TEXT_ADV_GRAPH && b->relGraph == graph && m_pEleSet && m_pEleSet->GetTextRelEleID(i) >= 0) {
            blocks.Add((WORD)i);
            ++count;
        }
    }
    return count;
}

// ---- Layout ----

CTextSet::~CTextSet() = default;

namespace {

// The curve a block along a graphic follows, as its graph entry holds it now.
void CurveOf(const CTextBlock& b, CEleSet* set, std::vector<tagFIGURE>& out) {
    out.clear();
    if (b.info.nAdvDrct != TEXT_ADV_GRAPH || !set)
        return;
    CGraphItem* item = set->GetGraphSet()->GetItem(b.relGraph);
    if (!item || item->rings.GetRingNumbers() == 0)
        return;
    CFigureArray ring;
    item->rings.GetRing(ring, 0);
    out.reserve((size_t)ring.GetSizes());
    for (int k = 0; k < ring.GetSizes(); ++k)
        out.push_back(ring.GetAt(k));
}

bool SameFigures(const std::vector<tagFIGURE>& a, const std::vector<tagFIGURE>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(tagFIGURE)) == 0);
}

// The layouts kept together hold at most this many figures (about 290 MB); past it the least recently
// used layouts are let go and made again when asked for.
constexpr long long kKeptFiguresBudget = 1LL << 22;

} // namespace

CTextSet::Kept* CTextSet::KeptLayout(int block, Outline want) {
    const CTextBlock* b = GetItem(block);
    if (!b)
        return nullptr;
    if ((size_t)block >= m_kept.size())
        m_kept.resize((size_t)block + 1);
    std::unique_ptr<Kept>& slot = m_kept[(size_t)block];
    std::vector<tagFIGURE> curve;
    CurveOf(*b, m_pEleSet, curve);
    // Byte comparisons: a value changed in any way (a -0 for a 0 too) makes the layout again.
    const bool fresh = slot && slot->made && slot->generation == m_fonts.GetGeneration() && slot->text == b->text &&
                       std::memcmp(&slot->font, &b->font, sizeof b->font) == 0 &&
                       std::memcmp(&slot->info, &b->info, sizeof b->info) == 0 &&
                       std::memcmp(&slot->origin, &b->origin, sizeof b->origin) == 0 &&
                       std::memcmp(&slot->arc, &b->arc, sizeof b->arc) == 0 && slot->relGraph == b->relGraph &&
                       SameFigures(slot->curve, curve);
    if (!fresh) {
        if (slot)
            m_keptFigures -= slot->Figures();
        slot = std::make_unique<Kept>(); // a new set: the old one's blocks go back at once
        BuildLayout(*b, *slot, want != Outline::Pure, want == Outline::Pure);
        slot->curve = std::move(curve);
        m_keptFigures += slot->Figures();
        KeepWithinBudget(slot.get());
    } else if (want == Outline::Rings && !slot->ringsMade) {
        // Laid out for its output outline alone: laid out again, the same figures, now kept too.
        m_keptFigures -= slot->Figures();
        BuildLayout(*b, *slot, true, false);
        m_keptFigures += slot->Figures();
        KeepWithinBudget(slot.get());
    } else if (want == Outline::Pure && !slot->pure) {
        // The output outline made from the kept outlines, ring by ring as the layout makes it.
        slot->pure = std::make_unique<CRingArray>();
        slot->pureColour = b->colour;
        CFigureArray figures;
        for (int r = 0; r < slot->rings.GetRingNumbers(); ++r) {
            slot->rings.GetRing(figures, r);
            const int before = slot->pure->GetRingNumbers();
            slot->pure->AddNewPureRing(figures);
            if (slot->pure->GetRingNumbers() > before)
                slot->pure->SetRingAttr(before, b->colour);
        }
        m_keptFigures += slot->pure->m_FigureArray.GetSizes();
        KeepWithinBudget(slot.get());
    }
    if (want == Outline::Pure && slot->pureColour != b->colour) {
        // The colour is no part of the layout: only the attributes change.
        slot->pure->SetInitRingAttr(b->colour);
        slot->pureColour = b->colour;
    }
    slot->used = ++m_keptTick;
    return slot.get();
}

void CTextSet::KeepWithinBudget(const Kept* keep) {
    // Over the budget, the least recently used other layouts go.
    while (m_keptFigures > kKeptFiguresBudget) {
        std::unique_ptr<Kept>* oldest = nullptr;
        for (std::unique_ptr<Kept>& k : m_kept)
            if (k && k.get() != keep && (!oldest || k->used < (*oldest)->used))
                oldest = &k;
        if (!oldest)
            break;
        m_keptFigures -= (*oldest)->Figures();
        oldest->reset();
    }
}

namespace {

// Copies count rings of from, the first at first, onto the end of to with their attributes, as
// CRingArray::Add copies a ring (a ring without figures is not copied).
void CopyRings(CRingArray& from, int first, int count, CRingArray& to, CFigureArray& figures) {
    for (int r = first; r < first + count; ++r) {
        from.GetRing(figures, r);
        const int before = to.GetRingNumbers();
        to.AddNewRing(figures);
        if (to.GetRingNumbers() > before)
            to.SetRingAttr(before, from.GetRingAttr(r));
    }
}

} // namespace

void CTextSet::LayoutBlock(int block, std::vector<Glyph>& glyphs) {
    glyphs.clear();
    Kept* k = KeptLayout(block, Outline::Rings);
    if (!k)
        return;
    CMatric frame;
    const bool framed = GetFrame(*GetItem(block), frame);
    CFigureArray figures;
    glyphs.reserve(k->glyphs.size());
    for (const KeptGlyph& kg : k->glyphs) {
        Glyph g;
        g.offset = kg.offset;
        g.bytes = kg.bytes;
        g.advance = kg.advance;
        g.cell = framed ? kg.cell * frame : kg.cell;
        CopyRings(k->rings, kg.firstRing, kg.ringsAdded, *g.rings, figures);
        glyphs.push_back(std::move(g));
    }
}

void CTextSet::BuildLayout(const CTextBlock& b, Kept& k, bool keepRings, bool keepPure) {
    k.text = b.text;
    k.font = b.font;
    k.info = b.info;
    k.origin = b.origin;
    k.arc = b.arc;
    k.relGraph = b.relGraph;
    k.generation = m_fonts.GetGeneration();
    k.made = true;
    k.glyphs.clear();
    k.ringCount = 0;
    k.rings.RemoveAll();
    k.ringsMade = keepRings;
    if (keepPure) {
        k.pure = std::make_unique<CRingArray>();
        k.pureColour = b.colour;
    }
    CFigureArray figures; // one ring's, for the output outline

    const double s = b.info.dCharHeight / kEm, sx = b.info.dCharWidth / kEm;
    const bool vertical = b.info.nAdvDrct == TEXT_ADV_DOWN || b.info.nAdvDrct == TEXT_ADV_UP;
    const bool curved = b.info.nAdvDrct == TEXT_ADV_ARC || b.info.nAdvDrct == TEXT_ADV_GRAPH;
    std::string text = b.text;
    if (b.info.nLetterCase)
        for (size_t i = 0; i < text.size(); i += CharBytes(text, i))
            if (!IsLead((unsigned char)text[i]))
                text[i] = (char)(b.info.nLetterCase == 1 ? std::toupper((unsigned char)text[i]) : std::tolower((unsigned char)text[i]));

    // Lines of characters with their kept shapes and their advances in mm.
    struct Raw {
        int offset, bytes;
        const CTextFontMetric::CharShape* shape;
        double advance;
    };
    std::vector<std::vector<Raw>> lines(1);
    for (size_t i = 0; i < text.size(); i += CharBytes(text, i)) {
        if (text[i] == '\n') {
            if (curved) {
                // Text on a curve is one line: a line break stands as a space.
            } else {
                lines.emplace_back();
                continue;
            }
        }
        Raw r;
        r.offset = (int)i;
        r.bytes = CharBytes(text, i);
        const char* ch = text[i] == '\n' ? " " : text.data() + i;
        r.shape = &m_fonts.GetCharShape(b, ch, text[i] == '\n' ? 1 : r.bytes);
        r.advance = vertical ? b.info.dCharHeight : r.shape->advance * sx;
        lines.back().push_back(r);
    }
    const double gap = (vertical ? b.info.dCharHeight : b.info.dCharWidth) * b.info.dWordSpace;
    auto lineLength = [&](const std::vector<Raw>& line) {
        double l = 0;
        for (const Raw& r : line)
            l += r.advance;
        return line.empty() ? 0.0 : l + gap * (double)(line.size() - 1);
    };
    double longest = 0;
    for (const auto& line : lines)
        longest = std::max(longest, lineLength(line));
    const double pitch = (vertical ? b.info.dCharWidth : b.info.dCharHeight) * (1 + b.info.dLineSpace);

    double arcPos = 0; // length run along the arc or the curve
    // The curve of text along a graphic: the graph entry's first ring, turned round when the text is
    // written against it.
    CFigureArray ring;
    if (b.info.nAdvDrct == TEXT_ADV_GRAPH) {
        CGraphItem* item = m_pEleSet ? m_pEleSet->GetGraphSet()->GetItem(b.relGraph) : nullptr;
        if (item && item->rings.GetRingNumbers() > 0)
            item->rings.GetRing(ring, 0);
        if (b.info.nCurveReversed)
            ReverseFigureArray(ring);
    }
    const RingWalk curve(ring);
    double curveStart = 0;
    if (!curve.Empty()) {
        const double textLength = lineLength(lines[0]);
        if (b.info.nCurvePlace == 1)
            curveStart = (curve.Length() - textLength) / 2;
        else if (b.info.nCurvePlace == 2)
            curveStart = curve.Length() - textLength;
    }
    // Block alignment: the origin stands at the start, the middle or the end of the longest line.
    CDPoint alignShift(0, 0);
    const bool aligned = !curved && (b.info.nBlockAlign == TEXT_ALIGN_CENTRE || b.info.nBlockAlign == TEXT_ALIGN_END);
    if (aligned) {
        const double shift = b.info.nBlockAlign == TEXT_ALIGN_CENTRE ? -longest / 2 : -longest;
        alignShift = vertical ? CDPoint(0, shift) : CDPoint(shift, 0);
    }
    CMatric frame;
    const bool framed = GetFrame(b, frame);
    const bool straight = IsStraight(b);
    // The rectangle: the outlines, framed, and the cells of straight text (each cell's four corners
    // framed); the first cell at the origin for a block without outlines.
    CDRect rect(0, 0, 0, 0);
    bool any = false;
    auto grow = [&](const CDRect& g) {
        if (!any)
            rect = g, any = true;
        else
            rect = CDRect(std::min(rect.left, g.left), std::min(rect.top, g.top), std::max(rect.right, g.right),
                          std::max(rect.bottom, g.bottom));
    };
    auto growCell = [&](const CDRect& cell) {
        if (!framed)
            return grow(cell);
        const CDPoint corners[4] = {CDPoint(cell.left, cell.top) * frame, CDPoint(cell.right, cell.top) * frame,
                                    CDPoint(cell.left, cell.bottom) * frame, CDPoint(cell.right, cell.bottom) * frame};
        for (const CDPoint& p : corners)
            grow(CDRect(p.x, p.y, p.x, p.y));
    };
    size_t count = 0;
    for (const auto& line : lines)
        count += line.size();
    k.glyphs.reserve(count);
    // Each character's outline sized for the block (moved onto its baseline, slanted and stretched: the
    // same for every time the character stands in the block) is made once, and every time it stands it is
    // copied over a working set of its own, which the steps that place it then change: the same figures as
    // when each letter's outline is copied and sized anew, without making the set again each time. Kept
    // for up to kSizedShapes characters; others are copied and sized each time.
    struct Sized {
        CRingArray sized, work;
    };
    constexpr size_t kSizedShapes = 64;
    std::unordered_map<const CTextFontMetric::CharShape*, std::unique_ptr<Sized>> sizedShapes;
    CRingArray own; // a letter's outline when its character is not kept sized
    const double stretchX = vertical ? s * b.info.dCharWidth / b.info.dCharHeight : sx;
    const auto sizeInto = [&](CRingArray& rings, const CTextFontMetric::CharShape& shape) {
        rings.RemoveAll();
        rings.Add(const_cast<CRingArray&>(shape.rings));
        // Into mm with the baseline at y = 0 and the cell's left at x = 0.
        rings.MoveGraph(0, -shape.ascent, 0);
        rings.Slop(-b.info.dSlant);
        rings.Stretch(CDPoint(0, 0), stretchX, s);
    };
    const auto letterOutline = [&](const CTextFontMetric::CharShape& shape) -> CRingArray& {
        auto found = sizedShapes.find(&shape);
        if (found == sizedShapes.end()) {
            if (sizedShapes.size() >= kSizedShapes) {
                sizeInto(own, shape);
                return own;
            }
            auto made = std::make_unique<Sized>();
            sizeInto(made->sized, shape);
            made->work.Add(made->sized);
            found = sizedShapes.emplace(&shape, std::move(made)).first;
            return found->second->work;
        }
        // The working set has the sized set's rings (the placing steps change figures, never rings): its
        // figures are put back.
        Sized& kept = *found->second;
        const int figures = kept.sized.m_FigureArray.GetSizes();
        for (int i = 0; i < figures;) {
            int run = 0;
            const void* from = kept.sized.m_FigureArray.GetRunAt(i, run);
            run = std::min(run, figures - i);
            int room = 0;
            kept.work.m_FigureArray.GetRunAt(i, room);
            run = std::min(run, room);
            std::memcpy(&kept.work.m_FigureArray.EditAt(i), from, (size_t)run * sizeof(tagFIGURE));
            i += run;
        }
        return kept.work;
    };
    for (size_t li = 0; li < lines.size(); ++li) {
        std::vector<Raw>& line = lines[li];
        const double length = lineLength(line);
        double offset = 0, extra = 0;
        switch (b.info.nLineAlign) {
        case TEXT_ALIGN_CENTRE: offset = (longest - length) / 2; break;
        case TEXT_ALIGN_END: offset = longest - length; break;
        case TEXT_ALIGN_SPREAD:
            if (line.size() > 1)
                extra = (longest - length) / (double)(line.size() - 1);
            break;
        default: break;
        }
        double pos = offset;
        for (Raw& r : line) {
            KeptGlyph g{r.offset, r.bytes, CDPoint(0, 0), r.advance, 0, 0, 0};
            CRingArray& rings = letterOutline(*r.shape);
            const double ascent = r.shape->ascent;
            const double ascentMm = ascent * s;
            const double lift = b.info.dBaseLine * b.info.dCharHeight;
            if (b.info.nAdvDrct == TEXT_ADV_ARC) {
                const double radius = b.arc.dRadius;
                const double mid = arcPos + g.advance / 2;
                const int sign = b.arc.nInside ? 1 : -1; // counter-clockwise inside, clockwise outside
                const double theta = b.arc.dStartAngle * kPi / 180 + sign * mid / radius;
                rings.MoveGraph(-g.advance / 2, -lift, 0);
                // Upright at the top of the circle (outside) or at its bottom (inside).
                const double turn = b.arc.nInside ? theta + kPi / 2 : theta - kPi / 2;
                rings.Rotate(-turn);
                const CDPoint foot(b.arc.ptCentre.x + radius * std::cos(theta), b.arc.ptCentre.y - radius * std::sin(theta));
                rings.MoveGraph(foot.x, foot.y, 0);
                g.cell = foot;
                arcPos += g.advance + gap;
            } else if (b.info.nAdvDrct == TEXT_ADV_GRAPH) {
                // The middle of the character's foot on the curve, its baseline along the tangent there.
                CDPoint at = b.origin, dir(1, 0);
                if (!curve.Empty())
                    curve.At(curveStart + arcPos + g.advance / 2, at, dir);
                rings.MoveGraph(-g.advance / 2, b.info.nCurveSide ? ascentMm - lift : -lift, 0);
                rings.Rotate(std::atan2(dir.y, dir.x));
                rings.MoveGraph(at.x, at.y, 0);
                g.cell = at;
                arcPos += g.advance + gap;
            } else if (vertical) {
                const double col = b.info.nAdvDrct == TEXT_ADV_DOWN ? -(double)li * pitch : (double)li * pitch;
                const double cellX = b.origin.x + col;
                const double cellY = b.info.nAdvDrct == TEXT_ADV_DOWN ? b.origin.y + pos : b.origin.y + longest - pos - g.advance;
                double advX = 0;
                // Centred in its column by the letter's drawn width.
                CDRect box = rings.GetExtentRect();
                advX = rings.GetRingNumbers() ? box.right - box.left : 0;
                const double left = rings.GetRingNumbers() ? box.left : 0;
                rings.MoveGraph(cellX + (b.info.dCharWidth - advX) / 2 - left, cellY + ascentMm - lift, 0);
                g.cell = CDPoint(cellX, cellY);
            } else {
                const double cellX = b.info.nAdvDrct == TEXT_ADV_LEFT ? b.origin.x + longest - pos - g.advance : b.origin.x + pos;
                const double cellY = b.origin.y + (double)li * pitch;
                rings.MoveGraph(cellX, cellY + ascentMm - lift, 0);
                g.cell = CDPoint(cellX, cellY);
            }
            pos += g.advance + gap + extra;
            if (aligned) {
                rings.MoveGraph(alignShift.x, alignShift.y, 0);
                g.cell += alignShift;
            }
            if (framed)
                rings.Change2Dimision(&frame);
            g.ringsCounted = rings.GetRingNumbers();
            if (g.ringsCounted) {
                g.box = rings.GetOutRect();
                grow(g.box);
            }
            if (straight)
                growCell(vertical ? CDRect(g.cell.x, g.cell.y, g.cell.x + b.info.dCharWidth, g.cell.y + g.advance)
                                  : CDRect(g.cell.x, g.cell.y, g.cell.x + g.advance, g.cell.y + b.info.dCharHeight));
            if (keepRings) {
                g.firstRing = k.rings.GetRingNumbers();
                k.rings.Add(rings);
                g.ringsAdded = k.rings.GetRingNumbers() - g.firstRing;
            }
            if (keepPure) {
                // Ring by ring as CRingArray::AddPure makes it from the kept outlines (the same rings).
                for (int r = 0; r < rings.GetRingNumbers(); ++r) {
                    rings.GetRing(figures, r);
                    const int before = k.pure->GetRingNumbers();
                    k.pure->AddNewPureRing(figures);
                    if (k.pure->GetRingNumbers() > before)
                        k.pure->SetRingAttr(before, b.colour);
                }
            }
            k.ringCount += g.ringsCounted;
            k.glyphs.push_back(g);
        }
    }
    if (!any)
        growCell(CDRect(b.origin.x, b.origin.y, b.origin.x + b.info.dCharWidth, b.origin.y + b.info.dCharHeight));
    k.rect = rect;
}

int CTextSet::GetTextRings(int block, CRingArray& out) {
    Kept* k = KeptLayout(block, Outline::Rings);
    if (!k)
        return 0;
    out.Add(k->rings);
    return k->ringCount;
}

CRingArray* CTextSet::GetKeptTextRings(int block) {
    Kept* k = KeptLayout(block, Outline::Rings);
    return k ? &k->rings : nullptr;
}

CRingArray* CTextSet::GetKeptPureTextRings(int block) {
    Kept* k = KeptLayout(block, Outline::Pure);
    return k ? k->pure.get() : nullptr;
}

CRingArray* CTextSet::GetKeptTextRingsIn(int block, const CDRect& visible, CRingArray& scratch) {
    Kept* k = KeptLayout(block, Outline::Rings);
    if (!k)
        return nullptr;
    CDRect view = visible, rect = k->rect;
    view.NormalizeRect();
    rect.NormalizeRect();
    if (rect.left >= view.left && rect.right <= view.right && rect.top >= view.top &&
        rect.bottom <= view.bottom)
        return &k->rings;
    scratch.RemoveAll();
    CFigureArray figures;
    for (const KeptGlyph& g : k->glyphs) {
        if (g.ringsAdded == 0 || g.box.right < view.left || g.box.left > view.right ||
            g.box.bottom < view.top || g.box.top > view.bottom)
            continue;
        CopyRings(k->rings, g.firstRing, g.ringsAdded, scratch, figures);
    }
    return &scratch;
}

CDRect CTextSet::GetTextRect(int block) {
    Kept* k = KeptLayout(block, Outline::Cells);
    return k ? k->rect : CDRect(0, 0, 0, 0);
}

void CTextSet::MoveBlock(int block, CDPoint offset) {
    if (CTextBlock* b = GetItem(block))
        ShiftBlock(*b, offset);
}

int CTextSet::IsFrameSound(const EDITINFO& info) { return !HasFrame(info) || NotFlat(info.dFrame) ? 1 : 0; }

int CTextSet::TransformBlock(CTextBlock& b, const CMatric& m) {
    if (b.info.nAdvDrct == TEXT_ADV_GRAPH)
        return 0; // it follows its graphic
    const double l[4] = {m.GetData(0, 0), m.GetData(0, 1), m.GetData(1, 0), m.GetData(1, 1)};
    const CDPoint anchor = Anchor(b), to = anchor * m;
    if (!std::isfinite(l[0]) || !std::isfinite(l[1]) || !std::isfinite(l[2]) || !std::isfinite(l[3]) ||
        !std::isfinite(to.x) || !std::isfinite(to.y))
        return 0;
    const bool had = HasFrame(b.info);
    const double* f = b.info.dFrame;
    const double f0 = had ? f[0] : 1, f1 = had ? f[1] : 0, f2 = had ? f[2] : 0, f3 = had ? f[3] : 1;
    // The frame first, then the matrix (points are row vectors).
    double n[4] = {f0 * l[0] + f1 * l[2], f0 * l[1] + f1 * l[3], f2 * l[0] + f3 * l[2], f2 * l[1] + f3 * l[3]};
    const double xLen = std::hypot(n[0], n[1]), det = n[0] * n[3] - n[1] * n[2];
    if (!NotFlat(n))
        return 0; // a text cannot be flattened onto a line
    double width = b.info.dCharWidth, height = b.info.dCharHeight;
    if (IsStraight(b)) {
        // The scale goes into the character size: the layout scales with it about the origin.
        const double sx = xLen, sy = std::fabs(det) / xLen;
        width *= sx, height *= sy;
        n[0] /= sx, n[1] /= sx, n[2] /= sy, n[3] /= sy;
        if (!(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
            return 0;
    }
    ShiftBlock(b, to - anchor);
    b.info.dCharWidth = width;
    b.info.dCharHeight = height;
    const double tol = 1e-12;
    if (std::fabs(n[0] - 1) < tol && std::fabs(n[1]) < tol && std::fabs(n[2]) < tol && std::fabs(n[3] - 1) < tol)
        std::fill(std::begin(b.info.dFrame), std::end(b.info.dFrame), 0.0);
    else
        std::copy(std::begin(n), std::end(n), std::begin(b.info.dFrame));
    return 1;
}

int CTextSet::ChangeTextToGraph(CGraphSet* graphs, int block, CWordArray& out) {
    CTextBlock* b = GetItem(block);
    if (!graphs || !b)
        return 0;
    std::vector<Glyph> glyphs;
    LayoutBlock(block, glyphs);
    tagELEATTRIBUTE attr;
    attr.color = b->colour;
    int made = 0;
    for (Glyph& g : glyphs) {
        if (!g.rings->GetRingNumbers())
            continue;
        CDRect rect = g.rings->GetOutRect();
        out.Add((WORD)graphs->AddRingArray(b->page, *g.rings, rect, &attr, 1, 14));
        ++made;
    }
    return made;
}

int CTextSet::SpltTextBlock(CWnd*, int block, int mode) {
    CTextBlock* b = GetItem(block);
    if (!b || mode < 0 || mode > 2 || b->info.nAdvDrct > TEXT_ADV_UP)
        return 0;
    // The cells alone (no rings copied out), held apart: laying out the new blocks may let the kept layout go.
    const std::vector<KeptGlyph> glyphs = KeptLayout(block, Outline::Cells)->glyphs;
    CMatric frame;
    const bool framed = GetFrame(*b, frame);
    // Pieces: runs of glyphs with their byte range.
    struct Piece {
        size_t first, last; // glyph indexes
    };
    std::vector<Piece> pieces;
    const std::string& t = b->text;
    bool gap = true; // a space (modes 1 and 2) came since the last piece
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (mode != 0 && t[(size_t)glyphs[k].offset] == ' ') {
            gap = true; // spaces make no block of their own
            continue;
        }
        const bool lineBreak =
            !pieces.empty() && t.find('\n', (size_t)glyphs[pieces.back().last].offset) < (size_t)glyphs[k].offset;
        if (pieces.empty() || mode == 1 || gap || lineBreak)
            pieces.push_back({k, k});
        else
            pieces.back().last = k;
        gap = false;
    }
    if (pieces.size() < 2)
        return 0;
    const CTextBlock source = *b; // the store may move while blocks are added
    for (const Piece& p : pieces) {
        CTextBlock nb = source;
        const int from = glyphs[p.first].offset;
        const int to = glyphs[p.last].offset + glyphs[p.last].bytes;
        nb.text = source.text.substr((size_t)from, (size_t)(to - from));
        nb.caret = (int)nb.text.size();
        nb.info.nLineAlign = TEXT_ALIGN_START;
        nb.info.nBlockAlign = TEXT_ALIGN_START; // the piece's origin is its first cell, already aligned
        // The piece starts where its first character stood (its last, against the writing direction).
        const KeptGlyph& lead = source.info.nAdvDrct == TEXT_ADV_LEFT || source.info.nAdvDrct == TEXT_ADV_UP ? glyphs[p.last] : glyphs[p.first];
        nb.origin = framed ? lead.cell * frame : lead.cell;
        NewElement(std::move(nb));
    }
    if (m_active == block)
        EndEdit();
    return (int)pieces.size();
}

// ---- Selected text, the clipboard text and the key handler ----

int CTextSet::SetSelText(int from, int to) {
    CTextBlock* b = GetItem(m_active);
    if (!b)
        return 0;
    const int size = (int)b->text.size();
    auto place = [&](int at) {
        at = std::clamp(at, 0, size);
        // Onto the start of the character that holds the byte.
        return at == size ? size : PrevChar(b->text, at + 1);
    };
    m_selFrom = place(std::min(from, to));
    m_selTo = place(std::max(from, to));
    return 1;
}

int CTextSet::HasSelText() const {
    CTextBlock* b = const_cast<CTextSet*>(this)->GetItem(m_active);
    return b && m_selFrom < m_selTo && m_selTo <= (int)b->text.size() ? 1 : 0;
}

std::string CTextSet::GetSelText() const {
    if (!HasSelText())
        return {};
    const CTextBlock* b = const_cast<CTextSet*>(this)->GetItem(m_active);
    return b->text.substr((size_t)m_selFrom, (size_t)(m_selTo - m_selFrom));
}

int CTextSet::CopySelWordTo(CTextSet* dest) {
    if (!dest || !HasSelText())
        return 0;
    dest->m_copied = GetSelText();
    return 1;
}

void CTextSet::RecordActiveBlock(int page) {
    CUndoRedo* undo = m_pEleSet ? m_pEleSet->GetUndoRedo() : nullptr;
    if (undo)
        undo->AddTextArrangeChangeUndo(m_pEleSet->GetTextRelEleID(m_active), page);
}

int CTextSet::PasteFrom(CWnd* view, CDrawOutput*, CTextSet* source, int page) {
    CTextBlock* b = GetItem(m_active);
    if (!b || !m_editMode || !source || source->m_copied.empty())
        return 0;
    // Copied text is whole characters; a line feed stays a line break, other control bytes are dropped as
    // typing drops them.
    std::string clean;
    const std::string& s = source->m_copied;
    for (size_t i = 0; i < s.size(); i += CharBytes(s, i))
        if ((unsigned char)s[i] >= 0x20 || s[i] == '\n')
            clean.append(s, i, (size_t)CharBytes(s, i));
    if (clean.empty())
        return 0;
    RecordActiveBlock(page);
    b = GetItem(m_active); // recording adds an entry to the store
    if (HasSelText()) {
        b->text.erase((size_t)m_selFrom, (size_t)(m_selTo - m_selFrom));
        b->caret = m_selFrom;
    }
    m_selFrom = m_selTo = 0;
    m_lead = 0;
    Insert(clean.data(), (int)clean.size());
    ReworkPaths(m_pEleSet, m_active);
    SendCaret(view);
    return 1;
}

int CTextSet::OnKeyDown(CWnd* view, CDrawOutput*, UINT key, UINT repeat, UINT, int page) {
    CTextBlock* b = GetItem(m_active);
    if (!b || !m_editMode)
        return 0;
    if (key != VK_DELETE)
        return MoveCaretByKey(view, key, page);
    const bool selected = HasSelText() != 0;
    if (!selected && b->caret >= (int)b->text.size())
        return 0;
    RecordActiveBlock(page);
    b = GetItem(m_active);
    if (selected) {
        b->text.erase((size_t)m_selFrom, (size_t)(m_selTo - m_selFrom));
        b->caret = m_selFrom;
    } else {
        for (UINT k = 0; k < std::max(repeat, 1u) && b->caret < (int)b->text.size(); ++k)
            b->text.erase((size_t)b->caret, (size_t)CharBytes(b->text, (size_t)b->caret));
    }
    m_selFrom = m_selTo = 0;
    m_lead = 0;
    ReworkPaths(m_pEleSet, m_active);
    SendCaret(view);
    return 1;
}
