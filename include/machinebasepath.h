// The base of the router path kinds: the tool record, the depth fields and the text output of one
// polyline as G-code or HPGL.
//
// Text output of a polyline (MachineOutputText), with D the total depth, S the depth per pass, H the safe
// height: a rapid move to the first point at z = -H; then passes over every point as cutting moves at the
// point's z or the pass depth d when that is smaller; a point's z that the depth field's float cannot tell
// from D (one that rounds to that float) is D, since runs that earlier versions stored hold the float
// widened into a double, or a rounding error below it where a carve clamped its depth to it. Layered, d
// starts at S (D when S is larger) and grows by S, the last pass at D exactly; between passes, with
// retract, the tool lifts to -H and moves back to the first point above the work. A depth per pass of 0 or
// less cuts one pass at D. Without the layered flag one pass at D. A rapid move to -H at the last point
// ends the polyline. The length of the moves actually written (from the head position on) is added to the
// work distance, from which the machine job estimates its working time.
//
// Lines: G-code "G00X%.nfY%.nfZ%.nf" (rapid) and "G01..." (cutting) with n decimal places, in mm or
// inches; HPGL "PU x,y,z;" and "PD x,y,z;" (or two coordinates) in plotter units rounded half up; each
// line ends with CR LF. The z sign flip comes before any conversion; other dialects write nothing.
// G-code cutting lines carry the path's feed as "F%.nf" after Z, in mm/min (inch/min with the inch
// flag), on the first cutting line a path writes in an output call and wherever the feed changes, so
// that no cut runs at a feed left by another path or by the controller; a path without a positive feed
// writes none.
#pragma once

#include "basepath.h"
#include "toolpara.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>

typedef CArray<C3DDPoint, C3DDPoint&> C3DPointArray;

inline void AddPoint3D(C3DPointArray& points, double x, double y, double z) {
    C3DDPoint p(x, y, z);
    points.Add(p);
}

// A frame added around an element's contours lies this many cutting widths out.
inline constexpr double MACHINE_FRAME_MARGIN = 4.0;

// The tool and depth fields in the order every router kind stores them, in its parameter block and in
// its archive record: 132 bytes, little-endian.
#pragma pack(push, 1)
struct tagMACHINETOOLBLOCK {
    tagTOOLPARA tool;   // offset 0
    float fTotalDepth;  // offset 112: mm, positive downwards
    float fDepthPara;   // offset 116: the kind's depth parameter
    int32_t bLayered;   // offset 120: nonzero = cut the depth in passes
    float fLayerDepth;  // offset 124: depth per pass, mm
    int32_t nDirection; // offset 128: the kind's direction choice
};
#pragma pack(pop)
static_assert(sizeof(tagMACHINETOOLBLOCK) == 132);
static_assert(offsetof(tagMACHINETOOLBLOCK, fTotalDepth) == 112 &&
              offsetof(tagMACHINETOOLBLOCK, nDirection) == 128);

class TOOLROUTE_API CMachineBasePath : public CBasePath {
public:
    CMachineBasePath();
    CMachineBasePath(int srcEleId, int priority);
    ~CMachineBasePath() override;

    // The feed speed; unit 2 for the sweep kind, 1 for the others.
    double GetMaxSpeed(int& unit) override;

    // Classifies the rings as inside or outside (levels into inOut), re-sorts them from outer to inner
    // and numbers their regions from 1 into regionIds; returns the largest region number, at least 1.
    int CalcSrcRegionID(CRingArray& rings, CWordArray& regionIds, CWordArray& inOut);
    // Writes one polyline (mm, z positive downwards) at the file's position; pos receives the last point
    // written (lifted). No points: nothing written, pos unchanged.
    void MachineOutputText(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points, int retract);
    // Controller data output of a polyline: the router kinds write their data themselves; nothing here.
    void MachineOutputDat(CFile& file, C3DDPoint& pos, CArray<C3DDPoint, C3DDPoint&>& points, int retract);

    tagTOOLPARA& GetToolPara() { return m_ToolPara; }

    // Why the path cannot go into a job: it lays nothing (no contour, no line, no hole); empty when it
    // can. A job with such a path is refused before anything is written.
    virtual CString MissingOutput();
    // Why the last output call left its lines out from the first one its text cannot state (an HPGL place
    // past the 32-bit number of plotter units), naming the place; empty when every line was written. The
    // job is then refused and nothing of it kept.
    const CString& OutputFault() const { return m_strOutputFault; }
    // Why no job can cut the path: a stored total depth or feed of no finite number (written by another
    // program), a stored field no calculation can take (StoredRangesMissing), or the failure of its last
    // calculation; empty when it can. Asked of every router kind beside MissingOutput.
    CString FieldsMissing() const;
    // Why a stored field is none the calculation can take (routerranges.h), naming the field: here the
    // tool's fields its shape measures with, the depth and the passes a layered depth is cut in; the kinds
    // add the fields they calculate with. Empty when every field can be taken.
    virtual CString StoredRangesMissing() const;
    // The passes the depth is cut in: 1 unless layered with a depth per pass that lays (pathfloors.h) below
    // a finite total depth; worked out before any pass is written.
    double LayeredPasses() const;
    // What one pass of the path's job writes, for the room the job needs: its points, the polylines they
    // lie in (each adds its rapid moves to and from the work), how far from the origin a coordinate of
    // them reaches (mm; 0 where the kind does not say, and the job's rectangle stands for it), the field
    // whose value makes them that many (as a refusal names it, with its value in mm) and how they are
    // counted ("9 holes of 1002217 points"). No points: a kind not counted here.
    struct tagJOBEXTENT {
        double points = 0;
        double polylines = 0;
        double reach = 0;
        const char* field = "";
        double value = 0;
        CString counted;
    };
    virtual tagJOBEXTENT JobExtent() const { return {}; }
    // The most bytes the path's text job writes with the text settings cfg in the job rectangle, every pass
    // counted, each line at the longest its dialect writes for the reach of the path's points (y flipped in
    // the rectangle), its depth and the lift to the safe height; 0 for a kind not counted or a dialect
    // without lines. The job writer asks it of every path before writing and refuses a job past the bytes
    // free where it is written (CPathManager::OutputUSBMachine).
    double JobBytes(const tagTEXTFILECFGTYPE& cfg, const CDRect& job, double safeHeight) const;
    // What makes the job that large: "its hole diameter of 1234 mm makes a job of about 996576 points (4
    // holes of 249144 points, 1 pass)"; empty for a kind not counted.
    CString JobCounted() const;
    // Why the job is past what any file can hold: more lines than a file's length (a signed 64-bit count
    // of bytes) counts, at the fewest bytes a line takes (JobCounted). Empty when within. Asked before any
    // job is worked out (FieldsMissing).
    CString JobSizeMissing() const;
    // A job's size as told: "about 1.52 GB (1523456789 bytes)".
    static CString BytesText(double bytes);
    // The job writer's watch of a long job: called after each polyline the text output writes, with the
    // file's position; false stops the output call (OutputStopped), nothing more of it written. Null: none.
    using OutputWatch = std::function<bool(ULONGLONG)>;
    void SetOutputWatch(const OutputWatch* watch) { m_pOutputWatch = watch; }
    // The watch stopped the last output call.
    bool OutputStopped() const { return m_bOutputStopped; }

protected:
    // Half the tool's cutting width at the total depth (mm).
    double GetCutHalfWidth();
    void GetToolBlock(tagMACHINETOOLBLOCK& block) const;
    void SetToolBlock(const tagMACHINETOOLBLOCK& block);
    void WriteToolBlock(CArchive& ar);
    void ReadToolBlock(CArchive& ar);
    // Layer, speed and the tool block into a new path of a router kind (CreateNew).
    void CopyMachineParasTo(CMachineBasePath& dst) const;
    // Writes a parameter block; reads one back whole or throws the file's end-of-file exception.
    static void WriteParaBlock(CFile& file, const void* block, UINT size);
    static void ReadParaBlock(CFile& file, void* block, UINT size);
    // The runs (counts[i] points each, one key id each) whose key id is the active one, y mirrored in the
    // job rectangle, each as one polyline of the text output (nothing for a controller job). The work
    // distance starts at 0.
    void OutputKeyRuns(CFile& file, C3DDPoint& pos, C3DPointArray& points, CWordArray& counts, CDRect& job,
                       int retract);
    // Numbers the regions of rings (CalcSrcRegionID, which re-sorts them) and calls block (group, region,
    // outer flag) for region 1, 2, ... with the region's contours, the outer flag 1 when one of them is
    // outermost; the first region without contours ends the loop.
    template <typename Block> void ForEachRegion(CRingArray& rings, Block block) {
        CWordArray regions, levels;
        CalcSrcRegionID(rings, regions, levels);
        CRingArray group;
        int outer = 0;
        for (int r = 1; GetRegionGroup(group, outer, rings, regions, levels, r); r++)
            block(group, r, outer);
    }
    static bool GetRegionGroup(CRingArray& group, int& outer, CRingArray& rings, CWordArray& regions,
                               CWordArray& levels, int region);
    // The rings' bounding rectangle grown by margin on every side.
    static CDRect FrameAround(CRingArray& rings, double margin);
    // The xy bounds of the points and their least and greatest z; all 0 without points.
    static CDRect PointBounds(C3DPointArray& points, double& zMin, double& zMax);
    // Draws every run as a polyline with direction arrows in the pen colour, labelled "%d[%d]" (run index,
    // key id) at its first point when labels is set; the DC's pen, mix and background modes are restored.
    void DrawRuns(CDC* dc, CDrawOutput* output, CDRect& view, COLORREF colour, C3DPointArray& points,
                  CWordArray& counts, int labels);
    // One polyline of the job: text output for a text job, the controller form otherwise.
    void OutputPolyline(CFile& file, C3DDPoint& pos, C3DPointArray& points, int retract);

    // One text line for a point; empty for a dialect without lines. A feed above 0 (mm/s) adds the F word
    // to a G-code cutting line.
    CString FormatTextLine(const C3DDPoint& point, int cutting, double feed = 0) const;
    // Starts an output call: work distance 0, and the next cutting line states the feed.
    void BeginOutput();
    // Runs a kind's calculation, unless a stored field is none it can take (the results are then left
    // empty). A failure of the geometry libraries it calls (an exception) empties the results too and is
    // kept, naming the path's field the failed work was laid with, so that the path is named as lacking it
    // instead of the program ending. False when nothing was calculated.
    template <class Calc, class Clear> bool GuardedCalc(const char* field, Calc calc, Clear clear) {
        m_strCalcFault.Empty();
        clear();
        if (!StoredRangesMissing().IsEmpty())
            return false;
        try {
            calc();
            return true;
        } catch (const std::exception& e) {
            m_strCalcFault.Format("its %s could not be worked with: %s", field, e.what());
        } catch (CException* e) {
            char text[256] = "";
            e->GetErrorMessage(text, sizeof text);
            e->Delete();
            m_strCalcFault.Format("its %s could not be worked with: %s", field, text);
        }
        clear();
        return false;
    }
    // The reason the last calculation failed (GuardedCalc); empty when it did not.
    CString m_strCalcFault;
    // The reason the last output call stopped writing (OutputFault); empty when it did not.
    CString m_strOutputFault;

    tagTOOLPARA m_ToolPara{};    // the tool
    float m_fTotalDepth = 0;     // mm, positive downwards
    float m_fMachinePara1 = 0;   // kind parameter
    float m_fFeedSpeed = 0;      // mm/s
    int m_bLayered = 0;          // nonzero: cut the depth in passes
    float m_fLayerDepth = 0;     // depth per pass, mm
    int32_t m_nMachinePara2 = 0; // kind field

    // The decimal of a float field, worked out again only when the field's bits change: the text output
    // reads its fields for every polyline, and a decimal costs a formatting and a parse.
    struct FieldDecimal {
        uint32_t nBits = 0;
        bool bKnown = false;
        double dValue = 0;
        double Of(float field);
    };
    FieldDecimal m_TotalDecimal; // of m_fTotalDepth

private:
    double m_dFeedWritten = 0; // the feed (mm/s) the last G-code cutting line stated; 0 none this call
    const OutputWatch* m_pOutputWatch = nullptr; // SetOutputWatch
    bool m_bOutputStopped = false;               // the watch stopped this output call
    FieldDecimal m_FeedDecimal, m_LayerDecimal;
};
