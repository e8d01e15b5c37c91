#include "server/comms/ResolverError.h"

#include <netdb.h>

#include <cerrno>

namespace {

// Resolver failures named as the socket error table names them.
constexpr int kHostNotFound = 11001;
constexpr int kTryAgain = 11002;
constexpr int kNoRecovery = 11003;

}  // namespace

int ResolverError(int eai) {
    switch (eai) {
        case EAI_AGAIN: return kTryAgain;
        case EAI_FAIL: return kNoRecovery;
        case EAI_SYSTEM: return errno;
        default: return kHostNotFound;
    }
}
