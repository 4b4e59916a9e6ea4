// Export macro of the controller connection library: symbols are hidden unless marked.
#pragma once

#define JOBUPLOAD_API __attribute__((visibility("default")))
