// Export macro of the tool-path library: symbols are hidden unless marked.
#pragma once

#define TOOLROUTE_API __attribute__((visibility("default")))
