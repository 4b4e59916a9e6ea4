// Export macro of the shared UI library: symbols are hidden unless marked.
#pragma once

#define SHAREDUI_API __attribute__((visibility("default")))
