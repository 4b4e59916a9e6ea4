// Export macro of the spline library: symbols are hidden unless marked.
#pragma once

#define CURVEWORK_API __attribute__((visibility("default")))
