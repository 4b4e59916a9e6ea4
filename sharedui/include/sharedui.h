// The shared UI library in one include.
#pragma once

#include "devicelistfile.h"
#include "deviceparafile.h"
#include "lasermodefile.h"
#include "platparafile.h"
#include "shapelibrary.h"
#include "shareduibase.h"
