// Export macro of the path calculation library: symbols are hidden unless marked.
#pragma once

#define ROUTEMATH_API __attribute__((visibility("default")))
