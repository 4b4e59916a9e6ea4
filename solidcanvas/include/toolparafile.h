// The tool library: the tools of the router paths in the file "ToolPara.dat" of the program folder, and
// the geometry of each tool shape.
//
// File layout: bytes 0-111 the active tool; bytes 112-115 an int32 count of records, deleted ones
// included; record i at 116 + 112 i. Records are never removed: deleting one turns its id negative and
// frees its slot for the next tool added. Every call opens the file anew (creating a missing one as the
// zero active tool and a zero count) and closes it before it returns; nothing is cached.
//
// A count that is negative or larger than the file holds reads as the records that are really there.
#pragma once

#include "solidcanvas_api.h"
#include "toolpara.h"
#include "winport.h"

// Deleting a record stores minus its index as its id. The first record (index 0) gets this reserved id
// instead, since minus 0 would still mark a valid record; ToolSlotOfId maps it back to slot 0.
constexpr int32_t TOOL_ID_DELETED_FIRST = INT32_MIN;
// The slot that an id (or a tool number given to GetToolPara and DeleteToolPara) names: abs(id), and 0
// for TOOL_ID_DELETED_FIRST.
SOLIDCANVAS_API int ToolSlotOfId(int id);

// The library file's full path (program folder + "\ToolPara.dat"); creates the file when missing.
// Returns 1.
SOLIDCANVAS_API int GetToolParaFile(CString& path);
// The active tool (bytes 0-111). A file that cannot be opened leaves the record (Get) or the file (Set)
// as they were.
SOLIDCANVAS_API void SetActiveToolPara(tagTOOLPARA& tool);
SOLIDCANVAS_API void GetActiveToolPara(tagTOOLPARA& tool);
// Appends the name and the id (16 bits) of every record whose id is 0 or more, in file order; returns the
// size of names afterwards, 0 when the file cannot be opened.
SOLIDCANVAS_API int GetAllToolName(CStringArray& names, CWordArray& ids);
// Reads record ToolSlotOfId(n), clamped to the last record; with no records the tool is left as it was.
SOLIDCANVAS_API void GetToolPara(int n, tagTOOLPARA& tool);
// Sets tool's id to n and, when n names an existing record (0 <= n < count), writes it over that record;
// any other n writes nothing.
SOLIDCANVAS_API void SetToolPara(int n, tagTOOLPARA& tool);
// Stores the tool in the first deleted slot, or appends it (count + 1). Sets its id to the slot's index
// and returns that; -1 when the file cannot be opened or written.
SOLIDCANVAS_API int AddToolPara(tagTOOLPARA& tool);
// Marks record ToolSlotOfId(n) (clamped to the last record) deleted; with no records does nothing.
SOLIDCANVAS_API void DeleteToolPara(int n);

// Degrees to radians in the tool formulas: this truncated factor, as the stored tools were measured with.
constexpr double TOOL_DEG_TO_RAD = 0.0174532925;
// Tip width reported for a ball and for a tip narrower than GEOM_EPS, mm.
constexpr double TOOL_LEAST_TIP_WIDTH = 0.1;

// Geometry. A shape code outside 0 to 4 is measured as a flat tool.
// Half the cutting width at depth h below the tool's lowest point (mm).
SOLIDCANVAS_API double GetToolTopWidthByHeight(tagTOOLPARA& tool, double h);
// Width of the tool's tip (mm); the second argument is not used.
SOLIDCANVAS_API double GetToolBottomWidth(tagTOOLPARA& tool, double unused);
// The depth at which the cut reaches half-width w (mm): the inverse of GetToolTopWidthByHeight.
SOLIDCANVAS_API double ChangeToolWidthToHeight(tagTOOLPARA& tool, double w);
// 1 when both describe the same tool: equal shapes and the shape's fields within GEOM_EPS. Names and ids
// are not compared.
SOLIDCANVAS_API int IsSameToolPara(tagTOOLPARA& a, tagTOOLPARA& b);
// 0 when some tool of the list is the same tool as t, else 1.
SOLIDCANVAS_API int IsNewToolPara(CArray<tagTOOLPARA, tagTOOLPARA&>& tools, tagTOOLPARA& t);
