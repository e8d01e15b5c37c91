// Public. One cell of a client's button grid (a grid has rows times columns cells, row-major).
#pragma once

#include <climits>
#include <cstdint>

class CAntenna;
class CFunction;

/// One cell of a client's button grid.
struct CClientCell {
    static constexpr int32_t kEmpty = 0;
    static constexpr int32_t kAntenna = 1;
    static constexpr int32_t kFunction = 2;

    int32_t kind = kEmpty;
    int32_t tx = 0;                 ///< antenna: TX availability; function: its state
    int32_t rx = 0;                 ///< antenna: RX availability
    int32_t lower = -1;             ///< antenna: band limits at the frequency
    int32_t upper = INT32_MAX;
    CFunction* function = nullptr;
    CAntenna* antenna = nullptr;
};
