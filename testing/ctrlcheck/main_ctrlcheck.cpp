// Checks one finished controller data file and prints the verdict in one line.
//
//   ctrlfilecheck <data file>
//
// Exit codes: 0 the file is sound, 1 a fault was found (the line names the first), 2 bad arguments.
#include "ctrlfilecheck.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ctrlfilecheck <data file>\n");
        return 2;
    }
    const ctrlcheck::Verdict v = ctrlcheck::CheckDataFile(std::string(argv[1]));
    std::printf("%s\n", v.text.c_str());
    return v.ok ? 0 : 1;
}
