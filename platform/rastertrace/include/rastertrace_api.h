// Export macro of the tracing library: symbols are hidden unless marked.
#pragma once

#define RASTERTRACE_API __attribute__((visibility("default")))
