// Laser job output against a simulated controller: the header fields, the trailer, bands, the closing
// move and the work area question; the record writer and the check. Every job written is replayed by the
// simulation and walked record by record with the check recomputed.
#include "checkfold.h"
#include "devicetestkit.h"
#include "laserjobfile.h"
#include "pathtestkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

using namespace devicetest;

namespace {

// A laser kind of the tests: one polyline (document mm) that it plans and writes as cut moves, after a
// travel from the head position. It records the band rectangles it was given.
class JobPath : public CLaserBasePath {
public:
    // The points must hold at least one entry, because the range, the start point and the writer
    // read m_points[0] unchecked.
    JobPath(int ele, int layer, std::vector<CDPoint> points, int sweep = 0, BYTE modeTag = 1)
        : CLaserBasePath(ele, 0), m_points(std::move(points)), m_sweep(sweep) {
        SetLayerID(layer);
        // The tests read these two back through the job's out values: the power arrives as 80 in
        // maxPower, and the speed of 20 arrives as 200 in maxCut, or in maxSweep for a sweep path.
        m_fSpeed = 20;
        m_nMaxPower = 80;
        // The tag changes the first name character, so paths with different tags carry different
        // mode records. Tags 1 and 2 give 'B' and 'C', which the job must list as two modes.
        m_ModeInfo.szName[0] = (char)('A' + modeTag);
    }
    int GetDesignPathType() override { return DESIGN_PATH_LASER_CUT; }
    int IsSweepPath() override { return m_sweep; }
    int GetMaxPowerOut() override { return m_nMaxPower; }
    // The box is seeded with the first point and then widened, so it stays in document coordinates
    // with top as the smaller y. {20, 10}, {40, 35} gives left 20, top 10, right 40, bottom 35.
    CDRect GetOutRange(double& zMin, double& zMax) override {
        zMin = zMax = 0;
        CDRect r(m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y);
        for (const CDPoint& p : m_points) {
            r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
            r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
        }
        return r;
    }
    // The float is ignored: the move range equals the cut range, so no run-in or run-out widens
    // the area in these tests.
    CDRect GetMoveRange(float) override {
        double a, b;
        return GetOutRange(a, b);
    }
    C3DDPoint GetStartPoint(CDRect& job, tagDEVICEPARA&) override { return Device(m_points[0], job); }
    C3DDPoint GetStartPoint(CDRect& job, tagNETDEVICEPARA&) override { return Device(m_points[0], job); }
    // Write does the shared work, and the lambda supplies the planner of this controller kind. It
    // captures pulses and counts itself, which is why Write leaves those two parameters unnamed.
    int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed, CDWordArray& pulses,
                  CWordArray& counts, char* check, int& maxSpeedIndex, CDRect& job) override {
        return Write(
            file, pos, pulses, counts, check, maxSpeedIndex, job, [&](auto& moves, auto& line, auto& flags) {
                GetLaserRealNewMoveLineArray(moves, line, flags, pulses, counts, 0, device, speed, 0, 0, 0);
            });
    }
    int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                  CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                  CDRect& job) override {
        return Write(file, pos, pulses, counts, check, maxSpeedIndex, job,
                     [&](auto& moves, auto& line, auto& flags) {
                         GetNetLaserRealNewMoveLineArray(moves, line, flags, pulses, counts, 0, device, speed,
                                                         0, 0, 0);
                     });
    }
    // Gets one entry per Write call, so its size is the number of times the job asked this path
    // for output: one without bands, one per band with them.
    std::vector<CDRect> segments;

private:
    // Document y grows the other way from device y. With the job height of 100, y 10 becomes 90.
    // Lengths are unchanged by the flip, so distances may be summed from the document points.
    static C3DDPoint Device(const CDPoint& p, const CDRect& job) {
        return C3DDPoint(p.x, job.Height() - p.y, 0);
    }
    template <typename Plan>
    int Write(CFile& file, C3DDPoint& pos, CDWordArray&, CWordArray&, char* check, int& maxSpeedIndex,
              CDRect& job, Plan plan) {
        // The region is noted before anything is planned, as it is the manager's setting for this
        // call and may differ on the next one.
        segments.push_back(m_SegmentRegion);
        CArray<C3DDPoint, C3DDPoint&> line;
        CWordArray flags;
        C3DDPoint first = Device(m_points[0], job);
        // A head already within 0.001 of the first point gets no travel, which would otherwise be
        // a move of no length. If it is further away, its position goes in front with flag 0,
        // while the polyline's own points carry flag 1.
        if (std::hypot(first.x - pos.x, first.y - pos.y) > 0.001) {
            line.Add(pos);
            flags.Add(0);
        }
        // Restarted on each call, since a banded job writes the same path several times. The sum
        // covers the polyline and leaves out the travel, which is how the header's distances can
        // be predicted from the points alone.
        m_dWorkDist = 0;
        for (size_t i = 0; i < m_points.size(); ++i) {
            C3DDPoint p = Device(m_points[i], job);
            line.Add(p);
            flags.Add(1);
            // The first point has no predecessor, and with the unsigned index i - 1 would wrap
            // around at zero.
            if (i > 0)
                m_dWorkDist +=
                    std::hypot(m_points[i].x - m_points[i - 1].x, m_points[i].y - m_points[i - 1].y);
        }
        CArray<tagNEWMOVELINE, tagNEWMOVELINE&> moves;
        plan(moves, line, flags);
        EXPECT_GT(moves.GetSize(), 0);
        const ULONG bytes = WriteRealMoveLine(file, moves);
        // Folds exactly the records just written into the caller's running check. Leaving some out
        // or folding them twice would make the check differ from the one WalkJob recomputes.
        GetVerifyData(check, moves, maxSpeedIndex);
        // Hands the head position on, so that the next path's travel starts where this polyline
        // ended.
        pos = Device(m_points.back(), job);
        return (int)bytes;
    }
    std::vector<CDPoint> m_points;
    int m_sweep;
};

// Holds one manager with its paths and every in and out value of a job as a member, so a test can
// change the inputs before Run and read the results after it. Apart from used, layerText and
// bytes, the values carry over when a test calls Run more than once.
class LaserJob : public DeviceHostTest {
protected:
    void SetUp() override {
        DeviceHostTest::SetUp();
        m_path = m_folder + "/job.dat";
    }
    // Runs the output into a fresh file; returns the result and keeps the file's bytes.
    long Run(bool network, const char* layers, float bandHeight = 0, int repeat = 1, int endPos = 0) {
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(m_path), CFile::modeCreate | CFile::modeReadWrite));
        CWordArray eleIds;
        for (int e : elements)
            eleIds.Add((WORD)e);
        // Passed as a member because the output rewrites it: the request "1-3" comes back as the
        // layers that had paths, "1,2".
        layerText = layers;
        CWordArray colours;
        CString header("job"), spare;
        // Cleared for each run so that the range of an earlier job cannot show up in the next
        // one's result.
        used = CDRect();
        const long result = network
                                ? manager.NetOutputUSBLaser(file, eleIds, layerText, colours, 1000.0f, header,
                                                            spare, startPos, job, used, repeat, endPos, 0.0f,
                                                            maxPower, maxCut, maxSweep, bandHeight)
                                : manager.OutputUSBLaser(file, eleIds, layerText, colours, 1000.0f, header,
                                                         spare, startPos, job, used, repeat, endPos, 0.0f,
                                                         maxPower, maxCut, maxSweep, bandHeight);
        // A refused job leaves the file empty and has nothing to replay. For a written one, the
        // simulation has to arrive at the same value that the output returned, which is also the
        // run time in the header.
        if (file.GetLength() > 0) { // the simulation replays what was written
            EXPECT_EQ(LaserStimulateOut(file), (ULONG)result);
        }
        // Closed before the file is read back by name, so that everything written is on disk.
        file.Close();
        bytes = FileBytes(m_path);
        return result;
    }
    // Returns the pointer so that a test can look at the path's segments after the run.
    JobPath* Add(JobPath* path) {
        manager.AddNewPath(path);
        return path;
    }

    std::string m_path;
    CPathManager manager;
    std::vector<int> elements{1, 2};
    CString layerText;
    C3DDPoint startPos;
    // The height of 100 is what device y values are flipped against in the expected numbers below.
    CDRect job{0, 0, 200, 100};
    CDRect used;
    int maxPower = 0, maxCut = 0, maxSweep = 0;
    std::vector<BYTE> bytes;
};

// Two layers with one mode each go through the whole USB layout: header, records, zero fill,
// trailer. The third path shares element 1 but must leave no trace in the layers, modes or
// distances.
TEST_F(LaserJob, UsbJobHeaderFieldsTrailerAndCheck) {
    OpenUsb();
    JobPath* square = Add(new JobPath(1, 1, {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}}, 0, 1));
    Add(new JobPath(2, 2, {{60, 20}, {100, 20}}, 0, 2));
    manager.AddNewPath(new pathtest::TestPath(1, 5, DESIGN_PATH_EDGE_EXTEND)); // a laser code, no laser path

    const long result = Run(false, "1-3");
    ASSERT_GT(result, 0);
    EXPECT_EQ(layerText, "1,2"); // layer 3 had no paths
    EXPECT_EQ(maxPower, 80);
    EXPECT_EQ(maxCut, 200);
    EXPECT_EQ(maxSweep, 0);
    EXPECT_EQ(square->segments.size(), 1u);

    const JobWalk walk = WalkJob(bytes, CTRL_USB_LASER_START);
    ASSERT_NE(walk.endAt, 0u);
    EXPECT_TRUE(walk.checkMatches);
    tagDEVICEPARA dev = LaserDevice();
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_X), LaserMM2PulseNumber(0, startPos.x, dev));
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_Y), LaserMM2PulseNumber(1, startPos.y, dev));
    // Without this, the two comparisons above would also hold if startPos had simply stayed at
    // zero.
    EXPECT_NE(At<int32_t>(bytes, LASER_HDR_START_X), 0);
    // Two modes are in use, and each sets one bit.
    EXPECT_EQ(At<uint16_t>(bytes, LASER_HDR_MODE_BITS), 0b11);
    EXPECT_EQ(At<uint32_t>(bytes, LASER_HDR_MODE_ZERO), 0u);
    // The count is taken from the file size, so it takes in the zero fill and the trailer as well
    // as the records that are walked.
    EXPECT_EQ(At<uint32_t>(bytes, LASER_HDR_RECORDS), (bytes.size() - CTRL_USB_LASER_START) / 16);
    EXPECT_EQ(At<uint32_t>(bytes, LASER_HDR_RUN_TIME), (uint32_t)result);
    EXPECT_EQ(At<uint32_t>(bytes, LASER_HDR_SPARE), 0u);
    // The square's four sides of 40 make 160 and the second path adds 40. The travel between them
    // is not counted.
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_CUT_DIST), 200);
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_SWEEP_DIST), 0);

    // Trailer behind the zero bytes that fill the end record's 512-byte block.
    const size_t trailer = (walk.endAt / 512 + 1) * 512;
    // The trailer starts at the next multiple of 512 above endAt: an end at 700 gives 1024. An end
    // exactly on a multiple is followed by a whole block of zeros, so 1024 gives 1536.
    ASSERT_EQ(bytes.size(), trailer + LASER_TRAILER_BYTES);
    for (size_t i = walk.endAt; i < trailer; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    ASSERT_EQ(manager.GetLaserModeInfo(modes), 2);
    // A trailer mode entry is the first 24 bytes of the mode record, so the second one follows at
    // 24 and the unused third at 48 begins with zero.
    EXPECT_EQ(0, std::memcmp(bytes.data() + trailer, &modes[0], 24));
    EXPECT_EQ(0, std::memcmp(bytes.data() + trailer + 24, &modes[1], 24));
    EXPECT_EQ(At<uint16_t>(bytes, trailer + 48), 0);
    const size_t layerAt = trailer + LASER_TRAILER_LAYER_AT;
    // A layer entry takes six bytes: the layer number, then the block and the index of its last
    // record, 16 bits each. A layer number of zero stands behind the last used entry.
    EXPECT_EQ(At<uint16_t>(bytes, layerAt), 1);
    EXPECT_EQ(At<uint16_t>(bytes, layerAt + 6), 2);
    EXPECT_EQ(At<uint16_t>(bytes, layerAt + 12), 0);
    // The second layer's last record is the last path record, just before the closing move.
    const uint32_t last1 = At<uint16_t>(bytes, layerAt + 2) * 1024u + At<uint16_t>(bytes, layerAt + 4);
    // Block and index combine into one record number with 1024 records to a block; block 2 with
    // index 951 is record 2999.
    const uint32_t last2 = At<uint16_t>(bytes, layerAt + 8) * 1024u + At<uint16_t>(bytes, layerAt + 10);
    EXPECT_LT(last1, last2);
    EXPECT_LT(last2, walk.records.size() - 1);
    // used: flipped against the job height.
    EXPECT_DOUBLE_EQ(used.left, 10);
    // The document y values run from 10 to 50, so top is 100 - 50 = 50 and bottom is 100 - 10 =
    // 90.
    EXPECT_DOUBLE_EQ(used.top, 50);
    EXPECT_DOUBLE_EQ(used.bottom, 90);
}

TEST_F(LaserJob, WorkAreaQuestionYesLeavesTheFileEmpty) {
    OpenUsb();
    Add(new JobPath(1, 1, {{0, 10}, {650, 10}}));
    // The answer is queued beforehand because the box opens and closes inside Run.
    winport::user::AnswerNextMessageBox(IDYES);
    // The job is widened to 700 so that the path reaching 650 still lies inside the job rectangle,
    // and the question is about the machine's work area.
    job = CDRect(0, 0, 700, 100);
    EXPECT_EQ(Run(false, "1"), 0);
    EXPECT_TRUE(bytes.empty());
    auto boxes = winport::user::MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Yes gives the job up and No writes it, as the second run shows. The second button, No, is
    // the default.
    EXPECT_EQ(boxes[0].type, (UINT)(MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION));

    winport::user::AnswerNextMessageBox(IDNO);
    EXPECT_GT(Run(false, "1"), 0);
    EXPECT_TRUE(WalkJob(bytes, CTRL_USB_LASER_START).checkMatches);
}

// The range is 10 to 35 in document y, so bands of 10 start at 10, 20 and 30. The last one runs to
// 40, past the end of the range, and is not cut short.
TEST_F(LaserJob, BandsRunFromTheBottomOfTheLaserRangeAndStartAtTheOrigin) {
    OpenUsb();
    elements = {1};
    JobPath* path = Add(new JobPath(1, 1, {{20, 10}, {40, 35}}));
    ASSERT_GT(Run(false, "1", 10.0f), 0);
    // The path's own start would be (20, 90) in device coordinates; with bands the job starts at
    // the origin instead, and the header's start must say so too.
    EXPECT_DOUBLE_EQ(startPos.x, 0);
    EXPECT_DOUBLE_EQ(startPos.y, 0);
    ASSERT_EQ(path->segments.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        EXPECT_DOUBLE_EQ(path->segments[b].left, 20);
        EXPECT_DOUBLE_EQ(path->segments[b].right, 40);
        EXPECT_DOUBLE_EQ(path->segments[b].top, 10 + 10 * b);
        EXPECT_DOUBLE_EQ(path->segments[b].bottom, 20 + 10 * b);
    }
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_X), 0);
    EXPECT_EQ(layerText, "1");
    // Each band's end is paired with its own layer.
    const JobWalk walk = WalkJob(bytes, CTRL_USB_LASER_START);
    EXPECT_TRUE(walk.checkMatches);
    const size_t layerAt = (walk.endAt / 512 + 1) * 512 + LASER_TRAILER_LAYER_AT;
    // The one path is written three times, giving three six-byte layer entries that all name layer
    // 1, although layerText lists it once. The entry at 3 * 6 = 18 is the zero that ends the list.
    for (int b = 0; b < 3; ++b)
        EXPECT_EQ(At<uint16_t>(bytes, layerAt + 6 * b), 1);
    EXPECT_EQ(At<uint16_t>(bytes, layerAt + 18), 0);
}

TEST_F(LaserJob, ClosingMoveOnlyForOnePassToAnEndPosition) {
    OpenUsb();
    elements = {1};
    Add(new JobPath(1, 1, {{20, 10}, {40, 35}}));
    // A closing move is expected for a single pass with end position 0, 1 or 4. End position 2, or
    // a second pass, leaves it out.
    struct Case {
        int repeat, endPos;
        bool closing;
    } const cases[] = {{1, 0, true}, {1, 1, true}, {1, 4, true}, {2, 0, false}, {1, 2, false}, {0, 2, false}};
    // End position 2 supplies the record count without a closing move; any case that writes more
    // records than this has one.
    ASSERT_GT(Run(false, "1", 0, 1, 2), 0);
    const size_t without = WalkJob(bytes, CTRL_USB_LASER_START).records.size();
    for (const Case& c : cases) {
        ASSERT_GT(Run(false, "1", 0, c.repeat, c.endPos), 0);
        const JobWalk walk = WalkJob(bytes, CTRL_USB_LASER_START);
        EXPECT_TRUE(walk.checkMatches);
        EXPECT_EQ(walk.records.size() > without, c.closing) << c.repeat << " " << c.endPos;
    }
}

// The trailer of a network job lies in front of the records, so the file ends right at the end
// record and the zero fill of the USB layout is absent.
TEST_F(LaserJob, NetworkJobPutsTheTrailerInTheReservedBlock) {
    OpenNetFile(NetSettings());
    Add(new JobPath(1, 1, {{10, 10}, {50, 10}, {50, 50}}, 0, 1));
    Add(new JobPath(2, 1, {{60, 20}, {100, 20}}, 1, 2)); // sweeps: written with the sweep record
    const long result = Run(true, "1");
    ASSERT_GT(result, 0);
    const JobWalk walk = WalkJob(bytes, CTRL_NET_LASER_START);
    EXPECT_TRUE(walk.checkMatches);
    EXPECT_EQ(bytes.size(), walk.endAt); // nothing behind the end record
    tagNETDEVICESETTINGS s = NetSettings();
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_START_X), NetLaserMM2PulseNumber(0, startPos.x, s.devPara));
    EXPECT_EQ(At<uint32_t>(bytes, LASER_HDR_RECORDS), (bytes.size() - CTRL_NET_LASER_START) / 16);
    // The first path cuts 40 + 40 = 80. The sweep path's 40 is kept apart in the sweep distance,
    // and its speed of 20 shows up as 200 in maxSweep.
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_CUT_DIST), 80);
    EXPECT_EQ(At<int32_t>(bytes, LASER_HDR_SWEEP_DIST), 40);
    EXPECT_EQ(maxSweep, 200);
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    manager.GetLaserModeInfo(modes);
    EXPECT_EQ(0, std::memcmp(bytes.data() + LASER_TRAILER_NET_AT, &modes[0], 24));
    EXPECT_EQ(At<uint16_t>(bytes, LASER_TRAILER_NET_AT + LASER_TRAILER_LAYER_AT), 1);

    // Without the controller's records there is no job.
    host.cnnt = nullptr;
    EXPECT_EQ(Run(true, "1"), 0);
    EXPECT_TRUE(bytes.empty());
    // This test has not opened a USB device, and the USB output is expected to refuse in the same
    // way.
    EXPECT_EQ(Run(false, "1"), 0);
    EXPECT_TRUE(bytes.empty());
}

// Calls the trailer writer directly on prepared files, without paths or an open device, so that
// the placement can be checked at chosen lengths.
TEST_F(LaserJob, TrailerPlacesLayerEndsInBlocksAndKeepsSixteenEntries) {
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> modes;
    for (int i = 0; i < 20; ++i) {
        tagLASERMODEINFO m{};
        // Every byte of mode i holds i + 1, so a single byte in the trailer tells which mode
        // landed there.
        std::memset(&m, i + 1, sizeof m);
        modes.Add(m);
    }
    manager.SetLaserModeInfo(modes);
    struct Case {
        int network;
        size_t length;  // file length before the trailer
        DWORD end;      // a layer end
        size_t trailer; // where the trailer lands
        // An end lies just behind a layer's last record. For USB, 3000 records put that at 2999 =
        // 2 * 1024 + 951, and one record gives 0 and 0. The network case stores record 599 as 1 *
        // 1024 + 87 = 1111, which is 512 higher.
        uint16_t block, index;
    } const cases[] = {
        {0, CTRL_USB_LASER_START + 16 * 32, CTRL_USB_LASER_START + 16 * 3000,
         CTRL_USB_LASER_START + 16 * 32 + 512, 2, 951},
        {0, CTRL_USB_LASER_START + 16 * 33, CTRL_USB_LASER_START + 16, CTRL_USB_LASER_START + 1024, 0, 0},
        {1, CTRL_NET_LASER_START + 16 * 700, CTRL_NET_LASER_START + 16 * 600, LASER_TRAILER_NET_AT, 1, 87},
    };
    for (const Case& c : cases) {
        {
            // The 0xAB filling makes old content differ from zero, so the bytes that the writer
            // fills in can be told from what was there.
            std::vector<BYTE> content(c.length, 0xAB);
            std::memset(content.data(), 0, CTRL_HEADER_SIZE);
            std::ofstream(m_path, std::ios::binary)
                .write((const char*)content.data(), (std::streamsize)content.size());
        }
        // Opened without modeCreate, which would empty the file just prepared.
        CFile file(winport::WindowsPath(m_path), CFile::modeReadWrite);
        CWordArray layers;
        CDWordArray ends;
        // Eighteen layers, numbered 7 to 24, are two more than the trailer keeps; the sixteenth
        // and last kept is 22.
        for (int i = 0; i < 18; ++i) {
            layers.Add((WORD)(7 + i));
            ends.Add(c.end);
        }
        manager.LaserWriteModeInfoFile(file, 0x12345, layers, ends, c.network);
        file.Close();
        bytes = FileBytes(m_path);
        // The USB trailer makes the file longer. The network trailer falls inside the existing
        // length, so that file must keep its size.
        EXPECT_EQ(bytes.size(), std::max(c.length, c.trailer + LASER_TRAILER_BYTES));
        // The field is 16 bits wide, so the upper part of 0x12345 is dropped.
        EXPECT_EQ(At<uint16_t>(bytes, LASER_HDR_MODE_BITS), 0x2345);
        if (!c.network) {
            for (size_t i = c.length; i < c.trailer; ++i)
                ASSERT_EQ(bytes[i], 0);
        }
        EXPECT_EQ(bytes[c.trailer + 15 * 24], 16); // mode 16 is the last entry
        EXPECT_EQ(At<uint16_t>(bytes, c.trailer + LASER_TRAILER_LAYER_AT), 7);
        EXPECT_EQ(At<uint16_t>(bytes, c.trailer + LASER_TRAILER_LAYER_AT + 2), c.block);
        EXPECT_EQ(At<uint16_t>(bytes, c.trailer + LASER_TRAILER_LAYER_AT + 4), c.index);
        EXPECT_EQ(At<uint16_t>(bytes, c.trailer + LASER_TRAILER_LAYER_AT + 15 * 6), 22);
    }
}

// A file that counts its writes.
class CountingFile : public CFile {
public:
    // Drops the data and notes the size, so the test can check how the records are split over
    // write calls.
    void Write(const void*, UINT count) override { writes.push_back(count); }
    std::vector<UINT> writes;
};

TEST(LaserJobRecords, WritesInChunksAndFoldsTheCheck) {
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> lines;
    tagNEWMOVELINE r{};
    r.nX = 0x1234, r.nSpeedIndex = 7;
    for (INT_PTR i = 0; i < 2 * MOVE_LINE_WRITE_CHUNK + 500; ++i)
        lines.Add(r);
    CountingFile file;
    EXPECT_EQ(WriteRealMoveLine(file, lines), (ULONG)(2 * MOVE_LINE_WRITE_CHUNK + 500) * 16);
    // A full chunk is 1 << 20 bytes, or 65536 records of 16 bytes. The remaining 500 records make
    // 8000 bytes.
    EXPECT_EQ(file.writes, (std::vector<UINT>{1u << 20, 1u << 20, 8000}));
    lines.RemoveAll();
    file.writes.clear();
    // An empty list must not even cause a write of zero bytes.
    EXPECT_EQ(WriteRealMoveLine(file, lines), 0u);
    EXPECT_TRUE(file.writes.empty());

    // Two equal records cancel out under exclusive or, so the bytes already in the check must come
    // back unchanged. This shows that the fold continues from the given check and does not start
    // afresh.
    lines.Add(r);
    lines.Add(r);
    char check[16] = {1, 2, 3};
    int maxIndex = -1;
    GetVerifyData(check, lines, maxIndex);
    EXPECT_EQ(check[0], 1);
    EXPECT_EQ(check[2], 3);
    EXPECT_EQ(check[15], 0);
    EXPECT_EQ(maxIndex, 7);
    // A negative index is compared as a signed number and must not replace the 7.
    r.nSpeedIndex = -3;
    lines.Add(r);
    GetVerifyData(check, lines, maxIndex);
    EXPECT_EQ(maxIndex, 7);
}

// A file that keeps its bytes and the size of each write.
class KeepingFile : public CFile {
public:
    void Write(const void* data, UINT count) override {
        writes.push_back(count);
        bytes.insert(bytes.end(), (const char*)data, (const char*)data + count);
    }
    std::vector<UINT> writes;
    std::vector<char> bytes;
};

// The check folded 16 bytes at a time equals the byte-at-a-time fold on random records of every count,
// and writing with the fold in one pass gives the bytes, calls, check and highest index of the two calls.
TEST(LaserJobRecords, TheFastFoldEqualsTheByteFoldAndTheOnePassWriterTheTwoCalls) {
    // A fixed seed gives the same records on every run, so a failure can be repeated.
    std::mt19937 random(181);
    const auto randomRecord = [&] {
        uint16_t words[8];
        for (uint16_t& w : words)
            w = (uint16_t)random();
        tagNEWMOVELINE r;
        std::memcpy(&r, words, sizeof r);
        return r;
    };
    CArray<tagNEWMOVELINE, tagNEWMOVELINE&> lines;
    for (int count = 0; count <= 260; ++count) {
        char ours[16], theirs[16];
        for (int k = 0; k < 16; ++k)
            ours[k] = theirs[k] = (char)random();
        // Starts well below zero, so that negative indexes can raise the maximum as well, and both
        // sides must keep the start value where no record exceeds it.
        int a = -20000, b = -20000;
        GetVerifyData(ours, lines, a);
        // The plain reference: byte k of each record is folded into byte k of the check.
        for (INT_PTR i = 0; i < lines.GetSize(); ++i) {
            const auto* bytes = reinterpret_cast<const char*>(&lines[i]);
            for (int k = 0; k < 16; ++k)
                theirs[k] ^= bytes[k];
            b = std::max(b, (int)lines[i].nSpeedIndex);
        }
        ASSERT_EQ(std::memcmp(ours, theirs, 16), 0) << count << " records";
        ASSERT_EQ(a, b) << count << " records";
        tagNEWMOVELINE r = randomRecord();
        // Added after the comparison, so the first pass tests an empty list and the last one 260
        // records.
        lines.Add(r);
    }
    for (INT_PTR i = lines.GetSize(); i < MOVE_LINE_WRITE_CHUNK + 3; ++i) {
        tagNEWMOVELINE r = randomRecord();
        lines.Add(r);
    }
    // A block and a bit, folded before the writes; and past kFoldAlongsideBytes, folded alongside them.
    for (const INT_PTR count : {MOVE_LINE_WRITE_CHUNK + 3, (INT_PTR)(kFoldAlongsideBytes / 16) + 3}) {
        // The list keeps its records from the first count and is only topped up for the second.
        for (INT_PTR i = lines.GetSize(); i < count; ++i) {
            tagNEWMOVELINE r = randomRecord();
            lines.Add(r);
        }
        KeepingFile one, two;
        char a[16] = {}, b[16] = {};
        int ha = 0, hb = 0;
        EXPECT_EQ(WriteFoldedMoveLines(one, a, lines, ha), (ULONG)lines.GetSize() * 16);
        WriteRealMoveLine(two, lines);
        GetVerifyData(b, lines, hb);
        EXPECT_TRUE(one.bytes == two.bytes) << count;
        EXPECT_EQ(one.writes, two.writes) << count;
        EXPECT_EQ(std::memcmp(a, b, 16), 0) << count;
        EXPECT_EQ(ha, hb) << count;
    }
}

} // namespace
