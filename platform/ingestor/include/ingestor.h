// The parameter-record library in one include.
#pragma once

#include "colormanage.h"
#include "dlgpara.h"
#include "plotimport.h"
#include "printdata.h"
#include "recfile.h"
#include "syspara.h"
#include "userfont.h"
