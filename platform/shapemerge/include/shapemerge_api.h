// Export macro of the contour library: symbols are hidden unless marked.
#pragma once

#define SHAPEMERGE_API __attribute__((visibility("default")))
