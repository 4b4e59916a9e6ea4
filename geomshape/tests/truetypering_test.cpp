// Letter outlines: native outline buffers (well-formed and damaged) into rings, the conversion helpers,
// words of installed fonts into closed rings, a glyph that fails half-way, and the raw glyph data.
#include "truetypering.h"

#include "ringcontain.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The bytes are written as escapes, so the text does not depend on the encoding of the source. It
// holds two double-byte characters, and the first, 0xD6D0, is fetched by its code in the raw glyph
// test.
const char kChinese[] = "\xD6\xD0\xCE\xC4"; // "中文" in code page 936

// Goes through 16.16 fixed point, whose step is 1/65536. The coordinates used here are whole or
// quarter units, so they convert without loss.
POINTFX Pfx(double x, double y) {
    return POINTFX{FixedFromDouble(x), FixedFromDouble(y)};
}

// Builds native outline buffers record by record; polygon byte counts are patched when a polygon ends.
struct Outline {
    std::vector<char> bytes;
    // Offset of the header of the latest polygon. It is an offset and not a pointer because Put
    // may reallocate the vector. It stays valid after End, so a later Count can still overwrite
    // the same header.
    size_t polygonAt = 0;
    // Appends the object's memory as it stands, so the buffer takes the layout of the native
    // structures.
    template <class T> void Put(const T& v) {
        const char* p = (const char*)&v;
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    // Starts a polygon with a byte count of 0. The real count is known only after its curves have
    // been added, so End or Count must follow unless a zero count is wanted.
    Outline& Polygon(double x, double y) {
        polygonAt = bytes.size();
        Put(TTPOLYGONHEADER{0, TT_POLYGON_TYPE, Pfx(x, y)});
        return *this;
    }
    // A curve record; count overrides the announced point count.
    Outline& Curve(WORD type, std::vector<std::pair<double, double>> pts, int count = -1) {
        // A native curve record is the type word, the count word and then the points. The
        // polygon's start is not repeated in it, because the first curve continues from the
        // header's point and later ones from the last point before them.
        Put(type);
        // The default of -1 announces the real number of points. With an override the record lies
        // about its length: 50 announced over one point makes it run past the end of its polygon.
        Put((WORD)(count < 0 ? pts.size() : (size_t)count));
        for (auto& p : pts)
            Put(Pfx(p.first, p.second));
        return *this;
    }
    // The count covers the header and all curve records. For the square that is 16 bytes of
    // header, 4 of record head and 3 points of 8 bytes, 44 in all.
    Outline& End() { return Count((DWORD)(bytes.size() - polygonAt)); }
    Outline& Count(DWORD cb) {
        // The byte count is the first member of the polygon header, so it is patched right at the
        // polygon's offset. Copying bytes avoids any demand on alignment inside the character
        // buffer.
        std::memcpy(&bytes[polygonAt], &cb, sizeof(cb));
        return *this;
    }
};

// Figure types of every ring: L line, B Bezier, rings separated by '|'.
std::string Shape(const CRingArray& rings) {
    // An empty set gives an empty string, which is how the cases below express that no ring came
    // out. A figure that is neither line nor Bezier shows as '?' and makes the comparison fail.
    std::string s;
    for (int r = 0; r < rings.GetRingNumbers(); ++r) {
        if (r)
            s += '|';
        for (int i = 0; i < rings.GetRingFigureNumber(r); ++i)
            s += rings.GetFigure(r, i).type == FIG_LINE     ? 'L'
                 : rings.GetFigure(r, i).type == FIG_BEZIER ? 'B'
                                                            : '?';
    }
    return s;
}

// The tolerance of 1e-4 is wider than one fixed-point step, about 0.000015, but far narrower than
// any difference the tests look for.
void ExpectPoint(const CDPoint& got, double x, double y, const std::string& what) {
    EXPECT_NEAR(got.x, x, 1e-4) << what;
    EXPECT_NEAR(got.y, y, 1e-4) << what;
}

// Looks at the kinds and the number of figures; the coordinates are checked in the next test.
// Damaged buffers must yield the rings expected for them and still leave a set that reports itself
// closed, even when it is empty.
TEST(TrueTypeOutline, BuffersWellFormedAndDamaged) {
    using B = std::function<void(Outline&)>;
    // Three points plus the start make three lines, and the conversion has to add the fourth from
    // (0, 4) back to (0, 0).
    const B square = [](Outline& o) { o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}, {0, 4}}).End(); };
    struct Case {
        const char* name;
        B build;
        // A negative value drops bytes from the end while the polygon's own count stays as it was.
        // The square's 44 bytes become 14 with -30, less than a 16-byte header, and 40 with -4,
        // less than the polygon announces.
        long sizeChange; // added to the buffer's size
        const char* shape;
    } cases[] = {
        {"straight polygon closed by a line", square, 0, "LLLL"},
        {"quadratic of three points",
         [](Outline& o) {
             // The start, the control (2, 4) and the end (4, 0) are one quadratic. It ends away
             // from the start, so a closing line follows.
             o.Polygon(0, 0).Curve(TT_PRIM_QSPLINE, {{2, 4}, {4, 0}}).End();
         },
         0, "BL"},
        {"spline with an implied on-curve point",
         [](Outline& o) {
             // Two controls in a row, (0, 4) and (4, 4), imply an on-curve point halfway at (2,
             // 4). That splits the record into two Beziers, and the line from (4, 0) closes the
             // ring.
             o.Polygon(0, 0).Curve(TT_PRIM_QSPLINE, {{0, 4}, {4, 4}, {4, 0}}).End();
         },
         0, "BBL"},
        {"one spline back to its start",
         [](Outline& o) {
             // Four controls give four Beziers. The last point is the start itself, so no closing
             // line may be added.
             o.Polygon(1, 0).Curve(TT_PRIM_QSPLINE, {{2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0}}).End();
         },
         0, "BBBB"},
        {"lines, then a spline from the last line point",
         [](Outline& o) {
             // The spline starts at (4, 0), where the line record ended, with (4, 4) as control
             // and (0, 4) as end. The last L is the closing line.
             o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}}).Curve(TT_PRIM_QSPLINE, {{4, 4}, {0, 4}}).End();
         },
         0, "LBL"},
        {"two polygons",
         [&](Outline& o) {
             square(o);
             // This polygon names its start again as its last point. The result is still four
             // lines, since a closing line would have no length.
             o.Polygon(1, 1).Curve(TT_PRIM_LINE, {{1, 2}, {2, 2}, {2, 1}, {1, 1}}).End();
         },
         0, "LLLL|LLLL"},
        {"a zero byte count ends the walk",
         [&](Outline& o) {
             square(o);
             // The walk moves on by the byte count, so a count of 0 would never advance. The
             // square behind it must not be reached.
             o.Polygon(1, 1).Curve(TT_PRIM_LINE, {{1, 2}, {2, 2}}).Count(0);
             square(o);
         },
         0, "LLLL"},
        {"a byte count beyond the buffer",
         [](Outline& o) {
             // End writes the true count first and Count then overwrites it. The polygon claims
             // 4000 bytes of a buffer of 36, and none of its curves may be converted.
             o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}}).End().Count(4000);
         },
         0, ""},
        {"a byte count shorter than a header",
         [](Outline& o) {
             // 8 bytes cannot even hold the 16-byte header, so the count cannot be believed and
             // nothing is converted.
             o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}}).Count(8);
         },
         0, ""},
        {"a polygon without curves is skipped",
         [&](Outline& o) {
             // The header alone has a valid count of 16 bytes, so the walk can step over it and
             // still find the square.
             o.Polygon(0, 0).End();
             square(o);
         },
         0, "LLLL"},
        {"a buffer shorter than a header", square, -30, ""},
        {"a size that cuts the polygon", square, -4, ""},
        {"a curve record running past its polygon",
         [](Outline& o) {
             // The second record announces 50 points but holds one. Its point is not used: the two
             // good lines stay and the ring closes from (4, 4), which makes three.
             o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}}).Curve(TT_PRIM_LINE, {{0, 4}}, 50).End();
         },
         0, "LLL"},
        {"a first curve without points ends the conversion",
         [&](Outline& o) {
             // Here the empty record is the polygon's first. That stops everything, including the
             // good square behind it, unlike the empty record in the middle of the next case.
             o.Polygon(0, 0).Curve(TT_PRIM_LINE, {}).Curve(TT_PRIM_LINE, {{4, 0}, {4, 4}}).End();
             square(o);
         },
         0, ""},
        {"a later curve without points is skipped",
         [](Outline& o) {
             // The empty spline record is stepped over and the next lines continue from (4, 0).
             // Three lines and the closing one remain.
             o.Polygon(0, 0)
                 .Curve(TT_PRIM_LINE, {{4, 0}})
                 .Curve(TT_PRIM_QSPLINE, {})
                 .Curve(TT_PRIM_LINE, {{4, 4}, {0, 4}})
                 .End();
         },
         0, "LLLL"},
    };
    for (const Case& c : cases) {
        Outline o;
        c.build(o);
        // Exactly the announced bytes, so that any read past them is caught by the address checker.
        std::vector<char> buffer(o.bytes.begin(), o.bytes.begin() + (long)o.bytes.size() + c.sizeChange);
        CRingArray rings;
        // The pen position does not affect the expected shapes; it matters in the tests that
        // compare coordinates.
        GetTrueType(rings, POINT{10, 100}, (ULONG)buffer.size(), buffer.data());
        EXPECT_EQ(Shape(rings), c.shape) << c.name;
        EXPECT_EQ(rings.IsClose(), 1) << c.name;
    }
}

// With the pen at (10, 100) an outline point (x, y) lands at (10 + x, 100 - y). The first polygon
// has to be closed by a line; the second returns to its start by itself.
TEST(TrueTypeOutline, PointsAndControlPoints) {
    CRingArray rings;
    Outline o;
    o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{3, 0}}).Curve(TT_PRIM_QSPLINE, {{3, 3}, {0, 3}}).End();
    o.Polygon(1, 0).Curve(TT_PRIM_QSPLINE, {{2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0}}).End();
    GetTrueType(rings, POINT{10, 100}, (ULONG)o.bytes.size(), o.bytes.data());
    ASSERT_EQ(Shape(rings), "LBL|BBBB");
    // The line carries the thirds; y is turned downwards from the pen's baseline.
    const tagFIGURE line = rings.GetFigure(0, 0);
    ExpectPoint(line.pt[0], 10, 100, "line start");
    ExpectPoint(line.pt[1], 11, 100, "line first third");
    ExpectPoint(line.pt[2], 12, 100, "line second third");
    ExpectPoint(line.pt[3], 13, 100, "line end");
    // The quadratic (3,0) (3,3) (0,3) raised to a cubic.
    const tagFIGURE bez = rings.GetFigure(0, 1);
    // Raising a quadratic puts each inner control two thirds of the way from an end to the old
    // control. From (3, 0) towards (3, 3) that is (3, 2), placed at (13, 98); from (0, 3) it is
    // (2, 3), placed at (12, 97).
    ExpectPoint(bez.pt[1], 13, 98, "bezier first control");
    ExpectPoint(bez.pt[2], 12, 97, "bezier second control");
    ExpectPoint(bez.pt[3], 10, 97, "bezier end");
    ExpectPoint(rings.GetFigure(0, 2).pt[3], 10, 100, "closing line");
    // A spline that returns to its start ends on it through its last control point, with no line after.
    const tagFIGURE last = rings.GetFigure(1, 3);
    // The last two controls are (0, 2) and (0, 0), so the piece starts at their middle (0, 1). Its
    // own control is (0, 0), which gives (0, 1/3) and (1/3, 0) as the cubic's controls.
    ExpectPoint(last.pt[0], 10, 99, "last piece start (implied point)");
    ExpectPoint(last.pt[1], 10, 100 - 1.0 / 3, "last piece first control");
    ExpectPoint(last.pt[2], 10 + 1.0 / 3, 100, "last piece second control");
    ExpectPoint(last.pt[3], 11, 100, "last piece end at the start");
}

// Cubic Bezier records (fonts with PostScript outlines) give their cubics as they stand; points left over
// from a record that is not whole groups of three are joined by lines.
TEST(TrueTypeOutline, CubicRecordsGiveTheirCubics) {
    CRingArray rings;
    Outline o;
    // Six points are two whole groups of control, control and end. The second group ends at the
    // polygon's start.
    o.Polygon(0, 0).Curve(TT_PRIM_CSPLINE, {{1, 2}, {3, 2}, {4, 0}, {2, -1}, {1, -1}, {0, 0}}).End();
    // Four points are one whole group and one left over. After the line come the cubic to (0, 2),
    // a line to (0, 1) and the closing line to (0, 0), hence LBLL.
    o.Polygon(0, 0).Curve(TT_PRIM_LINE, {{4, 0}}).Curve(TT_PRIM_CSPLINE, {{4, 4}, {0, 4}, {0, 2}, {0, 1}}).End();
    GetTrueType(rings, POINT{10, 100}, (ULONG)o.bytes.size(), o.bytes.data());
    ASSERT_EQ(Shape(rings), "BB|LBLL");
    const tagFIGURE first = rings.GetFigure(0, 0), second = rings.GetFigure(0, 1);
    ExpectPoint(first.pt[0], 10, 100, "cubic start");
    ExpectPoint(first.pt[1], 11, 98, "cubic first control");
    ExpectPoint(first.pt[2], 13, 98, "cubic second control");
    ExpectPoint(first.pt[3], 14, 100, "cubic end");
    ExpectPoint(second.pt[1], 12, 101, "next cubic first control");
    ExpectPoint(second.pt[3], 10, 100, "next cubic ends at the start: no closing line");
    ExpectPoint(rings.GetFigure(1, 2).pt[3], 10, 99, "left-over point joined by a line");
    ExpectPoint(rings.GetFigure(1, 3).pt[3], 10, 100, "closing line");
}

TEST(TrueTypeOutline, ConversionHelpers) {
    const POINT pen{10, 20};
    // For the spline helpers these are read as start, controls and end, whatever the count; for
    // the line helpers as plain vertices.
    POINTFX p[5] = {Pfx(0, 0), Pfx(1.5, 2.25), Pfx(3, 0), Pfx(4.5, -1), Pfx(6, 0)};
    CDPointArray out;
    GetLineRing(out, pen, p, 2);
    ASSERT_EQ(out.GetSize(), 2);
    ExpectPoint(out[1], 11.5, 17.75, "converted point");

    // From three points on, n points hold n - 2 controls and so n - 2 cubics. Neighbours share an
    // end, which gives 3(n - 2) + 1 points: 4, 7 and 10 for three, four and five. Two points still
    // give the four of one cubic.
    struct Count {
        unsigned in;
        int out;
    } counts[] = {{0, 0}, {1, 1}, {2, 4}, {3, 4}, {4, 7}, {5, 10}};
    for (const Count& c : counts) {
        // The same array is passed every time and its exact size is expected, so the helper has to
        // replace the content and not append to it.
        GetSplineRing(out, pen, p, c.in);
        EXPECT_EQ(out.GetSize(), c.out) << c.in << " spline points";
    }
    // The middle of (1.5, 2.25) and (3, 0) is (2.25, 1.125), placed at (12.25, 18.875). It sits at
    // index 3, where the first cubic ends and the second begins.
    GetSplineRing(out, pen, p, 4); // the implied on-curve point between p1 and p2
    ExpectPoint(out[3], 12.25, 18.875, "implied point");

    CDPoint in[3] = {CDPoint(0, 0), CDPoint(3, 3), CDPoint(6, 0)}, cubic[4];
    // The result comes first and the quadratic second. The controls are (0 + 2 * 3) / 3 = 2 and (6
    // + 2 * 3) / 3 = 4, both at height 2 * 3 / 3 = 2.
    GetSpline3Points(cubic, in);
    ExpectPoint(cubic[1], 2, 2, "raised first control");
    ExpectPoint(cubic[2], 4, 2, "raised second control");

    // The three TTF helpers get the same two inner points and differ in how they close. GetTTF
    // goes start, p1, p2, start for three lines; GetHeadTTF stops at p2 after two; GetHeadTailTTF
    // goes on to the given end for three.
    struct Figures {
        const char* name;
        std::function<void(CFigureArray&)> make;
        int figures;
        CDPoint lastEnd;
    } cases[] = {
        {"lines of one point", [&](CFigureArray& f) { GetSpline(f, pen, p, 1, TT_PRIM_LINE); }, 0, CDPoint()},
        {"spline of one point", [&](CFigureArray& f) { GetSpline(f, pen, p, 1, TT_PRIM_QSPLINE); }, 0,
         CDPoint()},
        {"lines of five points", [&](CFigureArray& f) { GetSpline(f, pen, p, 5, TT_PRIM_LINE); }, 4,
         CDPoint(16, 20)},
        {"spline of five points", [&](CFigureArray& f) { GetSpline(f, pen, p, 5, TT_PRIM_QSPLINE); }, 3,
         CDPoint(16, 20)},
        {"closed back to the start", [&](CFigureArray& f) { GetTTF(f, pen, p[0], 2, p + 1, TT_PRIM_LINE); },
         3, CDPoint(10, 20)},
        {"from the start", [&](CFigureArray& f) { GetHeadTTF(f, pen, p[0], 2, p + 1, TT_PRIM_LINE); }, 2,
         CDPoint(13, 20)},
        {"from the start to an end",
         [&](CFigureArray& f) { GetHeadTailTTF(f, pen, p[0], p[4], 2, p + 1, TT_PRIM_LINE); }, 3,
         CDPoint(16, 20)},
    };
    for (const Figures& c : cases) {
        CFigureArray f;
        c.make(f);
        // Has to stop the test on a mismatch, because the figure at count - 1 is read next. Where
        // no figure is expected, the end point in the table is not looked at.
        ASSERT_EQ(f.GetSizes(), c.figures) << c.name;
        if (c.figures)
            ExpectPoint(f.GetAt(c.figures - 1).pt[3], c.lastEnd.x, c.lastEnd.y, c.name);
    }
}

// A memory DC with a font selected.
struct FontDc {
    CDC dc;
    CFont font;
    CFont* old = nullptr;
    // Callers pass a negative height, which asks for the size of the em and not of the whole cell.
    // That makes -40 match a FreeType size of 40 pixels in the outline comparison.
    explicit FontDc(int height, const char* face = "DejaVu Sans") {
        dc.CreateCompatibleDC(nullptr);
        font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        old = dc.SelectObject(&font);
    }
    // The old font goes back in before the members are destroyed. The font member is destroyed
    // before the DC, and it must no longer be selected then.
    ~FontDc() { dc.SelectObject(old); }
    TEXTMETRIC Metrics() {
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        return tm;
    }
};

// Gives a writable copy without the terminating zero, so the length must be passed along with the
// pointer.
std::vector<unsigned char> Bytes(const char* s) {
    return std::vector<unsigned char>(s, s + std::strlen(s));
}

TEST(TrueTypeText, WordsBecomeClosedRingsInTheTextCell) {
    struct Case {
        const char* face;
        const char* text;
        // Hello has 1 + 2 + 1 + 1 + 2 rings and AB has 2 + 3. For the Chinese text only a lower
        // limit is checked, written as a negative number.
        int rings; // < 0: at least minus this many
    } cases[] = {
        {"DejaVu Sans", "Hello", 7}, // the holes of e and o are rings of their own
        {"DejaVu Sans", "AB", 5},
        {"WenQuanYi Zen Hei", kChinese, -3},
        {"DejaVu Sans", kChinese, -3}, // drawn by the linked Chinese font
    };
    // The origin is the top left corner of the text cell, not a point on the baseline; the box
    // checks below rely on this.
    const POINT origin{20, 30};
    for (const Case& c : cases) {
        FontDc f(-40, c.face);
        const TEXTMETRIC tm = f.Metrics();
        std::vector<unsigned char> text = Bytes(c.text);
        CRingArray rings;
        ASSERT_EQ(GetTTFTextBorder(rings, &f.dc, origin, text.data(), (int)text.size()), 1) << c.text;
        if (c.rings >= 0) {
            EXPECT_EQ(rings.GetRingNumbers(), c.rings) << c.text;
        } else {
            EXPECT_GE(rings.GetRingNumbers(), -c.rings) << c.text;
        }
        EXPECT_EQ(rings.IsClose(), 1) << c.text;
        const CDRect box = rings.GetOutRect();
        const CSize extent = f.dc.GetTextExtent(c.text, (int)text.size());
        // One pixel of slack sideways allows for strokes that reach slightly beyond their advance.
        // Up and down there is none: the rings must stay within the cell height.
        EXPECT_GE(box.left, origin.x - 1.0) << c.text;
        EXPECT_LE(box.right, origin.x + extent.cx + 1.0) << c.text;
        EXPECT_GE(box.top, origin.y) << c.text;
        EXPECT_LE(box.bottom, origin.y + tm.tmHeight) << c.text;
        // The lower limits catch outlines that are collapsed or scaled down, which would pass the
        // checks of the outer edges.
        EXPECT_GT(box.bottom - box.top, tm.tmAscent / 2.0) << c.text;
        EXPECT_GT(box.right - box.left, extent.cx / 2.0) << c.text;

        // The string variant must give the same sequence of figures as the byte variant; positions
        // are not compared here.
        CRingArray same;
        EXPECT_EQ(GetTTFStringBorder(same, &f.dc, origin, CString(c.text)), 1);
        EXPECT_EQ(Shape(same), Shape(rings)) << c.text;
    }
}

TEST(TrueTypeText, BaselineAndAdvances) {
    FontDc f(-40);
    const TEXTMETRIC tm = f.Metrics();
    char h[] = "H", spaced[] = "l l", joined[] = "ll";
    CRingArray H, a, b, english;
    ASSERT_EQ(GetEnglishTTFTextBorder(H, &f.dc, POINT{0, 0}, h, 1), 1);
    // H stands on the baseline and the cell's top is at 0, so its lowest edge must be at the
    // ascent.
    EXPECT_NEAR(H.GetOutRect().bottom, tm.tmAscent, 0.01); // the baseline lies at the ascent
    EXPECT_GT(H.GetOutRect().top, 0.0);
    // Both texts end in the same letter, so their right edges differ by the advance of the space
    // alone.
    ASSERT_EQ(GetTTFTextBorder(a, &f.dc, POINT{0, 0}, (unsigned char*)spaced, 3), 1);
    ASSERT_EQ(GetTTFTextBorder(b, &f.dc, POINT{0, 0}, (unsigned char*)joined, 2), 1);
    EXPECT_EQ(a.GetRingNumbers(), 2); // the space adds no ring ...
    EXPECT_DOUBLE_EQ(a.GetOutRect().right - b.GetOutRect().right,
                     f.dc.GetTextExtent(" ", 1).cx); // ... but moves
    ASSERT_EQ(GetEnglishTTFTextBorder(english, &f.dc, POINT{0, 0}, spaced, 3), 1);
    EXPECT_EQ(Shape(english), Shape(a));
    CRingArray none;
    // An empty text counts as success and adds no ring; it is not an error like the missing DC in
    // the next test.
    EXPECT_EQ(GetTTFTextBorder(none, &f.dc, POINT{0, 0}, (unsigned char*)joined, 0), 1); // empty text
    EXPECT_EQ(none.GetRingNumbers(), 0);
}

TEST(TrueTypeText, AFailingGlyphKeepsTheRingsBeforeIt) {
    struct Case {
        const char* name;
        bool english;
        const char* text;
        // Two calls per character mean that a value of 2 lets the whole first letter through and
        // fails the size query of the second. The English path makes three calls per letter, so it
        // needs 3 for the same effect. A value of 1 fails between size and outline of the first
        // letter.
        int callsBeforeFailure; // per character: size and outline (English: metrics first)
        // An l has one ring, so one more ring shows that the whole first letter was kept. In the
        // case that starts with o, the very first call fails and nothing is added.
        int rings;              // besides the ring that was there before
    } cases[] = {
        {"second character fails", false, "lo", 2, 1},
        {"second character fails, English", true, "lo", 3, 1},
        {"fetch of the first outline fails", false, "lo", 1, 0},
        {"first character fails", false, "ol", 0, 0},
        {"a double-byte character fails after a Latin one", false, "l\xD6\xD0", 2, 1},
    };
    for (const Case& c : cases) {
        FontDc f(-40);
        CRingArray rings;
        // A ring that exists beforehand shows that a failure does not clear what the caller
        // already had.
        rings.AddLine(CDPoint(0, 0), CDPoint(1, 1));
        DcFailCallAfter(f.dc.m_hDC, "GetGlyphOutline", c.callsBeforeFailure, 1);
        std::vector<unsigned char> text = Bytes(c.text);
        const int result =
            c.english
                ? GetEnglishTTFTextBorder(rings, &f.dc, POINT{0, 0}, (char*)text.data(), (int)text.size())
                : GetTTFTextBorder(rings, &f.dc, POINT{0, 0}, text.data(), (int)text.size());
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(rings.GetRingNumbers(), 1 + c.rings) << c.name;
    }
    CRingArray rings;
    unsigned char text[] = "l";
    EXPECT_EQ(GetTTFTextBorder(rings, nullptr, POINT{0, 0}, text, 1), 0); // no DC
    EXPECT_EQ(rings.GetRingNumbers(), 0);
}

TEST(TrueTypeText, RawOutlineAndBitmapOfOneGlyph) {
    FontDc f(-40);
    // GetGlyphOutline needs a transformation. The whole part of 1 in both diagonal entries leaves
    // the glyph unchanged.
    MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    // The reference data comes straight from the DC in two calls: the first without a buffer
    // returns the size, the second fills a vector of that size.
    auto native = [&](UINT ch, UINT format = GGO_NATIVE) {
        GLYPHMETRICS gm{};
        const DWORD size = f.dc.GetGlyphOutline(ch, format, &gm, 0, nullptr, &identity);
        std::vector<char> data(size);
        f.dc.GetGlyphOutline(ch, format, &gm, size, data.data(), &identity);
        return data;
    };
    // The glyph index of O lets the index-based function be compared with the same bytes as the
    // character-based one.
    WORD indexO = 0;
    ASSERT_EQ(GetGlyphIndices(f.dc.m_hDC, "O", 1, &indexO, 0), 1u);
    // A double-byte character is passed with its lead byte in the high half: D6 D0 becomes 0xD6D0.
    const std::vector<char> han = native(0xD6D0), o = native('O');
    ASSERT_FALSE(han.empty());
    ASSERT_FALSE(o.empty());
    std::vector<unsigned char> chinese = Bytes(kChinese);
    char letterO[] = "O", space[] = " ";

    enum Kind { Text, English, Arab };
    struct Case {
        const char* name;
        Kind kind;
        int length; // or count
        long bufferSize;
        bool withBuffer;
        const std::vector<char>* expect; // the bytes fetched, or null
        // The result is the byte count when the outline was fetched or only its size was asked
        // for, the negated byte count when the buffer is too small, and 0 when there is nothing to
        // convert.
        long result;
    } cases[] = {
        {"double-byte first character", Text, 4, 4096, true, &han, (long)han.size()},
        {"single byte", English, 1, 4096, true, &o, (long)o.size()},
        {"glyph index", Arab, 1, 4096, true, &o, (long)o.size()},
        {"size only", English, 1, 0, false, nullptr, (long)o.size()},
        {"buffer too small", English, 1, (long)o.size() - 1, true, nullptr, -(long)o.size()},
        {"nothing to convert", Text, 0, 4096, true, nullptr, 0},
        {"count of zero", Arab, 0, 4096, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        // The filling is not zero, so the count of zeros below proves that the function cleared
        // the buffer itself.
        std::vector<char> buffer(4096, '\x5A');
        char* b = c.withBuffer ? buffer.data() : nullptr;
        const long result =
            c.kind == Text      ? GetTTFTextBorder(b, (ULONG)c.bufferSize, &f.dc, chinese.data(), c.length)
            : c.kind == English ? GetEnglishTTFTextBorder(b, (ULONG)c.bufferSize, &f.dc, letterO, c.length)
                                : GetArabTTFTextBorder(b, (ULONG)c.bufferSize, &f.dc, indexO, c.length);
        EXPECT_EQ(result, c.result) << c.name;
        if (c.expect) {
            // Compares the fetched bytes; what lies behind them in the larger buffer is not
            // checked.
            EXPECT_EQ(std::vector<char>(buffer.begin(), buffer.begin() + (long)c.expect->size()), *c.expect)
                << c.name;
        } else if (c.withBuffer) { // cleared, nothing fetched
            // The whole announced size must be cleared, even when the outline does not fit and
            // none of it is copied.
            EXPECT_EQ(std::count(buffer.begin(), buffer.begin() + c.bufferSize, '\0'), c.bufferSize)
                << c.name;
        }
    }
    std::vector<char> buffer(64, 1);
    EXPECT_EQ(GetEnglishTTFTextBorder(buffer.data(), 64, &f.dc, space, 1), 0); // a space has no outline

    const std::vector<char> bits = native('O', GGO_BITMAP);
    EXPECT_EQ(GetTTFTextBmpLength(&f.dc, letterO, 1), (long)bits.size());
    EXPECT_EQ(GetTTFTextBmpLength(&f.dc, letterO, 0), 0);
    std::vector<char> bmp(bits.size());
    int height = 0, width = 0;
    // Height comes before width in the argument list. Both are filled in by the call and compared
    // below with the glyph's black box.
    EXPECT_EQ(GetTTFTextBmp(bmp.data(), (int)bmp.size(), height, width, &f.dc, letterO, 1),
              (long)bits.size());
    EXPECT_EQ(bmp, bits);
    GLYPHMETRICS gm{};
    f.dc.GetGlyphOutline('O', GGO_METRICS, &gm, 0, nullptr, &identity);
    EXPECT_EQ(height, (int)gm.gmBlackBoxY);
    EXPECT_EQ(width, (int)gm.gmBlackBoxX);
    // One byte too few gives -1 here, not the negated size that the outline functions return.
    EXPECT_EQ(GetTTFTextBmp(bmp.data(), (int)bmp.size() - 1, height, width, &f.dc, letterO, 1),
              -1); // too small
}

// The installed font file that fontconfig gives for a family and holds the code point, as FreeType's
// face; null when there is none.
struct FreeTypeFace {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace(const char* family, FcChar32 cp) {
        FcPattern* pat = FcNameParse((const FcChar8*)family);
        FcCharSet* chars = FcCharSetCreate();
        // Asking for the code point makes fontconfig prefer fonts that contain it. The match is
        // still only the best one available, so the glyph is looked up again once the face is
        // open.
        FcCharSetAddChar(chars, cp);
        FcPatternAddCharSet(pat, FC_CHARSET, chars);
        // Both substitutions have to be applied to the pattern before it is matched.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult res;
        FcPattern* m = FcFontMatch(nullptr, pat, &res);
        FcChar8* file = nullptr;
        int index = 0;
        // The file name belongs to the matched pattern, so that pattern may be destroyed only
        // after the face has been opened.
        if (m && FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch && FT_Init_FreeType(&lib) == 0) {
            // Selects the face inside a font collection file. Without an entry the index stays 0,
            // the first face.
            FcPatternGetInteger(m, FC_INDEX, 0, &index);
            if (FT_New_Face(lib, (const char*)file, index, &face) == 0 && FT_Get_Char_Index(face, cp) == 0) {
                // A face without the glyph is dropped and set to null, so the callers' null check
                // covers this case too and the destructor does not release it twice.
                FT_Done_Face(face);
                face = nullptr;
            }
        }
        if (m)
            FcPatternDestroy(m);
        FcCharSetDestroy(chars);
        FcPatternDestroy(pat);
    }
    ~FreeTypeFace() {
        // The face has to be released before the library it came from.
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
    // Contours that outline something (two points or more) at the pixel size.
    int Contours(FcChar32 cp, int ppem) {
        // A width of 0 means the same as the height.
        FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem);
        // Embedded bitmaps are refused because a glyph loaded as a bitmap has no contours to
        // count. The -1 on failure lies below every count the caller accepts.
        if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP) != 0)
            return -1;
        int n = 0, first = 0;
        for (int k = 0; k < face->glyph->outline.n_contours; ++k) {
            // FreeType stores the index of each contour's last point. With ends 0 and 5 the first
            // contour has a single point and is not counted, while the second runs from 1 to 5 and
            // is.
            const int last = face->glyph->outline.contours[k];
            n += last - first >= 1;
            first = last + 1;
        }
        return n;
    }
};

// The glyph's outline as FreeType loads it at the pixel size (hinted, as the font layer loads it), as rings
// in the ring frame (y downwards), read from its points and tags with exact arithmetic: lines, quadratics
// (their implied on-curve points at the exact middles) raised to cubics, and cubics.
void FontOutline(CRingArray& rings, FT_Face face, FcChar32 cp, int ppem) {
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem);
    if (FT_Load_Char(face, cp, FT_LOAD_NO_BITMAP) != 0)
        return;
    // Refers to the face's glyph slot, so no other glyph may be loaded on this face while the
    // contours are read.
    const FT_Outline& o = face->glyph->outline;
    auto add = [](CFigureArray& figs, int type, CDPoint a, CDPoint b, CDPoint c, CDPoint d) {
        tagFIGURE f;
        f.type = (INT16)type;
        f.pt[0] = a, f.pt[1] = b, f.pt[2] = c, f.pt[3] = d;
        figs.Add(f);
    };
    int first = 0;
    // The start of the next contour is set in the loop header, so it also moves on when a contour
    // is skipped by continue.
    for (int k = 0; k < o.n_contours; first = o.contours[k] + 1, k++) {
        const int n = o.contours[k] - first + 1;
        if (n < 2)
            continue;
        auto pt = [&](int i) {
            // The remainder lets an index run past the end and wrap to the contour's first point.
            // Coordinates are in 1/64 pixel with y upwards, hence the division and the sign.
            const FT_Vector v = o.points[first + (i % n)];
            return CDPoint(v.x / 64.0, -v.y / 64.0);
        };
        auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[first + (i % n)]); };
        // Looks for the first on-curve point, because the walk needs a known point to start from.
        int s = 0;
        while (s < n && tag(s) != FT_CURVE_TAG_ON)
            s++;
        // Only quadratic controls: the contour starts at the middle of the first two.
        const CDPoint start = s < n ? pt(s) : (pt(0) + pt(1)) / 2;
        if (s == n)
            s = 0;
        CFigureArray figs;
        CDPoint at = start;
        // Runs up to s + n, which is the starting point again, so the closing piece is produced by
        // the same loop.
        for (int i = s + 1; i <= s + n;) {
            const bool last = i == s + n;
            if (last || tag(i) == FT_CURVE_TAG_ON) {
                const CDPoint b = last ? start : pt(i);
                // No line is added where a curve already ended on the start; the exact comparison
                // works because that end was copied from the same value. The inner points repeat
                // the ends instead of the thirds, which Crossings does not read for lines.
                if (!(b == at))
                    add(figs, FIG_LINE, at, at, b, b);
                at = b;
                i++;
            } else if (tag(i) == FT_CURVE_TAG_CONIC) {
                const CDPoint q = pt(i);
                const bool closes = i + 1 >= s + n;
                // After an on-curve point 0 come for example control 1, point 2 and control 3.
                // Control 1 ends at point 2 and the index moves by 2; control 3 is the last point,
                // ends at the start and moves the index by 1 to the closing step.
                const CDPoint b = closes                                ? start
                                  : tag(i + 1) == FT_CURVE_TAG_CONIC ? (q + pt(i + 1)) / 2
                                                                      : pt(i + 1);
                add(figs, FIG_BEZIER, at, (at + q * 2) / 3, (b + q * 2) / 3, b);
                at = b;
                i += (closes || tag(i + 1) == FT_CURVE_TAG_CONIC) ? 1 : 2;
            } else {
                // Cubic controls come in pairs, followed by their end point. If the pair is the
                // last of the contour, its end is the start.
                const CDPoint c1 = pt(i), c2 = pt(i + 1);
                const CDPoint b = i + 2 >= s + n ? start : pt(i + 2);
                add(figs, FIG_BEZIER, at, c1, c2, b);
                at = b;
                i += 3;
            }
        }
        rings.AddNewRing(figs);
    }
}

// The even-odd inside of a set of lines and Beziers along the level line at height y, as sorted crossings.
std::vector<double> Crossings(const CRingArray& set, double y) {
    std::vector<double> out;
    for (int r = 0; r < set.GetRingNumbers(); r++)
        for (int k = 0; k < set.GetRingFigureNumber(r); k++) {
            const tagFIGURE f = set.GetFigure(r, k);
            const CDPoint four[4] = {f.pt[0], f.pt[1], f.pt[2], f.pt[3]};
            if (f.type == FIG_BEZIER) {
                // The array holds the largest number of crossings the function can report, and the
                // returned count says how many are filled.
                double xs[SPLINE_MAX_LINE_CROSSINGS];
                const int m = GetIntPointofLineSpline(xs, y, four);
                out.insert(out.end(), xs, xs + m);
            } else if (f.type == FIG_LINE) {
                CDPoint p = four[0], q = four[3];
                if (p.y > q.y)
                    std::swap(p, q);
                // The lower end counts and the upper one does not, so a corner shared by a line
                // ending at y = 5 and one starting there is counted once. A level line never
                // passes this test, which also keeps the division from being by zero.
                if (y >= p.y && y < q.y)
                    out.push_back(p.x + (q.x - p.x) * (y - p.y) / (q.y - p.y));
            }
        }
    std::sort(out.begin(), out.end());
    return out;
}

// The share of the union of two sets' insides that both cover, measured along many level lines.
double Overlap(const CRingArray& a, const CRingArray& b) {
    // Both sets are scanned over their common rectangle, so a part that sticks out of one of them
    // counts against the match.
    CDRect r = a.GetOutRect();
    r.UnionRect(r, b.GetOutRect());
    const int lines = 401;
    double both = 0, either = 0;
    for (int i = 0; i < lines; i++) {
        // Samples the middle of each strip and so stays off the top and bottom edges. For a height
        // of 40.1 the strips are 0.1 high and the first sample lies 0.05 below the top.
        const double y = r.top + (i + 0.5) * r.Height() / lines;
        const std::vector<double> ca = Crossings(a, y), cb = Crossings(b, y);
        // Walk the crossings of both in order, keeping the parity of each.
        std::vector<std::pair<double, int>> all;
        for (double x : ca)
            all.push_back({x, 0});
        for (double x : cb)
            all.push_back({x, 1});
        std::sort(all.begin(), all.end());
        bool in[2] = {false, false};
        for (size_t k = 0; k + 1 < all.size(); k++) {
            // Passing a crossing flips inside and outside for its own set. With one set from 0 to
            // 4 and the other from 1 to 5, both cover 3 and either covers 5, a share of 0.6.
            in[all[k].second] = !in[all[k].second];
            const double w = all[k + 1].first - all[k].first;
            both += in[0] && in[1] ? w : 0;
            either += in[0] || in[1] ? w : 0;
        }
    }
    // The strips are equally high, so their height cancels out and summed widths are enough. Two
    // sets without any area give 0 and not a perfect match.
    return either > 0 ? both / either : 0;
}

// Letters of fonts with cubic (CFF) and with quadratic (TrueType) outlines match the font's own outline.
TEST(TrueTypeText, LettersMatchTheirFontsOutlines) {
    struct Case {
        const char* family;
        bool cubic;
    } cases[] = {{"Nimbus Sans", true}, {"URW Bookman", true}, {"DejaVu Sans", false}};
    const int ppem = 40;
    for (const Case& c : cases) {
        FontDc f(-ppem, c.family);
        for (const char* letter : {"S", "o", "g"}) {
            const FcChar32 cp = (FcChar32)letter[0];
            FreeTypeFace ft(c.family, cp);
            ASSERT_NE(ft.face, nullptr) << c.family;
            // Fontconfig may answer with another family when the wanted one is not installed. The
            // comparison would then be against the wrong letters, so the test stops here.
            ASSERT_EQ(std::string(ft.face->family_name), c.family);
            EXPECT_EQ(std::string(FT_Get_Font_Format(ft.face)), c.cubic ? "CFF" : "TrueType") << c.family;
            CRingArray font;
            FontOutline(font, ft.face, cp, ppem);
            // FontOutline leaves the set empty when the glyph cannot be loaded, so this catches a
            // failed load before the sets are compared.
            ASSERT_GT(font.GetRingNumbers(), 0) << c.family << " " << letter;
            CRingArray rings;
            std::vector<unsigned char> text = Bytes(letter);
            ASSERT_EQ(GetTTFTextBorder(rings, &f.dc, POINT{0, 0}, text.data(), (int)text.size()), 1);
            ASSERT_EQ(rings.GetRingNumbers(), font.GetRingNumbers()) << c.family << " " << letter;
            // The font's outline lies at the pen's origin: moved onto the letter by their rectangles.
            const CDRect mine = rings.GetOutRect(), theirs = font.GetOutRect();
            // The letter's baseline lies at the ascent and the font's at 0, so the upper left
            // corners are aligned first. This test therefore judges size and shape but not the
            // position in the text cell.
            font.MoveGraph(mine.left - theirs.left, mine.top - theirs.top, 0);
            EXPECT_NEAR(mine.Width(), theirs.Width(), 1e-6) << c.family << " " << letter;
            EXPECT_NEAR(mine.Height(), theirs.Height(), 1e-6) << c.family << " " << letter;
            EXPECT_GT(Overlap(rings, font), 0.999) << c.family << " " << letter;
        }
    }
}

// Every contour of a letter becomes a ring, also after a one-point contour (a hinting anchor) that
// outlines nothing: the accents of the pinyin vowels, the parts of Cyrillic and Chinese letters.
TEST(TrueTypeText, EveryContourOfALetterBecomesARing) {
    struct Case {
        const char* text; // code page 936
        // The same character in Unicode, which FreeType and fontconfig look up, while the text
        // functions get the code page bytes.
        FcChar32 cp;
        const char* family; // the font that draws it: the Chinese font stands in for the Latin one
    } cases[] = {
        {"\xA8\xAB", 0x01D0, "DejaVu Sans"},       {"\xA8\xB2", 0x00FA, "DejaVu Sans"},
        {"\xA8\xB3", 0x01D4, "DejaVu Sans"},       {"\xA8\xB4", 0x00F9, "DejaVu Sans"},
        {"\xA8\xB5", 0x01D6, "DejaVu Sans"},       {"\xA8\xB6", 0x01D8, "DejaVu Sans"},
        {"\xA8\xB7", 0x01DA, "DejaVu Sans"},       {"\xA8\xB8", 0x01DC, "DejaVu Sans"},
        {"\xA8\xB9", 0x00FC, "DejaVu Sans"},       {"\xA7\xED", 0x044B, "DejaVu Sans"},
        {"\xC5\xDA", 0x70AE, "WenQuanYi Zen Hei"}, {"\xCF\xA5", 0x819D, "WenQuanYi Zen Hei"},
    };
    // The em height of 48 has to agree with the pixel size given to Contours, so that both look at
    // the glyph at the same size.
    FontDc f(-48);
    for (const Case& c : cases) {
        FreeTypeFace ft(c.family, c.cp);
        ASSERT_NE(ft.face, nullptr) << c.family << " with " << std::hex << c.cp;
        const int contours = ft.Contours(c.cp, 48);
        // Makes sure the letter really has several contours to lose, and also catches the -1 of a
        // glyph that could not be loaded.
        ASSERT_GE(contours, 2) << std::hex << c.cp;
        std::vector<unsigned char> text = Bytes(c.text);
        CRingArray rings;
        ASSERT_EQ(GetTTFTextBorder(rings, &f.dc, POINT{0, 0}, text.data(), (int)text.size()), 1)
            << std::hex << c.cp;
        EXPECT_EQ(rings.GetRingNumbers(), contours) << std::hex << c.cp;
        EXPECT_EQ(rings.IsClose(), 1) << std::hex << c.cp;
    }
}

} // namespace
