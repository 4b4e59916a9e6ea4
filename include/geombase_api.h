// Export macro of the geometry library: symbols are hidden unless marked.
#pragma once

#define GEOMBASE_API __attribute__((visibility("default")))
