/*
 * Converts a signed 32-bit word into 32 flags and back without loss.
 */
#include "core/session/FlagArray.h"

#include <cstdint>

void IntToBits(int Value, TFlagArray &Bits)
{
    Bits.fill(false);
    // The mask below drops the sign, so it is kept here: -1 sets all 32 entries.
    Bits[31] = Value < 0;
    const std::uint32_t rest = static_cast<std::uint32_t>(Value) & 0x7FFFFFFFu;
    for (int i = 0; i < 31; ++i)
        Bits[i] = ((rest >> i) & 1u) != 0;
}

TFlagArray IntToBits(int Value)
{
    TFlagArray bits{};
    IntToBits(Value, bits);
    return bits;
}

int BitsToInt(const TFlagArray &Bits)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 32; ++i)
        if (Bits[i])
            word |= std::uint32_t(1) << i;
    return static_cast<int>(word);
}
