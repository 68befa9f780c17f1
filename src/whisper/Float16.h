#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::whisper {

// IEEE half precision <-> single precision. The scalar forms are exact (round to nearest even
// on the way down; infinities and NaN kept). The row forms use F16C when the CPU has it.
float halfToFloat(uint16_t h);
uint16_t floatToHalf(float f);
void halfToFloatRow(const uint16_t* src, float* dst, size_t n);
void floatToHalfRow(const float* src, uint16_t* dst, size_t n);
// Whether the row forms run on F16C instructions on this machine.
bool hasF16C();

} // namespace vesk::whisper
