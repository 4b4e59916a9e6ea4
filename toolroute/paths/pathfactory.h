// The path factory's seam for tests: a function consulted for every kind code that the factory itself
// does not build, so that the manager's archive can be tried with small kinds of a test. Null by default.
#pragma once

#include "basepath.h"

using PathKindFactory = CBasePath* (*)(int kind);
TOOLROUTE_API void SetExtraPathKindFactory(PathKindFactory factory);
