// The page of a drawing that has none stored (a new installation: no page block in the system parameter
// file yet, or a block that could not be read): the A4 page, upright. The edit views show it and every
// output that works on the drawing's page (cutter, platform, laser, router, print, letters, nesting) works
// on it, through CEdit2DDoc::PageRect; a stored page is used as it stands.
#pragma once

#include "drect.h"

#include <cmath>

inline constexpr double DEFAULT_PAGE_WIDTH = 210.0;  // mm
inline constexpr double DEFAULT_PAGE_HEIGHT = 297.0; // mm

// A page of this width and height (mm) is stored: both finite and above 0.
inline bool IsStoredPage(double width, double height) {
    return std::isfinite(width) && width > 0 && std::isfinite(height) && height > 0;
}

// The page from the origin: the stored one, else the default page.
inline CDRect PageOrDefault(double width, double height) {
    if (!IsStoredPage(width, height))
        return CDRect(0, 0, DEFAULT_PAGE_WIDTH, DEFAULT_PAGE_HEIGHT);
    return CDRect(0, 0, width, height);
}
