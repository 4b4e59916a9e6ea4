// Texts of Windows Sockets and Windows error codes for the link's log lines: "<code>:<description>",
// the description being the first sentence of the Windows Sockets error reference without its full
// stop ("10054:Connection reset by peer"). Codes without a text give "Unkown error".
#pragma once

#include "winport.h"

// Writes the text of code into buffer, cut to size - 1 characters and NUL-terminated (nothing is written
// when size is 0). Returns the number of characters written.
int FCQ_SocketErrorText(int code, char* buffer, int size);

// The same text as a string object.
CString FCQ_SocketErrorString(int code);
