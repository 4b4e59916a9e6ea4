// Drawing an icon into a DC. Icons here are handles that name a resource and carry no image, so drawing
// one leaves the DC's pixels as they are; the call still checks the handle as Windows does.
#pragma once

#include "winport/wintypes.h"

// TRUE for a handle that names an icon or cursor resource, FALSE for anything else.
WINPORT_API BOOL DrawIcon(HDC hDC, int x, int y, HICON hIcon);
