// Random: the process-wide repeatable random source (xorshift128). The same start value gives
// the same sequence on every machine.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(int32_t start);  // also the reset for tests
    static float value();                 // [0, 1] inclusive
    static float Range(float min, float max);   // [min, max] inclusive
    static int32_t Range(int32_t min, int32_t max);  // [min, max) ; min when max <= min

    static uint32_t NextUInt();  // the raw generator output
};

}  // namespace Engine
