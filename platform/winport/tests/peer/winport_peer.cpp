// The second process of the layer's tests: opens a named mapping and mutex made by the test program and
// acts on them as told by its arguments. Exit code 0 means it did its part.
//
//   winport_peer exchange <mapping> <mutex>   under the mutex: reads the text at 0, writes "pong:<text>" at
//                                              256 and adds 1 to the 32-bit counter at 512
//   winport_peer hold <mapping> <mutex> <ms>  takes the mutex, sets the byte at 600, holds it ms, releases
//   winport_peer die-holding <mapping> <mutex> takes the mutex, sets the byte at 600, ends without release
//   winport_peer crash-creating <mapping>     creates the mapping, writes "stale" at 0, ends without closing
//   winport_peer chinese-width <height>       exits with the width of two Chinese characters in DejaVu Sans
//                                              of that height (drawn by the linked Chinese font)
#include "winport.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

char* OpenView(const char* name, HANDLE* mapping) {
    *mapping = OpenFileMapping(FILE_MAP_ALL_ACCESS, FALSE, name);
    return *mapping ? static_cast<char*>(MapViewOfFile(*mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const char* command = argv[1];
    if (!strcmp(command, "crash-creating")) {
        HANDLE m = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, argv[2]);
        char* view = m ? static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
        if (!view)
            return 3;
        strcpy(view, "stale");
        _exit(0);
    }
    if (!strcmp(command, "chinese-width")) {
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CFont font;
        font.CreateFont(atoi(argv[2]), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                        "DejaVu Sans");
        CFont* old = dc.SelectObject(&font);
        const int width = dc.GetTextExtent("\xD6\xD0\xCE\xC4").cx;
        dc.SelectObject(old);
        return width;
    }
    if (argc < 4)
        return 2;
    HANDLE mapping;
    char* view = OpenView(argv[2], &mapping);
    HANDLE mutex = OpenMutex(SYNCHRONIZE, FALSE, argv[3]);
    if (!view || !mutex)
        return 4;
    if (WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0)
        return 5;
    if (!strcmp(command, "exchange")) {
        std::string text(view);
        snprintf(view + 256, 256, "pong:%s", text.c_str());
        InterlockedIncrement(reinterpret_cast<LONG*>(view + 512));
    } else if (!strcmp(command, "hold") && argc > 4) {
        view[600] = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(atoi(argv[4])));
    } else if (!strcmp(command, "die-holding")) {
        view[600] = 1;
        _exit(0);
    } else
        return 2;
    if (!ReleaseMutex(mutex))
        return 6;
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(mutex);
    return 0;
}
