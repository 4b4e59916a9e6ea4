// Export macro of the parameter-record library: symbols are hidden unless marked.
#pragma once

#define INGESTOR_API __attribute__((visibility("default")))
