// Export macro of the device control panel library: symbols are hidden unless marked.
#pragma once

#define HOSTLINK_API __attribute__((visibility("default")))
