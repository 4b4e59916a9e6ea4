// The path factory's seam for tests: a function consulted first for every kind code (a null answer leaves
// the code to the factory's own kinds), so that the manager's archive can be tried with small kinds of a
// test. Null by default.
#pragma once

#include "basepath.h"

using PathKindFactory = CBasePath* (*)(int kind);
TOOLROUTE_API void SetExtraPathKindFactory(PathKindFactory factory);
