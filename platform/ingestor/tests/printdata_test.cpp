/*
 * Feeds HPGL plot files to GetPrintData and compares the contours it returns, in millimetres, with
 * expected points. ReadGroups drives the reader as a caller must: it repeats the call with the
 * same file and state until the result is nonzero, and turns each call's rings into lists of
 * points. ReadText does the same for a string by writing it to a file first. The tests cover
 * command parsing, splitting by pen, long groups and long contours, bad arguments, and cut or
 * random input.
 */
#include "ingestortest.h"

#include <cmath>
#include <cstring>
#include <random>

namespace {

using Ring = std::vector<CDPoint>; // mm
using Group = std::vector<Ring>;

// 40 units make a millimetre, so one unit is 0.025 mm. It serves both as the scale for expected
// points and as the tolerance for the converted fixture.
constexpr double PLOTTER_UNIT = 1.0 / 40; // mm

class PrintDataTest : public ProgramFolderTest {
protected:
    // Every group of a file as the document's import reads it: the same 32000-byte buffer (or a fresh one
    // per call), until the result is nonzero. Groups without rings are left out, as the import does.
    std::vector<Group> ReadGroups(const CString& path, int bufferSize = 32000, int mode = 0, bool freshBuffer = false,
                                  int* calls = nullptr) {
        CFile file;
        EXPECT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary));
        std::vector<BYTE> buffer((size_t)bufferSize, 0);
        std::vector<Group> groups;
        // Starts at 0 and is then changed only by GetPrintData, which uses it to go on where the
        // last call stopped.
        int state = 0;
        // The limit turns a reader that never reports an end into a test failure instead of a
        // hang.
        for (int call = 1; call < 100000; call++) {
            // Overwriting the buffer before the call shows that the reader does not depend on
            // bytes it left there earlier.
            if (freshBuffer)
                buffer.assign((size_t)bufferSize, 0xCD);
            CRingArray rings;
            const int end = GetPrintData(rings, file, buffer.data(), bufferSize, state, mode);
            // The rings are collected before the result is looked at, because the call that
            // reports the end may also deliver the last rings. Each call with rings adds one
            // entry, so a pen group spread over several calls appears as several entries.
            if (rings.GetRingNumbers() > 0) {
                Group group;
                for (int r = 0; r < rings.GetRingNumbers(); r++) {
                    Ring ring;
                    for (int f = 0; f < rings.GetRingFigureNumber(r); f++) {
                        const tagFIGURE fig = rings.GetFigure(r, f);
                        EXPECT_EQ(fig.type, FIG_LINE);
                        // Lines in a ring share their ends, so the start is taken from the first
                        // figure only and the end point from each: three lines give four points.
                        if (f == 0)
                            ring.push_back(fig.pt[0]);
                        ring.push_back(fig.pt[3]);
                    }
                    group.push_back(ring);
                }
                groups.push_back(group);
            }
            if (end) {
                if (calls)
                    *calls = call;
                return groups;
            }
        }
        ADD_FAILURE() << "no end";
        return groups;
    }
    std::vector<Group> ReadText(const std::string& hpgl, int bufferSize = 32000, int mode = 0) {
        Put("in.plt", std::vector<BYTE>(hpgl.begin(), hpgl.end()));
        return ReadGroups(Path("in.plt"), bufferSize, mode);
    }
    static CString Fixture(const char* name) { return winport::WindowsPath(std::string(QD_FIXTURES) + "/" + name); }
};

// The size check returns from this helper only, which keeps the loop from indexing past a short
// ring; the calling test carries on.
void ExpectRing(const Ring& ring, std::initializer_list<std::pair<double, double>> points, double tolerance) {
    ASSERT_EQ(ring.size(), points.size());
    size_t i = 0;
    for (const auto& [x, y] : points) {
        EXPECT_NEAR(ring[i].x, x, tolerance) << i;
        EXPECT_NEAR(ring[i].y, y, tolerance) << i;
        i++;
    }
}

// Converts points of 1/72 inch to millimetres: 72 points are 25.4 mm, and Pt(20) is about 7.06 mm.
double Pt(double points) { return points * 25.4 / 72; }

// twopens.eps drawn in two colours, converted to HPGL by pstoedit (see the fixture's source).
TEST_F(PrintDataTest, APlotterDriverFileReadsAsOneGroupPerPen) {
    const std::vector<Group> groups = ReadGroups(Fixture("twopens.plt"));
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 1u);
    ExpectRing(groups[0][0],
               {{Pt(20), Pt(20)}, {Pt(100), Pt(20)}, {Pt(100), Pt(100)}, {Pt(20), Pt(100)}, {Pt(20), Pt(20)}},
               PLOTTER_UNIT);
    ASSERT_EQ(groups[1].size(), 1u);
    ExpectRing(groups[1][0], {{Pt(120), Pt(30)}, {Pt(180), Pt(60)}, {Pt(150), Pt(130)}}, PLOTTER_UNIT);

    // Mirroring only changes the sign of y and leaves x and the grouping alone: Pt(30), about
    // 10.58 mm, becomes -10.58 mm.
    const std::vector<Group> mirrored = ReadGroups(Fixture("twopens.plt"), 32000, PRINTDATA_MODE_MIRROR_Y);
    ASSERT_EQ(mirrored.size(), 2u);
    ExpectRing(mirrored[1][0], {{Pt(120), -Pt(30)}, {Pt(180), -Pt(60)}, {Pt(150), -Pt(130)}}, PLOTTER_UNIT);
}

TEST_F(PrintDataTest, CommandsAndWhatIsSteppedOver) {
    struct Case {
        const char* name;
        // Where E follows an escape character the literal is split in two, since the compiler
        // would otherwise take the E as another hex digit.
        std::string hpgl;
        // Nested as groups, then rings, then points.
        std::vector<std::vector<std::vector<std::pair<double, double>>>> groups; // plotter units
    };
    // The pen position outlives a pen change: after PD40,0 with pen 1, PD40,40 with pen 2 draws
    // from (40, 0). A rejected number takes its partner with it, so in 40,0,<too long>,5,80,0 the
    // 5 goes too and 80,0 is still read as a pair. After DT* the \x03 no longer ends a label, so
    // SP3 is swallowed as label text up to the asterisk.
    const Case cases[] = {
        {"relative moves", "IN;SP1;PA40,40;PD;PR40,0,0,40;PU;", {{{{40, 40}, {80, 40}, {80, 80}}}}},
        {"pairs in one command, lower case, blanks", "in;sp1;pu 0 0;pd 40 0 40 40 0 40 0 0;", {{{{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}}}}},
        {"label text is not commands", "SP1;PU0,0;LBPD400,400;SP2\x03PD40,0;", {{{{0, 0}, {40, 0}}}}},
        {"terminator chosen by DT", "SP1;DT*;LBPD9,9\x03SP3*PA0,0;PD80,0;", {{{{0, 0}, {80, 0}}}}},
        {"escapes and comments", "\x1B%-12345X\x1B" "E\x1B%0BIN;CO\"PD 1,1\";SP1;PD40,0;\x1B%0A\x1B" "E", {{{{0, 0}, {40, 0}}}}},
        {"other commands skipped", "IN;SC;SP1;LT;PW0.5;VS10;PU0,0;PD-40,0;FT1;", {{{{0, 0}, {-40, 0}}}}},
        {"same pen again is the same group", "SP1;PD40,0;PU;SP1;PU0,40;PD40,40;", {{{{0, 0}, {40, 0}}, {{0, 40}, {40, 40}}}}},
        {"pen changes split groups", "SP1;PD40,0;SP2;PD40,40;SP1;PD0,0;", {{{{0, 0}, {40, 0}}}, {{{40, 0}, {40, 40}}}, {{{40, 40}, {0, 0}}}}},
        {"a dot and a lone pen-down draw nothing", "SP1;PU40,40;PD40,40;PD;PU;", {}},
        {"an odd coordinate is dropped", "SP1;PD40,0,80;PU;", {{{{0, 0}, {40, 0}}}}},
        {"a number too long drops its pair", "SP1;PD40,0,12345678901234567890123456789,5,80,0;", {{{{0, 0}, {40, 0}, {80, 0}}}}},
        {"no semicolons", "SP1PU0,0PD40,0,40,40PU", {{{{0, 0}, {40, 0}, {40, 40}}}}},
    };
    for (const Case& c : cases) {
        const std::vector<Group> groups = ReadText(c.hpgl);
        // The sizes are asserted level by level so that the indexing below stays in range.
        ASSERT_EQ(groups.size(), c.groups.size()) << c.name;
        for (size_t g = 0; g < groups.size(); g++) {
            ASSERT_EQ(groups[g].size(), c.groups[g].size()) << c.name;
            for (size_t r = 0; r < groups[g].size(); r++) {
                ASSERT_EQ(groups[g][r].size(), c.groups[g][r].size()) << c.name;
                for (size_t p = 0; p < groups[g][r].size(); p++) {
                    EXPECT_NEAR(groups[g][r][p].x, c.groups[g][r][p].first * PLOTTER_UNIT, 1e-9) << c.name;
                    EXPECT_NEAR(groups[g][r][p].y, c.groups[g][r][p].second * PLOTTER_UNIT, 1e-9) << c.name;
                }
            }
        }
    }
}

// A long one-pen group comes in several calls of whole contours; the pen goes on from call to call even
// in relative mode, and a caller that hands a new buffer each time gets the same rings.
TEST_F(PrintDataTest, ALongGroupComesInWholeContours) {
    // Under PR each pass steps 40 right with the pen up, then draws 40 up, 40 right and 40 down,
    // so it ends 80 units right of where it began.
    std::string hpgl = "IN;SP1;PA0,0;PR;";
    for (int i = 0; i < 200; i++)
        hpgl += "PU40,0;PD0,40,40,0,0,-40;";
    Put("long.plt", std::vector<BYTE>(hpgl.begin(), hpgl.end()));
    for (bool fresh : {false, true}) {
        int calls = 0;
        const std::vector<Group> groups = ReadGroups(Path("long.plt"), PRINTDATA_MIN_BUFFER, 0, fresh, &calls);
        // Guards the test itself: if the smallest buffer took the file in a few calls, nothing
        // would be shown about carrying on between them.
        EXPECT_GT(calls, 10) << fresh;
        std::vector<Ring> rings;
        for (const Group& g : groups)
            rings.insert(rings.end(), g.begin(), g.end());
        ASSERT_EQ(rings.size(), 200u) << fresh;
        for (int i = 0; i < 200; i++) {
            // Contour i starts at 40 * (2i + 1) units: 40 units or 1 mm for i = 0, and 120 units
            // or 3 mm for i = 1. A position lost between two calls would shift the contours after
            // it.
            const double x = 40.0 * (2 * i + 1) * PLOTTER_UNIT;
            ExpectRing(rings[(size_t)i], {{x, 0}, {x, 1}, {x + 1, 1}, {x + 1, 0}}, 1e-9);
        }
    }
}

// A stretch longer than a ring may hold goes on in a further ring from the same point.
TEST_F(PrintDataTest, AStretchLongerThanARingGoesOnInTheNext) {
    std::string hpgl = "SP1;PA0,0;PD";
    // With the return to 0,0 there are RING_MAX_FIGURES + 11 lines: the first ring takes
    // RING_MAX_FIGURES of them and the second the other 11, which makes 12 points.
    const int moves = RING_MAX_FIGURES + 10;
    for (int i = 1; i <= moves; i++)
        hpgl += std::to_string(i) + "," + std::to_string(i % 2) + ",";
    hpgl += "0,0;";
    std::vector<Ring> rings;
    for (const Group& g : ReadText(hpgl))
        rings.insert(rings.end(), g.begin(), g.end());
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), (size_t)RING_MAX_FIGURES + 1);
    EXPECT_EQ(rings[1].front().x, rings[0].back().x);
    EXPECT_EQ(rings[0].size() + rings[1].size(), (size_t)moves + 3); // start, moves, return, shared
}

TEST_F(PrintDataTest, BadArgumentsEndAtOnce) {
    Put("in.plt", {'S', 'P', '1', ';', 'P', 'D', '4', '0', ',', '0', ';'});
    CFile file;
    ASSERT_TRUE(file.Open(Path("in.plt"), CFile::modeRead));
    std::vector<BYTE> buffer(32000);
    CRingArray rings;
    // A ring is put in beforehand to show that even a refused call empties the array.
    rings.AddLine(CDPoint(0, 0), CDPoint(1, 1));
    int state = 0;
    EXPECT_NE(GetPrintData(rings, file, buffer.data(), PRINTDATA_MIN_BUFFER - 1, state, 0), 0);
    EXPECT_EQ(rings.GetRingNumbers(), 0);
    EXPECT_NE(GetPrintData(rings, file, nullptr, 32000, state, 0), 0);
    state = -1;
    EXPECT_NE(GetPrintData(rings, file, buffer.data(), 32000, state, 0), 0);
    // The file holds 11 bytes, and a state of 12 must end the reading just as a negative one does.
    state = 12;
    EXPECT_NE(GetPrintData(rings, file, buffer.data(), 32000, state, 0), 0);
    CFile closed;
    // Put back to a valid start, so that only the closed file can be the cause of the nonzero
    // result.
    state = 0;
    EXPECT_NE(GetPrintData(rings, closed, buffer.data(), 32000, state, 0), 0);
}

// Cut at every length and random bytes: never a crash, always an end.
TEST_F(PrintDataTest, CutAndRandomFilesEnd) {
    std::ifstream in(std::string(QD_FIXTURES) + "/twopens.plt", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<BYTE> plot((std::istreambuf_iterator<char>(in)), {});
    // A fixture that failed to open would give an empty vector, and the loop would then try
    // nothing but length 0.
    ASSERT_GT(plot.size(), 100u);
    for (size_t length = 0; length <= plot.size(); length++) {
        Put("cut.plt", std::vector<BYTE>(plot.begin(), plot.begin() + (long)length));
        // The groups are not compared; ReadGroups itself fails the test if no end is reported.
        ReadGroups(Path("cut.plt"), PRINTDATA_MIN_BUFFER);
    }
    // The fixed seed gives the same files on each run, so a failure can be repeated.
    std::mt19937 random(51);
    const char alphabet[] = "PUDARINSLBDTCOE;,.-+0123456789 \x1B\x03\"%@:*";
    for (int round = 0; round < 40; round++) {
        std::vector<BYTE> bytes(1 + random() % 3000);
        // Odd rounds use arbitrary bytes; even rounds draw from characters that often form
        // commands and so get further into the parser. The - 1 leaves out the literal's closing
        // null.
        for (BYTE& b : bytes)
            b = round % 2 ? (BYTE)random() : (BYTE)alphabet[random() % (sizeof alphabet - 1)];
        Put("random.plt", bytes);
        // The buffer size varies from the minimum to 599 bytes above it, which moves the places
        // where the input is split. One round in four also gets a fresh buffer for each call.
        ReadGroups(Path("random.plt"), PRINTDATA_MIN_BUFFER + (int)(random() % 600), 0, round % 4 == 1);
    }
}

} // namespace
