// The element-set library in one include.
#pragma once

#include "eleset.h"
#include "graphset.h"
#include "hintlineset.h"
#include "imageset.h"
#include "tableset.h"
#include "textset.h"
#include "undoredo.h"
