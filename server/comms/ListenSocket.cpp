/*
 * Binds a socket on every local IPv4 address with address reuse on, and reads back the port bound.
 * Both functions report failure as a number rather than an exception.
 */
#include "server/comms/ListenSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>

int BindToAnyAddress(int socket, int port) {
    const int on = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    // With port 0 the system picks a free port, and BoundPort then tells which one it picked.
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (::bind(socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return errno;
    return 0;
}

int BoundPort(int socket) {
    sockaddr_in bound{};
    socklen_t len = sizeof bound;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &len) != 0) return 0;
    // getsockname gives the port in network byte order.
    return ntohs(bound.sin_port);
}
