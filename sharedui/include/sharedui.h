// The shared UI library in one include.
#pragma once

#include "deviceparafile.h"
#include "lasermodefile.h"
#include "shareduibase.h"
