// Public. The two steps the client and UDP listeners share when they set up their socket:
// binding to a port on every local IPv4 address, and asking which port was bound.
#pragma once

/// Allows address reuse (a restarted server gets its port back while old connections linger
/// in TIME_WAIT) and binds the socket to the port on every local address. 0, or the errno.
int BindToAnyAddress(int socket, int port);

/// The port the socket is bound to; 0 when it cannot be read.
int BoundPort(int socket);
