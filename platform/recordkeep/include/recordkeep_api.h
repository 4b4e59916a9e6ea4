// Export macro of the element-set library: symbols are hidden unless marked.
#pragma once

#define RECORDKEEP_API __attribute__((visibility("default")))
