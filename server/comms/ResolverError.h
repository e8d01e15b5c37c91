// Public. Turns a getaddrinfo failure into the number the log's socket error table names
// (host not found, try again, no recovery), or the errno of a system failure.
#pragma once

/// The error number for a getaddrinfo result other than 0.
int ResolverError(int eai);
