// The station program's application object. It prepares the process (sockets, the class library's
// managers and visual style, the program folder, the machine profiles), runs the tray dialog as the
// program's modal main window and stops the sockets once the dialog has ended. InitInstance always
// returns FALSE: the tray dialog's modal loop is the program's only user interface loop, and the program
// ends when InitInstance returns.
#pragma once

#include "winport.h"

class CTrayMenuApp : public CWinAppEx {
public:
    CTrayMenuApp();
    BOOL InitInstance() override;

    // How the sockets are started and stopped; tests put their own in place.
    using SocketStartup = int (*)(WORD version, LPWSADATA data);
    using SocketCleanup = int (*)();
    static SocketStartup s_socketStartup;
    static SocketCleanup s_socketCleanup;
};

inline constexpr WORD kSocketsVersion = 0x0202; // 2.2
inline constexpr const char* kSocketsFailed = "Failed to WSAStartup\r\n";
