// Drawings whose stored results hold a place that is no number or infinite while every field of the path is
// finite (a drawing another program wrote): each router kind (cut with its leads, carve, sweep with an area
// clip, point, line and region drill) and each laser kind (cut, sweep, line and region drill), opened with
// its paths waiting for today's results and with them taken at once. Every job
// that would write the place (G-code, HPGL, the laser job for a USB and a network controller) is refused
// before a byte goes, naming the element, the part of the result and the axis; a value of no number where no
// job writes it (a line figure's unused point, an area clip, a stored hole pattern, which opening lays anew)
// refuses nothing.
#include "devicetestkit.h"
#include "fixtures/olddrawings/drawingset.h"
#include "laserimagepath.h"
#include "pathresults.h"
#include "writtenplaces.h"
#include "pathtestkit.h"
#include "routertestkit.h"

#include "winport/scripted_user.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace olddrawings;
using pathtest::Loaded;
using pathtest::Stored;

constexpr int kRouterElement = 1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The paths of the router element (MakePaths, with a point drill on a mark inside its square and its sweep
// given an area clip) and of the laser element, all on layer 1.
std::vector<CBasePath*> MadePaths() {
    std::vector<CBasePath*> out = MakePaths(kRouterElement);
    for (CBasePath* p : MakePaths(kLaserElement))
        out.push_back(p);
    CRingArray outline, marks;
    Outline(outline, kRouterElement);
    const CDRect box = outline.GetOutRect();
    marks.AddPoint(CDPoint(box.left + 1.5, box.top + 1.5));
    auto* point = new Router<CMachineDrillPointPath>(kRouterElement, 8);
    point->SetTool(FlatTool(), kDepthCases[0], 1, kDepthCases[0].fDrillPara, 1);
    point->m_fHoleDiameter = 2.3f;
    point->Calc(kRouterElement, marks);
    out.push_back(point);
    for (CBasePath* p : out)
        p->SetLayerID(1);
    return out;
}

// The area clip of the router sweep: the element's box with a margin, so that the sweep lays what it did.
void SweepClip(CRingArray& clip) {
    CRingArray outline;
    Outline(outline, kRouterElement);
    const CDRect box = outline.GetOutRect();
    clip.AddRectangle(CDPoint(box.left - 5, box.top - 5), CDPoint(box.right + 5, box.bottom + 5), 0);
}

void ClipSweeps(CPathManager& paths, const CRingArray& clip) {
    for (int i = 0; i < paths.GetAllPathNumber(); ++i)
        if (paths.GetPath(i)->GetDesignPathType() == DESIGN_PATH_MACHINE_SWEEP)
            paths.GetPath(i)->SetAreaClip(&clip);
}

void StoreBoth(CPathManager& store, CArchive& ar) {
    store.KeepModeGroups();
    for (int e : {kRouterElement, kLaserElement})
        store.WriteEle(ar, e);
    store.WriteLaserModeInfo(ar);
    store.WriteLayerInfo(ar);
}

void LoadBoth(CPathManager& store, CArchive& ar) {
    for (int e : {kRouterElement, kLaserElement})
        store.ReadEle(ar, e, kDocVersion);
    store.ReadLaserModeInfo(ar, kDocVersion);
    store.ReadLayerInfo(ar);
    store.RestoreLaserModes();
}

// The first figure of the first ring.
void PokeFigure(CRingArray& rings, int point, bool y, double v) {
    tagFIGURE f = rings.GetFigure(0, 0);
    CDPoint p = f.pt[point];
    (y ? p.y : p.x) = v;
    f.pt[point] = p;
    rings.SetFigure(0, 0, f);
}

// A stored value set on the first path of a kind: what it sets, and the words its refusal holds after
// "element N: " ("" where no job writes the value: nothing is refused).
struct tagPOKE {
    const char* name;
    int kind;
    std::function<void(CBasePath&, double)> set;
    std::function<std::string(double)> why;
};

std::string Word(double v) {
    return std::isnan(v) ? "no number" : "infinite";
}

std::string Says(const char* part, const char* axis, const char* where, double v) {
    return std::string("its ") + part + "'s " + axis + " is " + Word(v) + " (" + where + ")";
}

const std::vector<tagPOKE>& Pokes() {
    static const std::vector<tagPOKE> pokes = {
        {"router cut contour", DESIGN_PATH_MACHINE_CUT,
         [](CBasePath& p, double v) {
             PokeFigure(dynamic_cast<CMachineCutPath&>(p).GetResultRings(), 0, false, v);
         },
         [](double v) { return Says("result", "x", "contour 1, figure 1", v); }},
        {"router cut lead-in", DESIGN_PATH_MACHINE_CUT,
         [](CBasePath& p, double v) {
             CFigureArray& entries = dynamic_cast<CMachineCutPath&>(p).GetEntryFigs();
             tagFIGURE f = entries[0];
             CDPoint a = f.pt[0];
             a.y = v;
             f.pt[0] = a;
             entries[0] = f;
         },
         [](double v) { return Says("lead-in", "y", "contour 1", v); }},
        {"carve", DESIGN_PATH_MACHINE_25CUT,
         [](CBasePath& p, double v) { dynamic_cast<CMachine25CutPath&>(p).GetPoints()[2].z = v; },
         [](double v) { return Says("result", "z", "point 3", v); }},
        {"sweep with an area clip", DESIGN_PATH_MACHINE_SWEEP,
         [](CBasePath& p, double v) { dynamic_cast<CMachineSweepPath&>(p).GetPoints()[3].x = v; },
         [](double v) { return Says("result", "x", "point 4", v); }},
        {"point drill", DESIGN_PATH_MACHINE_DRILL_POINT,
         [](CBasePath& p, double v) { dynamic_cast<CMachineDrillPointPath&>(p).GetDrillPoints()[0].x = v; },
         [](double v) { return Says("hole", "x", "hole 1", v); }},
        {"line drill", DESIGN_PATH_MACHINE_DRILL_LINE,
         [](CBasePath& p, double v) { dynamic_cast<CMachineDrillPointPath&>(p).GetDrillPoints()[1].y = v; },
         [](double v) { return Says("hole", "y", "hole 2", v); }},
        {"region drill", DESIGN_PATH_MACHINE_DRILL_REGION,
         [](CBasePath& p, double v) { dynamic_cast<CMachineDrillPointPath&>(p).GetDrillPoints()[2].x = v; },
         [](double v) { return Says("hole", "x", "hole 3", v); }},
        // A stored hole pattern holds x and y alone, and one of no finite number is cut as the pattern its
        // fields give (machinedrillpath.cpp): the job is written.
        {"region drill pattern", DESIGN_PATH_MACHINE_DRILL_REGION,
         [](CBasePath& p, double v) { dynamic_cast<CMachineDrillPointPath&>(p).GetPattern()[0].y = v; },
         [](double) { return std::string(); }},
        // A line figure is drawn from its ends: its middle points are not written.
        {"router cut unused point", DESIGN_PATH_MACHINE_CUT,
         [](CBasePath& p, double v) {
             CRingArray& rings = dynamic_cast<CMachineCutPath&>(p).GetResultRings();
             for (int r = 0; r < rings.GetRingNumbers(); ++r)
                 for (int i = 0; i < rings.GetRingFigureNumber(r); ++i) {
                     tagFIGURE f = rings.GetFigure(r, i);
                     if (f.type != FIG_LINE)
                         continue;
                     CDPoint m = f.pt[1];
                     m.x = v;
                     f.pt[1] = m;
                     rings.SetFigure(r, i, f);
                     return;
                 }
             ADD_FAILURE() << "no line figure";
         },
         [](double) { return std::string(); }},
        {"laser cut contour", DESIGN_PATH_LASER_CUT,
         [](CBasePath& p, double v) {
             PokeFigure(dynamic_cast<CLaserCutPath&>(p).GetCutRings(), 0, true, v);
         },
         [](double v) { return Says("result", "y", "contour 1, figure 1", v); }},
        {"laser sweep", DESIGN_PATH_LASER_SWEEP,
         [](CBasePath& p, double v) { dynamic_cast<CLaserSweepPath&>(p).GetScanPoints()[1].x = v; },
         [](double v) { return Says("result", "x", "point 2", v); }},
        {"laser line drill", DESIGN_PATH_LASER_DRILL_LINE,
         [](CBasePath& p, double v) { dynamic_cast<CLaserDrillPointPath&>(p).GetDrillPoints()[0].y = v; },
         [](double v) { return Says("hole", "y", "hole 1", v); }},
        {"laser region drill", DESIGN_PATH_LASER_DRILL_REGION,
         [](CBasePath& p, double v) { dynamic_cast<CLaserDrillPointPath&>(p).GetDrillPoints()[2].x = v; },
         [](double v) { return Says("hole", "x", "hole 3", v); }},
    };
    return pokes;
}

bool IsRouterKind(int kind) {
    return kind >= DESIGN_PATH_MACHINE_FIRST && kind <= DESIGN_PATH_MACHINE_LAST;
}

// The drawing as stored with the poke applied to the first path of its kind.
std::vector<unsigned char> PokedDrawing(const tagPOKE& poke, double v, const CRingArray& clip) {
    CPathManager made;
    for (CBasePath* p : MadePaths())
        made.AddNewPath(p);
    ClipSweeps(made, clip);
    for (int i = 0; i < made.GetAllPathNumber(); ++i)
        if (made.GetPath(i)->GetDesignPathType() == poke.kind) {
            poke.set(*made.GetPath(i), v);
            break;
        }
    return Stored([&](CArchive& ar) { StoreBoth(made, ar); });
}

class NoNumberPlaces : public devicetest::DeviceHostTest {
protected:
    // Opens the drawing: its paths waiting for today's results (which the job takes) or taking them at once.
    void Open(const std::vector<unsigned char>& bytes, bool waiting, const CRingArray& clip) {
        manager.DeleteAllPath();
        Loaded(bytes, [&](CArchive& ar) { LoadBoth(manager, ar); });
        // The document stores a path's clip beside its record and gives it back after reading it.
        ClipSweeps(manager, clip);
        CRingArray outlines[2];
        Outline(outlines[0], kRouterElement);
        Outline(outlines[1], kLaserElement);
        if (waiting) {
            KeepTodaysResultsPending(manager, [&](int e, CRingArray&) {
                return e == kRouterElement ? &outlines[0] : e == kLaserElement ? &outlines[1] : nullptr;
            });
        } else {
            manager.TakeTodaysResults(kRouterElement, outlines[0]);
            manager.TakeTodaysResults(kLaserElement, outlines[1]);
        }
    }

    long WriteRouter(int type) {
        winport::user::ClearMessageBoxes();
        tagTEXTFILECFGTYPE cfg = pathtest::TextSettings(type);
        manager.SetStandardTextPara(cfg, 1);
        const std::string path = m_folder + "/job.nc";
        CFile file;
        EXPECT_TRUE(file.Open(winport::WindowsPath(path), CFile::modeCreate | CFile::modeReadWrite));
        CWordArray eleIds;
        eleIds.Add(kRouterElement);
        CArray<tagTOOLPARA, tagTOOLPARA&> tools;
        manager.GetAllToolParas(tools);
        CString layers, a, b;
        CDRect job(0, 0, 400, 300);
        const long result =
            manager.OutputUSBMachine(file, eleIds, layers, 100.0f, 2.0f, a, b, job, 1, 0, tools);
        file.Close();
        bytes = devicetest::FileBytes(path);
        Told();
        return result;
    }

    long WriteLaser(bool network) {
        winport::user::ClearMessageBoxes();
        const long result =
            devicetest::WriteLaserJob(manager, network, m_folder + "/job.dat", bytes, kLaserElement);
        Told();
        return result;
    }

    void Told() {
        told.clear();
        for (const auto& box : winport::user::MessageBoxes())
            told += box.text + "\n";
    }

    // Refused naming the element and why, nothing written; or, where why is empty, written without a word
    // and with no "nan" or "inf" in a text job.
    void Expect(long result, const std::string& why, bool text) {
        if (why.empty()) {
            EXPECT_GT(result, 0) << told;
            EXPECT_TRUE(told.empty()) << told;
            EXPECT_FALSE(bytes.empty());
            if (text) {
                const std::string written(bytes.begin(), bytes.end());
                EXPECT_EQ(written.find("nan"), std::string::npos);
                EXPECT_EQ(written.find("inf"), std::string::npos);
            }
            return;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes written";
        EXPECT_NE(told.find("The job was not written"), std::string::npos) << told;
        const int element = text ? kRouterElement : kLaserElement;
        EXPECT_NE(told.find("element " + std::to_string(element) + ": " + why + "\n"), std::string::npos)
            << "want: " << why << "\ntold: " << told;
    }

    CPathManager manager;
    std::vector<BYTE> bytes;
    std::string told;
};

// Every router kind's stored place of no number or infinite, opened waiting and taken, on G-code and HPGL.
TEST_F(NoNumberPlaces, ARouterPlaceOfNoNumberIsRefusedOnEveryTextJob) {
    CRingArray clip;
    SweepClip(clip);
    for (const tagPOKE& poke : Pokes()) {
        if (!IsRouterKind(poke.kind))
            continue;
        for (double v : {kNaN, kInf}) {
            const std::vector<unsigned char> drawing = PokedDrawing(poke, v, clip);
            for (bool waiting : {true, false}) {
                for (int type : {TEXTFILE_GCODE, TEXTFILE_HPGL_3D}) {
                    SCOPED_TRACE(std::string(poke.name) + " " + std::to_string(v) +
                                 (waiting ? " waiting" : " taken") +
                                 (type == TEXTFILE_GCODE ? " G-code" : " HPGL"));
                    Open(drawing, waiting, clip);
                    Expect(WriteRouter(type), poke.why(v), true);
                }
            }
        }
    }
}

// Every laser kind's stored place of no number or infinite, opened waiting and taken, on both controllers.
TEST_F(NoNumberPlaces, ALaserPlaceOfNoNumberIsRefusedOnBothControllers) {
    CRingArray clip;
    SweepClip(clip);
    for (bool network : {false, true}) {
        if (network)
            OpenNetFile(devicetest::NetSettings());
        else
            OpenUsb();
        for (const tagPOKE& poke : Pokes()) {
            if (IsRouterKind(poke.kind))
                continue;
            for (double v : {kNaN, -kInf}) {
                const std::vector<unsigned char> drawing = PokedDrawing(poke, v, clip);
                for (bool waiting : {true, false}) {
                    SCOPED_TRACE(std::string(poke.name) + " " + std::to_string(v) +
                                 (waiting ? " waiting" : " taken") + (network ? " network" : " USB"));
                    Open(drawing, waiting, clip);
                    Expect(WriteLaser(network), poke.why(v), false);
                }
            }
        }
    }
}

// An area clip holding a place of no number is not written: the clipped sweep's job is written as before.
TEST_F(NoNumberPlaces, AClipOfNoNumberRefusesNothing) {
    CRingArray clip;
    SweepClip(clip);
    tagFIGURE f = clip.GetFigure(0, 0);
    CDPoint a = f.pt[0];
    a.x = kNaN;
    f.pt[0] = a;
    clip.SetFigure(0, 0, f);
    const tagPOKE none = {"nothing", -1, [](CBasePath&, double) {}, [](double) { return std::string(); }};
    const std::vector<unsigned char> drawing = PokedDrawing(none, 0, clip);
    for (bool waiting : {true, false}) {
        SCOPED_TRACE(waiting ? "waiting" : "taken");
        Open(drawing, waiting, clip);
        Expect(WriteRouter(TEXTFILE_GCODE), "", true);
    }
}

} // namespace

namespace {

// An engraving is written from its picture over its rectangle: an edge of no number refuses it, naming the
// edge. (Its rectangle comes from the place its element lies, here moved by no number.)
TEST(NoNumberPlacesOfAPicture, AnEdgeOfNoNumberIsNamed) {
    for (double v : {kNaN, -kInf}) {
        CLaserImagePath image(1, 0);
        EXPECT_EQ(std::string(PathPlacesNoNumber(image)), "");
        image.MoveEle(0, v);
        EXPECT_EQ(std::string(PathPlacesNoNumber(image)),
                  std::string("its picture's y is ") + Word(v) + " (top edge)");
    }
}

} // namespace
