// Export macro of the 2D design library: symbols are hidden unless marked.
#pragma once

#define FLATCANVAS_API __attribute__((visibility("default")))
