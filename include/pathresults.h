// Stored path results and today's calculation of them, and the places a calculation holds.
//
// A drawing stored by an earlier version holds each path's result as that version worked it out; the
// path manager's TakeTodaysResults gives a path today's result where today's calculation of the same path
// over its element's outline gives the stored one within the float fields' rounding, and keeps the bytes
// it was read with for the store. Opening does not pay for that calculation: after a drawing is read, the
// paths of the kinds that keep worked-out places wait (KeepTodaysResultsPending), each with a copy of its
// element's outline as read (of a drawing's element, its figures as stored: they are made of lines and
// Beziers when a path takes), and take today's result when it is first needed:
// - every job writer and the job placement (the laser and router job outputs, MoveBlank, GetAllOutRect),
//   the output order (ResetShowSort, SortOutEle) take every waiting path (TakePendingResults);
// - a move of an element's paths (MoveEle) and the edits of a path's rings through the path manager, and
//   GetExtendPath (whose result the caller reads), take the paths they touch first;
// - any calculation of a path (Calc, CalcOnCover, a new outline, an edit of its settings) ends its wait: it
//   holds today's result of its outline then;
// - a copy of a waiting path (CopyDataToDst) waits with it, and takes before it is stored, as a copy is
//   stored as it is; a waiting path itself is stored as it was read, which is what taking it would store;
// - a path that writes its output itself (OutputUSB, NetOutput of the kinds that keep worked-out places)
//   takes first, so that a job written path by path is the job its manager writes.
// Drawing and hit tests read the stored result, which differs from today's by the float fields' rounding at
// most. A path whose calculation fails while it takes (any exception, any refusal) stays as stored.
#pragma once

#include "pathmanager.h"

#include <functional>
#include <optional>

// The distance from the origin, either axis, within which a path's places are worked out (mm, about
// 4.5e11): 2^52 steps of the region work's grid of 0.0001 mm. Past it a double no longer holds that step,
// so no offset, curve or sweep laid there is what the path's fields ask for.
inline constexpr double PATH_PLACE_REACH = 4503599627370496.0 * 0.0001;

// Why the path's places cannot be worked out: its result, the outline it was worked out from or its area
// clip reaching past PATH_PLACE_REACH; empty when they lie within. Every job writer names such a path and
// refuses the job (PathMissingOutput, after what its kind names); the drawing keeps it.
TOOLROUTE_API CString PathPlacesPastReach(CBasePath& path);

// After a drawing is read: the manager's paths of the kinds that keep worked-out places wait for today's
// result, each with a copy of its element's outline as it is now (outlineOf gives it, in scratch or as the
// element's own rings; null for none: that element's paths stay as stored). The list is walked once and
// each outline read once. Returns how many paths wait.
TOOLROUTE_API int
KeepTodaysResultsPending(CPathManager& manager,
                         const std::function<CRingArray*(int srcEleId, CRingArray& scratch)>& outlineOf);
// The same, each outline read as its element's figures as stored where outlineOf sets pureAttr: the
// outline is then those figures made of lines and Beziers alone (CRingArray::AddPure), every ring taking
// pureAttr, and that making waits with the paths (a copy of the figures is kept, the element's own set is
// not read again). Where it leaves pureAttr empty, what it gives is the outline itself.
TOOLROUTE_API int KeepTodaysResultsPendingAsStored(
    CPathManager& manager,
    const std::function<CRingArray*(int srcEleId, CRingArray& scratch, std::optional<int>& pureAttr)>&
        outlineOf);
// Every waiting path of the manager takes today's result now; returns how many took.
TOOLROUTE_API int TakePendingResults(CPathManager& manager);
// The path (of the manager) takes today's result when it waits; true when it took.
TOOLROUTE_API bool TakePendingResult(CPathManager& manager, CBasePath* path);
// How many of the manager's paths wait.
TOOLROUTE_API int PendingResults(CPathManager& manager);
