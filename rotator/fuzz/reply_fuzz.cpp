// Controller replies into each make's reply parser. The first byte picks the make.
#include <cstddef>
#include <cstdint>

#include "rotator/Rotator.h"
#include "rotator/RotatorMakes.h"
#include "rotator/fuzz/FuzzHost.h"

namespace {
const int kTypes[] = {1, 2, 4, 5, 8, 9, 12};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FuzzHost host;
    const RotatorMake* make = FindMake(kTypes[data[0] % 7]);
    auto r = make->create(host, *make);
    if (!r->Initialize(0, 1, "COM1", 1000)) return 0;
    for (size_t i = 1; i < size; ++i) r->OnSerialEvent(kSerialByte, static_cast<signed char>(data[i]));
    r->OnTimer();
    r->DoStop();
    return 0;
}
