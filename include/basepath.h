// The base of every tool path. A path belongs to one element of the design document (its source
// element) and turns that element's contours, or its bitmap, into something a laser or a machine tool
// runs. The path manager holds paths and talks to them only through the virtual operations below, which
// are declared in the order of the table of virtual operations; kinds add theirs behind the last one.
//
// Base archive record (WriteEle, ReadEle), little-endian, in this order: priority int32, calc type int32,
// selected colour int32, fill seed point x and y doubles, layer int32 (document version 208 and later),
// extend style int32 (209 and later), order number int32 (215 and later), then the key ids as the class
// library's word array (its count, then the 16-bit ids). The writer always writes every field; the source
// element id is not stored. Kinds write their own data behind this record.
//
// Ring cover: a path may work on some of its element's rings only (an element combined from shapes whose
// paths differ holds each shape's paths on that shape's rings). The cover names those rings by their place
// in the element's outline; an empty cover is the whole outline. The base record does not hold it: the
// document stores it beside the element's paths.
//
// Area clip: a path that works an area (a sweep) may work only part of the region its covered rings
// enclose (even-odd): the part within the clip, a region of closed rings in the drawing's millimetres that
// moves, stretches and turns with the element. An element made from others keeps each sweep on the area
// that was swept before. No clip: the whole region. The document stores it beside the cover.
#pragma once

#include "3ddpoint.h"
#include "colormanage.h"
#include "devicepara.h"
#include "drawoutput.h"
#include "drect.h"
#include "intersect.h"
#include "lasermodeinfo.h"
#include "netdevicepara.h"
#include "pathkinds.h"
#include "rasterdib.h"
#include "ringarray.h"
#include "textfilecfg.h"
#include "toolroute_api.h"
#include "winport.h"

#include <memory>
#include <vector>

class CPathManager;

// Colour of the order numbers shown beside the paths.
inline constexpr COLORREF PATH_ORDER_TEXT_COLOR = RGB(0, 0, 255);
// Acceleration length a path reports when it has none of its own, mm.
inline constexpr double PATH_DEFAULT_ACC_LENGTH = 1000.0;

class TOOLROUTE_API CBasePath {
public:
    CBasePath();
    CBasePath(int srcEleId, int priority);
    CBasePath(const CBasePath&) = delete;
    CBasePath& operator=(const CBasePath&) = delete;

    // ---- Virtual operations, in the order of the table of virtual operations ----

    virtual ~CBasePath();
    // Stores the id; the real output rectangle becomes the rings' bounding rectangle.
    virtual void Calc(int srcEleId, CRingArray& rings);
    // Stores the id; the real output rectangle becomes rect.
    virtual void Calc(int srcEleId, HDIB dib, CDRect rect);
    // With showOrder nonzero writes the order number in blue, transparent, right edge at the output
    // range's left and bottom edge at its bottom, in device pixels.
    virtual void Draw(CDC* dc, CDrawOutput* output, CDRect view, CColorManage& colors, DWORD backColour,
                      int showOrder);
    // Append the path's move records to an open controller data file; return the bytes written.
    virtual int OutputUSB(CFile& file, C3DDPoint& pos, tagDEVICEPARA device, tagSPEEDPARA speed,
                          CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                          CDRect& job);
    virtual int NetOutput(CFile& file, C3DDPoint& pos, tagNETDEVICEPARA device, tagNETSPEEDPARA speed,
                          CDWordArray& pulses, CWordArray& counts, char* check, int& maxSpeedIndex,
                          CDRect& job);
    virtual void SetSweepAccPara(tagNETSWEEPACCPARA& para);
    virtual int OutputFile(CFile& file, int flag);
    // The rectangle the path covers (mm, document coordinates: its own extent, which places a job's blank and
    // bounds its travel); the least and greatest z of its points.
    virtual CDRect GetOutRange(double& zMin, double& zMax);
    virtual CDRect GetMoveRange(float extra);
    virtual int GetDesignPathType();
    virtual CString GetPathName();
    virtual CString GetInitParaFileName();
    // The kind's parameter block in path-set and template files (version 100 there).
    virtual int SaveDesignToFile(CFile& file, int version);
    virtual int ReadDesignToFile(CFile& file, int version);
    // 1 when the user confirmed the path's parameters (name then holds the path's name), else 0.
    virtual int EditPara(CString& name, CPathManager* manager);
    // A new path of the same kind with this path's parameters and no geometry.
    virtual CBasePath* CreateNew();
    virtual C3DDPoint GetStartPoint(CDRect& job, tagNETDEVICEPARA& device);
    virtual C3DDPoint GetStartPoint(CDRect& job, tagDEVICEPARA& device);
    // Copies the calculated data into dst (a path made by CreateNew); the base copies the key ids. FALSE when
    // some of it could not be copied (an engraving's picture without memory for it): dst is then no copy
    // and is not to be used as one (an engraving's NoPictureReason says why).
    virtual BOOL CopyDataToDst(CBasePath* dst);
    virtual double GetCurrAccLength();
    virtual void GetResultRegion(CRingArray& rings);
    virtual int ChangeLaserCutFlag(CDC* dc, CDrawOutput* output, CDRect view, int ring, CDPoint pt,
                                   double tolerance);
    // 1 on a hit within tolerance (ring index, nearest point, distance, hit rings filled); 0 otherwise.
    virtual int GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt, double& distance,
                              double tolerance);
    virtual int GetRectSlctPoints(CDRect& rect, CDPointArray& points);
    virtual int SetPathStart(int ring, CDPoint pt);
    virtual int ReversePathRing(int ring);
    virtual int MovePathRingPrev(int ring);
    virtual int MovePathRingNext(int ring);
    virtual int RemoveNewCutWordPt(CDPointArray& points);
    virtual int RemoveNewCutWordPt(int ring, CDPoint pt, double tolerance);
    virtual int ReverseNewCutWordInner(int ring, CDPoint pt, double tolerance);
    virtual int AddNewCutWordPt(int ring, CDPoint pt, double tolerance);
    virtual int GetMaxPowerOut();
    // The path's working speed; unit 1 for cutting speeds, 2 for sweep speeds.
    virtual double GetMaxSpeed(int& unit);
    virtual int IsLaserPath();
    virtual int IsMachinePath();
    virtual void WriteEle(CArchive& ar);
    virtual void ReadEle(CPathManager* manager, CArchive& ar, int srcEleId, int docVersion);
    // Moves the fill seed point and the real output rectangle by (dx, dy).
    virtual void MoveEle(double dx, double dy);
    virtual void UpdateModeInfoGroup(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& modes);

    // ---- Non-virtual members ----

    int GetSrcEleID() const { return m_nSrcEleID; }
    // Sets and returns the new id.
    int ResetEleID(int id) { return m_nSrcEleID = id; }
    int GetLayerID() const { return m_nLayerID; }
    void SetLayerID(int layer) { m_nLayerID = layer; }
    double GetWorkDist() const { return m_dWorkDist; }
    int GetCalcTypeSlctColor() const { return m_nSlctColor; }
    // Calc type becomes by colour.
    void SetCalcTypeSlctColor(int color);
    // Calc type becomes point fill from the seed point.
    void SetCalcTypePtFill(CDPoint& seed);
    CDRect GetRealOutRect() const { return m_RealOutRect; }
    void SetSegmentRegion(CDRect& region) { m_SegmentRegion = region; }
    void SetEleDirty(int dirty) { m_bDirty = dirty; }
    // Returns the value it sets.
    int SetExtendStyle(int style) { return m_nExtendStyle = style; }
    int GetExtendStyle() const { return m_nExtendStyle; }
    // The largest key id, 0 for an empty list.
    int GetMaxKeyID() const;
    void SetActiveKeyID(int id) { m_nActiveKeyID = id; }
    void SetSafeHeight(double height) { m_dSafeHeight = height; }
    // Copies the text output record and the text output mode into the path.
    void SetStandardTextPara(tagTEXTFILECFGTYPE& cfg, int mode);
    // The rings of the element the path works on, ascending (see the ring cover above); empty: all.
    const std::vector<int>& GetRingCover() const { return m_RingCover; }
    // Sorted, without repeats and negative places.
    void SetRingCover(std::vector<int> rings);
    // Calc over the covered rings of the element's outline (rings): all of them for an empty cover. False,
    // and the path left as it was, when the cover names a place beyond the outline.
    bool CalcOnCover(int srcEleId, CRingArray& rings);
    // Whether the path works the area its rings enclose (a sweep) rather than along them.
    bool WorksArea() { return IsAreaKind(GetDesignPathType()); }
    // A y (the sum of y and dy) mirrored in the job rectangle, job height - y, worked out on the decimals of
    // the rectangle's edges and of the terms (decimalword.h DecimalSum): a y on a half of a plotter unit or
    // a pulse stays on it, as the G-code of the same job writes it, wherever the job lies.
    static double FlippedY(const CDRect& job, double y, double dy = 0);
    static bool IsAreaKind(int kind) {
        return kind == DESIGN_PATH_LASER_SWEEP || kind == DESIGN_PATH_MACHINE_SWEEP;
    }
    // The area clip (see above); null for none. Setting a clip without closed rings clears it.
    const CRingArray* GetAreaClip() const { return m_AreaClip.get(); }
    // The clip to change in place (moved, stretched or turned with the element); null for none.
    CRingArray* AreaClip();
    void SetAreaClip(const CRingArray* clip);

protected:
    // Replaces the key ids with the given list.
    void CopyDataToDst(CWordArray& keyIds);

    int m_nTextOutMode = 0;         // 0 controller data job, any other value a text job
    tagTEXTFILECFGTYPE m_TextCfg{}; // text output settings
    int m_nActiveKeyID = 0;         // region written by the current machine output
    double m_dSafeHeight = 0;       // mm above the work surface
    int m_nSrcEleID = 0;            // source element id
    CWordArray m_KeyIDArray;        // ids the kind attaches to its parts
    int m_nLayerID = 0;             // layer number
    double m_dWorkDist = 0;         // distance produced by the last output, mm
    int m_nPriority = 0;            // output priority
    int m_nCalcType = PATH_CALC_CONTOURS;
    int m_nSlctColor = -1;  // colour index for calc by colour
    CDPoint m_FillSeedPt;   // seed point for point fill
    int m_bDirty = 0;       // the source element changed
    int m_nOrderNum = 0;    // user-visible output order, 0 = none
    CDRect m_RealOutRect;   // bounding rectangle of the source geometry, mm
    int m_nExtendStyle = 0; // edge-extension pair bits
    CDRect m_SegmentRegion; // band rectangle of the current output pass
    std::vector<int> m_RingCover; // the element's rings the path works on, empty: all
    std::shared_ptr<CRingArray> m_AreaClip; // the part of the covered region an area path works, null: all

private:
    // A path that took today's result of its stored one (CPathManager::TakeTodaysResults): the record it
    // was read with and the record it wrote just after taking. While it would write the latter, it writes
    // the former (CPathManager::WritePaths): a drawing opened and saved unchanged keeps its bytes; any
    // change to the path writes the path as it now is.
    struct KeptRecord {
        std::vector<BYTE> read, taken;
    };
    std::shared_ptr<const KeptRecord> m_KeptRecord;

    friend class CPathManager;
};
