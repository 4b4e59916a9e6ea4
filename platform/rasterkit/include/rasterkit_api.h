// Export macro of the picture library: symbols are hidden unless marked.
#pragma once

#define RASTERKIT_API __attribute__((visibility("default")))
