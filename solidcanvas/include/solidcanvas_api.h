// Export macro of the 3D view and tool library: symbols are hidden unless marked.
#pragma once

#define SOLIDCANVAS_API __attribute__((visibility("default")))
