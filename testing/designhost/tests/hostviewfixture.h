// A design host with one new design document and its edit view, the resource library loaded from a
// private program folder; for the tool tests.
#pragma once

#include "hostfixture.h"

class HostViewTest : public DesignHostFixture<CDesignHostApp, CDesignHostFrame, CEdit2DView> {};
