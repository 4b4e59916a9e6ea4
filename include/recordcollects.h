// The element, attribute, graph, point, rectangle, matrix, curve-layout and combine records and their
// block collections. This library only stores and copies these records; their users fill the fields,
// so what is fixed here is each record's size and the widths and offsets of its fields.
#pragma once

#include "structcollect.h"
#include "dpoint.h"
#include "drect.h"
#include "matric.h"

#include <cstddef>

// A graph record, 32 bytes kept as they are.
struct tagGRAPH {
    BYTE data[32] = {}; // offset 0
};
static_assert(sizeof(tagGRAPH) == 32);

// An element record, 80 bytes.
struct tagBASEELEMENT {
    INT32 type = 0;  // offset 0
    CDPoint pt[4];   // offsets 8, 24, 40, 56
    INT32 value = 0; // offset 72
    BYTE state = 0;  // offset 76, followed by 3 bytes of padding
};
static_assert(sizeof(tagBASEELEMENT) == 80 && offsetof(tagBASEELEMENT, pt) == 8 &&
              offsetof(tagBASEELEMENT, value) == 72 && offsetof(tagBASEELEMENT, state) == 76);

// An element's attributes, four 32-bit values; the first is the colour index.
struct tagELEATTRIBUTE {
    INT32 color = 0;    // offset 0
    INT32 data[3] = {}; // offsets 4, 8, 12
};
static_assert(sizeof(tagELEATTRIBUTE) == 16 && offsetof(tagELEATTRIBUTE, data) == 4);

#pragma pack(push, 1)
// Layout of text along a curve, 120 bytes without padding.
struct tagCURVELAYOUTPARA {
    INT32 head[5] = {}; // offset 0
    INT16 word[4] = {}; // offset 20
    INT32 body[7] = {}; // offset 28
    CDPoint pt0;        // offset 56
    INT32 value = 0;    // offset 72
    CDPoint pt1;        // offset 76
    CDPoint pt2;        // offset 92
    INT32 tail[3] = {}; // offset 108
};
#pragma pack(pop)
static_assert(sizeof(tagCURVELAYOUTPARA) == 120 && offsetof(tagCURVELAYOUTPARA, word) == 20 &&
              offsetof(tagCURVELAYOUTPARA, body) == 28 && offsetof(tagCURVELAYOUTPARA, pt0) == 56 &&
              offsetof(tagCURVELAYOUTPARA, value) == 72 && offsetof(tagCURVELAYOUTPARA, pt1) == 76 &&
              offsetof(tagCURVELAYOUTPARA, pt2) == 92 && offsetof(tagCURVELAYOUTPARA, tail) == 108);

// A combine record, 68 bytes kept as they are.
struct tagCombineEle {
    BYTE data[68] = {}; // offset 0
};
static_assert(sizeof(tagCombineEle) == 68);

class GEOMSHAPE_API CGraphCollect : public CTypedStructCollect<tagGRAPH> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CBaseEleCollect : public CTypedStructCollect<tagBASEELEMENT> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CDPointCollect : public CTypedStructCollect<CDPoint> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CDRectCollect : public CTypedStructCollect<CDRect> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CAttributeCollect : public CTypedStructCollect<tagELEATTRIBUTE> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CMatricCollect : public CTypedStructCollect<CMatric> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CCurveLayoutParaCollect : public CTypedStructCollect<tagCURVELAYOUTPARA> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};

class GEOMSHAPE_API CCombineEleCollect : public CTypedStructCollect<tagCombineEle> {
public:
    using CTypedStructCollect::CTypedStructCollect;
};
