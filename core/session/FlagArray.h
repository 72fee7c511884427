#pragma once

#include <array>

// 32 flags, entry i standing for bit i of a signed 32-bit word (entry 31: the sign bit).
using TFlagArray = std::array<bool, 32>;

void IntToBits(int Value, TFlagArray &Bits);
TFlagArray IntToBits(int Value);
int BitsToInt(const TFlagArray &Bits);
