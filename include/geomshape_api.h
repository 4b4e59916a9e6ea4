// Export macro of the contour library: symbols are hidden unless marked.
#pragma once

#define GEOMSHAPE_API __attribute__((visibility("default")))
