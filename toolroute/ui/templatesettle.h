// Paths made from stored templates, made as the path pages would make them.
#pragma once

#include "basepath.h"
#include "pathfloors.h"
#include "toolroute_api.h"
#include "winport.h"

// The least drill spacings (mm) the line and region drill pages floor their spacings to (pathfloors.h).
inline constexpr float LINE_DRILL_SPACE_LEAST = LINE_DRILL_SPACING_FLOOR.least;
inline constexpr float REGION_DRILL_SPACE_LEAST = REGION_COLUMN_SPACING_FLOOR.least;
// The rotary cut side: a template holding it is a saved rotary cut and keeps it.
inline constexpr int CUT_SIDE_ROTARY = 3;

// A path just made from a stored template (a colour template's assignment, a path set template) made as
// the pages would make it, the template itself untouched: a cut side no page offers, other than the
// rotary side a saved rotary cut keeps, is settled (SettleCutSide); a sweep or image line spacing, or a
// drill spacing the holes are laid at, that lays nothing (pathfloors.h) becomes the least value its page
// floors it to, so that the path does not make a job that does nothing. Returns what was raised (one
// line per field: its name and the value now used), empty when nothing was.
TOOLROUTE_API CString SettleTemplatePath(CBasePath& path);
