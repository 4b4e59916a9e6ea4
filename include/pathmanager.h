// The tool-path store of one design document: it owns every path in one ordered list, answers hit tests,
// draws the paths with an optional display of their output order, computes that order, moves all paths
// to a job origin and back, archives the paths of each element with the document, keeps the document's
// laser mode and layer tables, and creates paths from their kind codes.
//
// A path's index is its position in the list; an index outside the list names no path.
//
// Archive of one element's paths: int32 count, then per path its int32 kind code and its own record. The
// archive carries no record lengths, so an entry whose code the factory does not know cannot be stepped
// over: reading it throws the archive's invalid-format exception. Code 8 is the edge-extend kind, which
// stores its code alone; the reader takes it as such and reads on.
//
// Mode table archive: int32 count, then each 144-byte mode (96 bytes up to document version 218, the
// rest read as zeros). Layer table archive: int32 count, then each 32-byte record.
#pragma once

#include "basepath.h"
#include "layerinfo.h"
#include "lasermodeinfo.h"
#include "toolpara.h"

#include <functional>
#include <unordered_map>
#include <vector>

// Messages to the bound path list page: wParam the source element id, lParam the path (0 and 0 for the
// third).
inline constexpr UINT WM_PATHADDNEW = WM_USER + 140; // after a path was appended; for every path on binding
inline constexpr UINT WM_PATHDELETE = WM_USER + 141; // before a path is deleted
inline constexpr UINT WM_ALLPATHDELETE = WM_USER + 142; // after all paths were deleted

inline constexpr int PATH_LIST_GROW = 10240;
inline constexpr int PATH_TABLE_GROW = 32;

class TOOLROUTE_API CPathManager {
public:
    CPathManager();
    ~CPathManager();
    CPathManager(const CPathManager&) = delete;
    CPathManager& operator=(const CPathManager&) = delete;

    // ---- Ownership ----

    // Takes ownership, turns the order display off, sends WM_PATHADDNEW; returns the new index. A null
    // path is refused with -1.
    int AddNewPath(CBasePath* path);
    // Every path of the element; the order display stays as it is.
    void DeletePath(int srcEleId);
    // That path, when it is in the list; turns the order display off.
    void DeletePath(CBasePath* path);
    void DeleteAllPath();
    // Binds the list page and announces every path to it.
    void SetRelListPage(CPropertyPage* page);
    int GetAllPathNumber() const { return (int)m_PathList.GetSize(); }
    CBasePath* GetPath(int index) const;
    // A new empty path of that kind, null for an unknown kind.
    static CBasePath* CreateDesignPath(int kind);

    // ---- Per element ----

    void MoveEle(int srcEleId, double dx, double dy);
    void SetEleDirty(int srcEleId);
    // Works every path of the element out again over the rings it covers of the outline (CalcOnCover).
    void RecalcPath(int srcEleId, CRingArray& rings);
    void ChangePathtoNewEle(CWordArray& oldIds, int newId);
    // Copies of the element's paths, with their ring covers, for element newEleId in dest. All or none: when
    // one cannot be made whole (an engraving's picture without memory), dest gets none, the user is told,
    // and the result is FALSE.
    BOOL CopyPathtoDest(CPathManager* dest, int srcEleId, int newEleId);
    // Hands the element's paths themselves, in list order, to dest (the list page hears WM_PATHDELETE
    // for each, dest's page WM_PATHADDNEW): nothing of them is lost on the way. Returns how many.
    int HandPathsTo(CPathManager* dest, int srcEleId);
    // Appends the indices of the element's paths, then orders the appended part by descending priority.
    void GetPathIDArray(CWordArray& out, int srcEleId);
    CBasePath* GetExtendPath(int srcEleId, int styleBits);

    // ---- Hit testing and editing ----

    // Index of the nearest hit path (the earlier one among equal distances), or -1.
    int GetNearPathID(CDPoint& pt, CRingArray& hitRings, int& ring, CDPoint& nearPt, double tolerance);
    int GetRectSlctPoints(int index, CDRect& rect, CDPointArray& points);
    int ChangeLaserCutFlag(CDC* dc, CDrawOutput* output, CDRect view, int srcEleId, CDPoint pt,
                           double tolerance);
    int SetPathStart(int index, int ring, CDPoint pt);
    int ReversePathRing(int index, int ring);
    int MovePathRingPrev(int index, int ring);
    int MovePathRingNext(int index, int ring);
    int ReverseNewCutWordInner(int index, int ring, CDPoint pt, double tolerance);
    int RemoveNewCutWordPt(int index, int ring, CDPoint pt, double tolerance);
    int AddNewCutWordPt(int index, int ring, CDPoint pt, double tolerance);
    int RemoveNewCutWordPt(int index, CDPointArray& points);

    // ---- Drawing and order ----

    void Draw(CDC* dc, CDrawOutput* output, CDRect view);
    void DrawSinglePath(CDC* dc, CDrawOutput* output, CDRect view, int index);
    // Toggles the order display and returns the new state; turning it on numbers the paths.
    int ResetShowSort(CDRect& job);
    int IsShowSort() const { return m_bShowSort; }
    // Exchanges two order numbers when their (last) paths lie on one layer; 0 when either is missing.
    int ExChangeSort(int orderA, int orderB, CDRect& rectA, CDRect& rectB);
    void SortOutEle(CWordArray& eleIds, CWordArray& keys, CDRect& job);
    void SortByUserDefSeq(CWordArray& eleIds);

    // ---- Job placement ----

    CDRect GetAllOutRect(CDRect job);
    CDRect MoveBlank(CDRect job, int useGiven, int corner, CDRect& used);
    void RestoreBlank(CDRect rect);

    // ---- Archive and settings ----

    void WriteEle(CArchive& ar, int srcEleId);
    // Writes the paths at the given places of the path list, in that order, as WriteEle writes an element's
    // paths (a store that has found every element's paths in one pass writes each element's this way).
    void WritePaths(CArchive& ar, const int* places, int count);
    void ReadEle(CArchive& ar, int srcEleId, int docVersion);
    // After a drawing is read, with the element's outline: each path of the element whose stored result
    // today's calculation of the same path over the outline (its ring cover and area clip) gives within
    // the float fields' rounding takes today's result, so that it cuts as the same drawing calculated
    // today; a stored result it does not give (edited by the user, or of another outline) is cut as
    // stored. Every path keeps the bytes it was read with until it changes. Returns how many took.
    int TakeTodaysResults(int srcEleId, CRingArray& rings);
    int OutputFile(CFile& file, int flag);
    void SetclrBack(COLORREF colour) { m_clrBack = colour; }
    void SetStandardTextPara(tagTEXTFILECFGTYPE& cfg, int mode);

    // ---- Laser modes and layers ----

    int GetLaserModeInfo(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& out);
    int SetLaserModeInfo(CArray<tagLASERMODEINFO, tagLASERMODEINFO&>& in);
    // Copies mode index into out and returns index; -1 (out unchanged) outside the table.
    int GetLaserModeInfo(tagLASERMODEINFO& out, int index);
    int GetLayerInfo(CArray<tagLAYERINFO, tagLAYERINFO&>& out);
    int SetLayerInfo(CArray<tagLAYERINFO, tagLAYERINFO&>& in);
    void WriteLaserModeInfo(CArchive& ar);
    void ReadLaserModeInfo(CArchive& ar, int docVersion);
    void WriteLayerInfo(CArchive& ar);
    void ReadLayerInfo(CArchive& ar);
    // Before the paths are stored: every laser path's mode group on a table entry equal to its mode
    // record (entries added as the job output adds them), so that the stored groups and table give the
    // paths their modes back.
    void KeepModeGroups();
    // After the paths and the table were read: every laser path takes its mode from the table entry of its
    // group; a path whose group names no entry is marked lost (LASER_MODE_GROUP_LOST, blank record).
    // Returns how many are lost.
    int RestoreLaserModes();
    // Appends the tool of every machine path that the list does not hold yet; returns the tool count.
    int GetAllToolParas(CArray<tagTOOLPARA, tagTOOLPARA&>& tools);
    // Appends every layer used by a path and not yet listed, then sorts the list ascending.
    void GetAllLayerInfo(CWordArray& layers);

    // ---- Laser job output ----

    // Write one laser job of the chosen elements, layers (layerText in: a layer list, out: the layers
    // written) and colours (empty: all) into an empty data file for the active USB or network
    // controller. The result is the simulated running time in seconds, 0 when the output was refused.
    [[nodiscard]] long OutputUSBLaser(CFile& file, CWordArray& eleIds, CString& layerText, CWordArray& colours,
                        float speedLimit, CString& headerText, CString& spare, C3DDPoint& startPos,
                        CDRect& job, CDRect& used, int repeat, int endPos, float zValue, int& maxPower,
                        int& maxCutSpeed, int& maxSweepSpeed, float bandHeight);
    long NetOutputUSBLaser(CFile& file, CWordArray& eleIds, CString& layerText, CWordArray& colours,
                           float speedLimit, CString& headerText, CString& spare, C3DDPoint& startPos,
                           CDRect& job, CDRect& used, int repeat, int endPos, float zValue, int& maxPower,
                           int& maxCutSpeed, int& maxSweepSpeed, float bandHeight);
    // Sets the header's mode bits and writes the mode and layer trailer (network: 1).
    void LaserWriteModeInfoFile(CFile& file, int modeBits, CWordArray& layers, CDWordArray& layerEnds,
                                int network);

    // ---- Machine job output ----

    // Writes the router paths of the chosen elements (reordered in place into output order), layers
    // (empty: all) and tools as a G-code or HPGL text job between the start and end texts of the text
    // settings, region by region. The result is the estimated working time in seconds (at least 1 when a
    // move was written, 0 when none was). A controller job (text output mode 0) is refused with a message
    // and 0: no controller form of router paths exists.
    //
    // Before a byte is written, the job's bytes as its paths count them (CMachineBasePath::JobBytes) are
    // held against the bytes free where the file is written: a job past them is refused with a message
    // naming its size, the room and the path that makes it large, and 0. As it is written, the job watch
    // (SetJobWatch) is told the share written; where it answers false the job stops: the file is left
    // empty, nothing is told and the result is 0.
    [[nodiscard]] long OutputUSBMachine(CFile& file, CWordArray& eleIds, CString& layerText, float speedLimit,
                          float safeHeight, CString& unused1, CString& unused2, CDRect& job, int repeat,
                          int endPos, CArray<tagTOOLPARA, tagTOOLPARA&>& tools);
    // The watch of the machine jobs written next: the share of the job written (0 to 1, by bytes against
    // what the job was counted to take at most), after each polyline; false stops the job. Empty: none.
    void SetJobWatch(std::function<bool(double)> watch) { m_JobWatch = std::move(watch); }

private:
    std::function<bool(double)> m_JobWatch; // SetJobWatch
    // The steps that the USB and the network laser job output share.
    struct LaserJob;
    [[nodiscard]] long WriteLaserJob(LaserJob& job);
    void Notify(UINT message, WPARAM wParam, LPARAM lParam);
    // The path's output range flipped in y against the job height, normalised.
    CDRect FlippedRange(CBasePath* path, const CDRect& job);
    // Appends the path indices, then orders the appended part by descending priority (exchange sort).
    void AppendByPriority(CWordArray& out, const std::vector<int>& indices) const;
    // The users' sequence key of every element that has paths.
    std::unordered_map<int, int> UserSequenceKeys() const;

    tagTEXTFILECFGTYPE m_TextCfg{};
    int m_nTextOutMode = 0;
    CArray<tagLASERMODEINFO, tagLASERMODEINFO&> m_ModeTable;
    CArray<tagLAYERINFO, tagLAYERINFO&> m_LayerTable;
    CPropertyPage* m_pListPage = nullptr;
    CArray<CBasePath*, CBasePath*> m_PathList;
    COLORREF m_clrBack = 0;
    CColorManage m_ColorManage;
    int m_bShowSort = 0;
};

// Why a path lays nothing and cannot go into a job (a stored speed, feed or depth of no finite number,
// FieldsMissing; then its kind's MissingOutput: no contour, no line, no hole, no picture); empty when it
// lays something, and for a kind that no job writes (the edge-extend kind). Every job writer refuses a job
// with such a path, naming it, before anything is written; the commands that make or edit paths tell the user
// at once. With the network controller's record `machine`, also what that machine lacks for the path (a
// rotary cut's rotary axis).
TOOLROUTE_API CString PathMissingOutput(CBasePath* path, const tagNETDEVICEPARA* machine = nullptr);
// One line per path of the list that lays nothing: "<kind>, element <id>: <why>\n"; empty when all lay
// something.
TOOLROUTE_API CString PathsMissingOutput(const std::vector<CBasePath*>& paths);
// Tells that a job was not written for the paths `list` names (lines of PathsMissingOutput); true when it
// named any, so that the job writer stops before it writes anything.
bool RefusedForPathsListed(const CString& list);
