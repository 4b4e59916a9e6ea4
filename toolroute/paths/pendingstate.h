// The paths that wait for today's result (pathresults.h), kept beside them: a path's own record holds no
// room for it. The base path's calculation, copy and end tell it here.
#pragma once

#include "basepath.h"

#include <memory>
#include <vector>

class CPathManager;

namespace pendingstate {

// An element's outline as read, kept as its plain figures ring by ring: no ring array (and none of its
// blocks) is held per element while the paths wait. MakeInto gives the outline back exactly: each ring's
// figures in order, an empty ring as an empty ring, each ring's attribute.
struct KeptOutline {
    struct Ring {
        int figures = 0;
        int attr = 0;
    };
    std::vector<tagFIGURE> figures;
    std::vector<Ring> rings;
    // The outline is these figures made of lines and Beziers alone (CRingArray::AddPure), every ring
    // taking pureAttr: the element's figures as stored, the making left until a path takes.
    bool makePure = false;
    int pureAttr = 0;

    static std::shared_ptr<KeptOutline> Of(const CRingArray& rings);
    void MakeInto(CRingArray& out) const; // out is empty
};

struct Pending {
    std::shared_ptr<const KeptOutline> outline; // the element's outline as read, shared by its paths
    bool copy = false;                          // a copy of a waiting path: taken before it is stored
    CPathManager* manager = nullptr;            // the manager whose list holds it, null while in none
};

// The path waits with this outline.
void Keep(const CBasePath* path, Pending pending);
// Whether the path waits, and how.
bool Find(const CBasePath* path, Pending& pending);
bool Waits(const CBasePath* path);
// The path waits no longer (it was calculated, taken or ended).
void Forget(const CBasePath* path);
// The copy waits as its source does (in no manager's list until one takes it).
void CopyTo(const CBasePath* from, const CBasePath* to);
// A waiting path joined the manager's list.
void MovedTo(const CBasePath* path, CPathManager* manager);
// A path about to write its output takes today's result first when it waits (pathmanager.cpp): a job
// written from the path itself gets what a job of its manager gets.
void TakeBeforeOutput(CBasePath* path);

} // namespace pendingstate
