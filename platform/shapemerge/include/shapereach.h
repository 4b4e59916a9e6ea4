// The reach of the region work (shapemerge.h): its grid of SHAPEMERGE_UNIT counts in 62 bits, so it holds
// places within SHAPEMERGE_REACH_STEPS steps of the origin on either axis (about 4.6e14 mm). Every operation
// of shapemerge.h refuses a ring with a place past it, or no finite number, and a result (an offset) that
// would reach past it, with a ShapeReachError whose what() names the place; nothing is appended to the
// output sets then. It is a std::range_error, so that a calculation that guards the geometry libraries'
// failures takes it as it takes theirs, and no library's own exception type leaves the region work.
#pragma once

#include "shapemerge_api.h"

#include <stdexcept>

inline constexpr long long SHAPEMERGE_REACH_STEPS = 0x3FFFFFFFFFFFFFFFLL;

class SHAPEMERGE_API ShapeReachError : public std::range_error {
public:
    using std::range_error::range_error;
};
