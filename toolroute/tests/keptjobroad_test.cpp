// The user's road with the kept drawings (fixtures/olddrawings): a drawing opened as the document opens it
// (its paths waiting for today's results), written as each kind of job (laser on the USB controller and on
// the network controller, router G-code and HPGL text) and saved is byte for byte the file it was; opened
// again from that file, it writes every job byte for byte as before.
#include "../../beamrate/tests/memfile.h"
#include "devicetestkit.h"
#include "fixtures/olddrawings/drawingset.h"
#include "pathresults.h"
#include "routertestkit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace olddrawings;
using pathtest::Loaded;
using pathtest::Stored;

// A kept drawing, its elements, those its jobs write (the sixteenths' region drills of the square outlines
// lay no hole, which a job refuses: the round one carries every kind) and whether it holds router paths.
struct KeptFile {
    const char* name;
    tagELEMENTS elements, written;
    bool router;
};
const KeptFile kKeptFiles[] = {
    {"e8ab555", kCorpus, kCorpus, true},
    {"fdeff646", kCorpus, kCorpus, true},
    {"fdeff646-halfsteps", kHalfSteps, kHalfSteps, false},
    {"fdeff646-sixteenths", kSixteenths, {kLastSixteenthElement, kLastSixteenthElement}, true},
};

// The job kinds of the road.
enum JobKind { LaserUsb, LaserNetwork, RouterGcode, RouterHpgl };
const char* const kJobNames[] = {"laser USB", "laser network", "router G-code", "router HPGL"};

// The job rectangle: the place case far out lies within it.
const CDRect kJob(0, 0, 1300, 1000.3);

class KeptJobRoad : public devicetest::DeviceHostTest, public ::testing::WithParamInterface<KeptFile> {
protected:
    std::vector<BYTE> FileOf(const char* name) {
        std::ifstream in(std::string(QD_FIXTURES) + "/olddrawings/" + name + ".drw", std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The drawing as the document opens it: read, each path waiting for today's result over its outline.
    void Open(CPathManager& store, const std::vector<BYTE>& bytes) {
        Loaded(bytes, [&](CArchive& ar) { Load(store, ar, GetParam().elements); });
        KeepTodaysResultsPending(store, [](int e, CRingArray& scratch) {
            Outline(scratch, e);
            return &scratch;
        });
    }
    std::vector<BYTE> Save(CPathManager& store) {
        return Stored([&](CArchive& ar) { Store(store, ar, GetParam().elements); });
    }

    void UseUsb() {
        cnnt.CloseUSBDevice();
        cnnt.SetCurrentPortType(DEV_PORT_USB);
        cnnt.SetNewDeviceName(devicetest::kUsbPath, 0);
        OpenUsb();
    }

    // The job of the kind over every element of the drawing; its bytes (empty where nothing was written).
    std::vector<BYTE> Job(CPathManager& store, JobKind kind) {
        const bool laser = kind == LaserUsb || kind == LaserNetwork;
        CWordArray eleIds;
        for (int e = GetParam().written.first; e <= GetParam().written.last; ++e)
            eleIds.Add((WORD)e);
        const std::string path = m_folder + "/job.out";
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
        long result = 0;
        if (laser) {
            if (kind == LaserUsb)
                UseUsb();
            else
                OpenNetFile(devicetest::NetSettings());
            CWordArray colours;
            CString layers("0-255"), header("road"), spare;
            C3DDPoint start;
            CDRect job = kJob, used;
            int maxPower = 0, maxCut = 0, maxSweep = 0;
            result =
                kind == LaserNetwork
                    ? store.NetOutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start,
                                              job, used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0)
                    : store.OutputUSBLaser(file, eleIds, layers, colours, 1000.0f, header, spare, start, job,
                                           used, 1, 0, 0.0f, maxPower, maxCut, maxSweep, 0);
        } else {
            tagTEXTFILECFGTYPE cfg = kind == RouterGcode ? pathtest::TextSettings(TEXTFILE_GCODE, 4)
                                                         : pathtest::TextSettings(TEXTFILE_HPGL_3D);
            store.SetStandardTextPara(cfg, 1);
            CArray<tagTOOLPARA, tagTOOLPARA&> tools;
            store.GetAllToolParas(tools);
            CString layers, a, b;
            CDRect job = kJob;
            result = store.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
        }
        file.Close();
        std::string shown;
        for (const auto& box : winport::user::MessageBoxes())
            shown += std::string(box.text) + "\n";
        winport::user::ClearMessageBoxes();
        EXPECT_GT(result, 0) << kJobNames[kind] << ": " << shown;
        return devicetest::FileBytes(path);
    }
};

TEST_P(KeptJobRoad, EveryJobLeavesTheDrawingAsItWasAndIsWrittenAgainAfterSavingAndOpening) {
    const std::vector<BYTE> bytes = FileOf(GetParam().name);
    ASSERT_FALSE(bytes.empty()) << GetParam().name;
    for (JobKind kind : {LaserUsb, LaserNetwork, RouterGcode, RouterHpgl}) {
        if ((kind == RouterGcode || kind == RouterHpgl) && !GetParam().router)
            continue;
        SCOPED_TRACE(kJobNames[kind]);
        CPathManager opened;
        Open(opened, bytes);
        const std::vector<BYTE> job = Job(opened, kind);
        EXPECT_FALSE(job.empty());
        // Twice in one sitting: the same job, the drawing as it was.
        EXPECT_TRUE(Job(opened, kind) == job);
        const std::vector<BYTE> saved = Save(opened);
        size_t at = 0;
        while (at < saved.size() && at < bytes.size() && saved[at] == bytes[at])
            ++at;
        EXPECT_TRUE(saved == bytes) << "sizes " << saved.size() << " and " << bytes.size()
                                    << ", first difference at byte " << at;
        CPathManager again;
        Open(again, saved);
        EXPECT_TRUE(Job(again, kind) == job);
        EXPECT_TRUE(Save(again) == bytes);
    }
}

// What a laser path's output works out for its job is the job's alone: the header's kind word is the mode's
// kind (the path's constant-power flag stays as the user set it), a power past 100 % is written as 100 %
// (the stored power stays), a relief's first slope power past 100 is written as 100 (the stored one stays),
// and a sweep's acceleration length comes from the machine's table (its stored one stays). Each path's record
// is the same after its USB and network outputs, and the job is the one its fields limited beforehand write.
TEST(LaserOutputFields, APathsOutputLeavesItsRecordAsItWas) {
    const auto record = [](CBasePath& p) { return Stored([&](CArchive& ar) { p.WriteEle(ar); }); };
    const auto jobs = [](CBasePath& p) {
        SetInitToolDrct();
        VectorFile file;
        tagDEVICEPARA dev = devicetest::LaserDevice();
        tagSPEEDPARA speed = devicetest::LaserSpeed();
        tagNETDEVICEPARA net = devicetest::NetSettings().devPara;
        tagNETSPEEDPARA netSpeed = devicetest::NetSettings().speedPara;
        CDWordArray periods, accPeriods;
        CWordArray counts, accCounts;
        periods.Add(3000), counts.Add(10);
        accPeriods.Add(4000), accCounts.Add(300);
        AsLaserPath(&p)->SetSweepAcctable(accPeriods, accCounts);
        CDRect job(0, 0, 250, 40.3);
        C3DDPoint pos(0, 40.3, 0);
        char check[16] = {};
        int maxIndex = 0;
        p.GetStartPoint(job, dev);
        p.OutputUSB(file, pos, dev, speed, periods, counts, check, maxIndex, job);
        p.GetStartPoint(job, net);
        p.NetOutput(file, pos, net, netSpeed, periods, counts, check, maxIndex, job);
        return file.data;
    };
    for (int power : {150, 70}) {
        std::vector<CBasePath*> made = MakePaths(kLaserElement);
        std::vector<std::unique_ptr<CBasePath>> paths(made.begin(), made.end());
        for (auto& p : paths) {
            SCOPED_TRACE(::testing::Message() << "kind " << p->GetDesignPathType() << " power " << power);
            CLaserBasePath* laser = AsLaserPath(p.get());
            tagLASERMODEINFO mode = laser->GetModeInfoDetail();
            mode.byKind = 1;
            mode.byPower = 100;
            laser->SetModeInfoDetail(mode);
            laser->SetConstantPower(0);
            laser->SetMaxPower(power);
            auto* sweep = dynamic_cast<CLaserSweepPath*>(p.get());
            if (sweep) {
                sweep->m_fAccLength = 33;
                sweep->m_bSlope = power > 100; // a relief, its first slope power past 100
                sweep->m_fSlopeWidth = 0.5f;
                sweep->SlopePower1() = 140;
            }
            const std::vector<unsigned char> before = record(*p);
            const std::vector<uint8_t> job = jobs(*p);
            EXPECT_FALSE(job.empty());
            EXPECT_TRUE(record(*p) == before);
            EXPECT_EQ(laser->GetConstantPower(), 0);
            EXPECT_EQ(laser->GetMaxPower(), power);
            if (sweep) {
                EXPECT_EQ(sweep->m_fAccLength, 33.0f);
                EXPECT_EQ(sweep->SlopePower1(), 140.0f);
                EXPECT_NE(sweep->LastAccLength(), 33.0);
            }
            // The same job again, and the job of the power limited beforehand (a sweep writes its own power).
            EXPECT_TRUE(jobs(*p) == job);
            if (power > 100 && !sweep) {
                laser->SetMaxPower(100);
                EXPECT_TRUE(jobs(*p) == job);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, KeptJobRoad, ::testing::ValuesIn(kKeptFiles),
                         [](const ::testing::TestParamInfo<KeptFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

} // namespace
