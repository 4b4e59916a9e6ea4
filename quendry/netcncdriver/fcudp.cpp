// The UDP transmit hook of a session: one sendto per datagram on the session's socket. Send errors are
// not reported; the resend logic covers a datagram that did not leave.
#include "netcncdriver/flowcontrolqueue.h"

namespace {

void UdpTransmit(void* context, const void* datagram, size_t length, DWORD address, WORD port) {
    const FC_SESSION* session = static_cast<const FC_SESSION*>(context);
    const SOCKET socket = static_cast<SOCKET>(session->socket);
    if (socket == INVALID_SOCKET)
        return;
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    sendto(socket, datagram, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

} // namespace

void FCQ_SetSocket(FC_SESSION* session, INT_PTR socket) {
    if (session == nullptr)
        return;
    EnterCriticalSection(&session->stateLock);
    session->socket = socket;
    session->transmit = &UdpTransmit;
    session->transmitContext = session;
    session->sendFunction = FCQ_BF_SendTo;
    LeaveCriticalSection(&session->stateLock);
}
