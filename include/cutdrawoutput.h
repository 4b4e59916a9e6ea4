// The cutter output writer: contours as point runs of the cutter output file.
//
// File layout (little-endian):
//   0    16 bytes   head, written by the caller
//   16   224 bytes  device block, written by the caller
//   240  240 bytes  tagNEW2DCUTOUTPARA, written by the caller and rewritten by CutFinish
//   480  ...        point data: per path its points as int32 x, int32 y in dots, paths one after another
//   then            the start-point table, tagCUTSTARTPOINT records in cutting order; its offset is the
//                   parameter block's last field. A file without paths holds one record {-1, 0, ...}.
// Document millimetres map to dots by the cutter resolution from the client origin; points left of or
// above the origin are written at 0 and counted (GetClampedPointCount), so the caller can refuse the job.
#pragma once

#include "3ddpoint.h"
#include "drawoutput.h"
#include "figurearray.h"
#include "geomshape_api.h"
#include "structcollect.h"

#include <cstddef>

#pragma pack(push, 1)
// The cutter parameter block: 240 bytes. Bytes other than the named fields belong to the caller.
struct tagNEW2DCUTOUTPARA {
    union {
        BYTE head[16]; // offset 0: the caller's
        struct {
            INT32 nHead0;      // offset 0: the caller's
            INT32 bCheck1297;  // offset 4: panel check 1297
            INT32 nRadio1233;  // offset 8: cutter panel radio group 1233
            INT32 nRadio1273;  // offset 12: cutter panel radio group 1273
        };
    };
    INT32 nColorIndex; // offset 16: colour index of the job; -1 for all colours
    union {
        BYTE settings[196]; // offset 20: the caller's cutter settings
        struct {
            INT32 bCheck1289;       // offset 20: cutter panel check 1289
            INT32 bCheck1239;       // offset 24: panel check 1239
            INT32 bRotate;          // offset 28: turn the drawing to fit the material (check 1240)
            float fMaterialWidth;   // offset 32: mm
            float fMaterialHeight;  // offset 36: mm
            INT32 bOutputAll;       // offset 40: output all pages (check 1283)
            char szPageText[128];   // offset 44: pages to output, zero-terminated
            INT32 bCheck1280;       // offset 172: cutter panel check 1280
            float fJumpLength1;     // offset 176: mm
            float fJumpLength2;     // offset 180: mm
            INT32 nMultiCount;      // offset 184: multiple output count; the sign switches it on (+) or off
            float fMultiLength1;    // offset 188: mm
            float fMultiLength2;    // offset 192: mm
            float fMoreLength;      // offset 196: mm, the third page of the more sheet
            INT32 bMoreCheck;       // offset 200: the check of that page
            BYTE reserved204[12];   // offset 204: the caller's
        };
    };
    INT32 bExtentValid;   // offset 216: 0 until the first point is mapped
    INT32 nMinX;          // offset 220: smallest x of all mapped points, dots
    INT32 nMinY;          // offset 224: smallest y, dots
    INT32 nMaxX;          // offset 228: largest x, dots
    INT32 nMaxY;          // offset 232: largest y, dots
    INT32 nStartPointPos; // offset 236: file offset of the start-point table
};

// One entry of the start-point table: 28 bytes.
struct tagCUTSTARTPOINT {
    INT32 nNext;   // offset 0: index of the next record in cutting order; -1 ends the list
    INT32 nPos;    // offset 4: file offset of the path's point data
    INT32 nCount;  // offset 8: points written for the path
    INT32 x;       // offset 12: first point of the path, dots
    INT32 y;       // offset 16
    INT32 nBatchX; // offset 20: first point of the batch the path was written in, dots
    INT32 nBatchY; // offset 24
};

// The knife engraving style, filled by the caller: 196 bytes. Bytes other than the named fields are the
// caller's.
struct tagGRAVEKNIFESTYLE {
    BYTE reserved0[124]; // offset 0
    BYTE nStartKind;     // offset 124: 3 or more starts the engraving at depth 0
    BYTE reserved1[3];   // offset 125
    BYTE nEndKind;       // offset 128: 3 or more ends it at depth 0
    BYTE reserved2[9];   // offset 129
    BYTE nBridgeMode;    // offset 138: 0 none, 1 by count, 2 by spacing
    BYTE reserved3;      // offset 139
    union {
        INT32 nBridgeNum;   // offset 140, mode 1: bridges per contour
        float fBridgeSpace; // offset 140, mode 2: length of cut between bridges, mm
    };
    float fBridgeLen;   // offset 144: mm
    float fBridgeDepth; // offset 148: depth of bridges in Get3DLinePointArray
    BYTE reserved4[44]; // offset 152
};
#pragma pack(pop)
static_assert(sizeof(tagNEW2DCUTOUTPARA) == 240);
static_assert(offsetof(tagNEW2DCUTOUTPARA, bCheck1297) == 4 && offsetof(tagNEW2DCUTOUTPARA, nRadio1273) == 12 &&
              offsetof(tagNEW2DCUTOUTPARA, bCheck1289) == 20 && offsetof(tagNEW2DCUTOUTPARA, bRotate) == 28 &&
              offsetof(tagNEW2DCUTOUTPARA, fMaterialWidth) == 32 &&
              offsetof(tagNEW2DCUTOUTPARA, bOutputAll) == 40 && offsetof(tagNEW2DCUTOUTPARA, szPageText) == 44 &&
              offsetof(tagNEW2DCUTOUTPARA, bCheck1280) == 172 &&
              offsetof(tagNEW2DCUTOUTPARA, fJumpLength1) == 176 &&
              offsetof(tagNEW2DCUTOUTPARA, nMultiCount) == 184 &&
              offsetof(tagNEW2DCUTOUTPARA, fMultiLength2) == 192 &&
              offsetof(tagNEW2DCUTOUTPARA, fMoreLength) == 196 && offsetof(tagNEW2DCUTOUTPARA, bMoreCheck) == 200);
static_assert(offsetof(tagNEW2DCUTOUTPARA, nColorIndex) == 16 &&
              offsetof(tagNEW2DCUTOUTPARA, bExtentValid) == 216 &&
              offsetof(tagNEW2DCUTOUTPARA, nMinX) == 220 && offsetof(tagNEW2DCUTOUTPARA, nMaxY) == 232 &&
              offsetof(tagNEW2DCUTOUTPARA, nStartPointPos) == 236);
static_assert(sizeof(tagCUTSTARTPOINT) == 28 && offsetof(tagCUTSTARTPOINT, nPos) == 4 &&
              offsetof(tagCUTSTARTPOINT, nCount) == 8 && offsetof(tagCUTSTARTPOINT, x) == 12 &&
              offsetof(tagCUTSTARTPOINT, nBatchX) == 20);
static_assert(sizeof(tagGRAVEKNIFESTYLE) == 196 && offsetof(tagGRAVEKNIFESTYLE, nStartKind) == 124 &&
              offsetof(tagGRAVEKNIFESTYLE, nEndKind) == 128 &&
              offsetof(tagGRAVEKNIFESTYLE, nBridgeMode) == 138 &&
              offsetof(tagGRAVEKNIFESTYLE, nBridgeNum) == 140 &&
              offsetof(tagGRAVEKNIFESTYLE, fBridgeLen) == 144 &&
              offsetof(tagGRAVEKNIFESTYLE, fBridgeDepth) == 148);

inline constexpr int CUTFILE_PARA_OFFSET = 240;
inline constexpr int CUTFILE_DATA_OFFSET = 480;
// Height of the bands in which sorted paths are cut left to right, dots.
inline constexpr int CUT_SORT_BAND = 1000;

// The start-point table: a list linked through nNext inside a record collection, so inserting in cutting
// order never moves a record. Records are only appended.
class GEOMSHAPE_API CCutStartPointCollect : public CTypedStructCollect<tagCUTSTARTPOINT> {
public:
    CCutStartPointCollect();
    explicit CCutStartPointCollect(int nBlockBytes);

    // Stores the record at the next index and links it in: at the end, or with sorting on before the
    // first record of the same batch that lies in a higher band (or in the same band further right).
    // Returns the index, or STRUCT_COLLECT_FAILED when it could not be stored.
    int Add(const tagCUTSTARTPOINT& record);
    // Returns the new flag.
    int SetOutputSort(int sort) { return m_nOutputSort = sort; }
    int GetHead() const { return m_nHead; }
    void RemoveAll() override;
    // Appends the records in list order at the end of the file, or the single record {-1, 0, ...} when
    // the table is empty.
    void WriteToTempFile(CFile& file);

private:
    int m_nHead;       // first record in cutting order, -1 when empty
    int m_nOutputSort; // 1: sort within each batch
};

class GEOMSHAPE_API CCutDrawOutput : public CDrawOutput {
public:
    CCutDrawOutput();
    ~CCutDrawOutput();

    using CDrawOutput::CPtoPP;
    using CDrawOutput::PPtoCP;
    // dots x 25.4 / resolution x.
    double CPtoPP(int dots) override;
    // Document point to dots from the client origin, rounded half up; a negative coordinate is written as
    // 0 and counted. Widens the extent of the parameter block.
    CPoint PPtoCP(const CDPoint& point) override;
    // The parameter block's colour index.
    int GetDrawColorIndex() override;

    // Returns x.
    int SetCutterResolutionDPI(int x, int y);
    // Close-add distance = trunc(resolution x * mm / 25.4) dots; returns mm truncated.
    int SetCutterCloseAddDist(float mm);
    void GetCutOutPara(tagNEW2DCUTOUTPARA* para) const;
    void SetCutOutPara(const tagNEW2DCUTOUTPARA* para);
    // Empties the start-point table and sets its sort flag.
    void ClearSPIndex(int sort);
    // Flattens the rings at one dot into the buffer, one path per ring, and writes them with CutOut.
    void CutRing(CFile& file, CRingArray& rings);
    // Appends every buffered path at the end of the file (closed ones with the closing overlap), adds their
    // start-point records as one batch, and empties the buffer. Returns 0.
    int CutOut(CFile& file);
    // Appends the start-point table and rewrites the parameter block at offset 240 with the extent and
    // the table's offset.
    void CutFinish(CFile& file);
    // Appends the start-point table; returns its offset. The parameter block in the file is left alone.
    LONG CutTempFinish(CFile& file);
    // The rectangle's outline, in dots, buffered as a closed ring and drawn into the DC.
    void CutOutRect(CDC* dc, const CDRect& clip, const CDRect& rect);

    // With bridges, buffers only the cut pieces of every ring (a mode-1 count below 1 is stored back as 1);
    // without, DrawRing. The caller flushes the buffer.
    void DrawBridgeRing(CDC* dc, const CDRect& clip, CRingArray& rings, tagGRAVEKNIFESTYLE& style);
    // Writes at the file's position the depth passes of the first ring in dots: int32 point count x pass
    // count, then per pass every point as int32 x, y, z (z at most (pass + 1) x step and depth); cut pieces
    // at depth, bridges at bridgeDepth, a single-point cut piece as a plunge from 0. Open contours are cut
    // back and forth. A depth or step of 0 or less gives one pass.
    void GraveOut(CFile& file, CDC* dc, CDRect clip, int depth, int step, int bridgeDepth, CRingArray& rings,
                  tagGRAVEKNIFESTYLE& style, int keepFirst, int keepLast);

    // Points written at 0 because they lay left of or above the client origin, over the writer's life.
    int GetClampedPointCount() const { return m_nClampedPoints; }
    const CCutStartPointCollect& GetStartPoints() const { return m_SPIndex; }

private:
    // Writes path i of the buffer at the end of the file; returns the points written.
    int WritePath(CFile& file, const POINT* points, int n);

    int m_nResolutionX;              // dots per inch
    int m_nResolutionY;              // dots per inch
    int m_nCloseAddDist;             // dots
    tagNEW2DCUTOUTPARA m_CutOutPara; // the parameter block
    CCutStartPointCollect m_SPIndex; // the start-point table
    int m_nClampedPoints;            // see GetClampedPointCount
};

// Appends the figures as a 3D point list in mm: cut pieces at min(depth, limit), bridges at the style's
// bridge depth (at most limit); keepFirst and keepLast keep the first and last figure out of the bridge
// split. With the style's start (end) kind at 3 or more the first (last) appended point gets z 0.
GEOMSHAPE_API void Get3DLinePointArray(CArray<C3DDPoint, C3DDPoint&>& out, CFigureArray& figures,
                                       double tolerance, int keepFirst, int keepLast,
                                       tagGRAVEKNIFESTYLE style, double depth, double limit);
