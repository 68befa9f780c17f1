/*
 * Locates test data under a directory fixed at compile time and loads it as raw 32-bit numbers in
 * the machine's byte order. Reference arrays carry their shape in front of the values, while
 * sample files hold values alone.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Files made at build time by tests/fixtures/whisper (make_model.py, reference.py).
namespace fixtures {

inline std::filesystem::path whisperFile(const std::string& name) {
    return std::filesystem::path(VESK_WHISPER_FIXTURES) / name;
}

// A reference array: dimensions slowest first, float32 values.
struct RefArray {
    std::vector<int32_t> dims;
    std::vector<float> values;
};

inline RefArray readRef(const std::filesystem::path& path) {
    RefArray ref;
    std::ifstream in(path, std::ios::binary);
    int32_t rank = 0;
    in.read(reinterpret_cast<char*>(&rank), 4);
    ref.dims.resize(size_t(rank));
    in.read(reinterpret_cast<char*>(ref.dims.data()), 4 * rank);
    // Starting at 1 lets a rank of 0 describe a single value.
    size_t count = 1;
    for (int32_t d : ref.dims)
        count *= size_t(d);
    ref.values.resize(count);
    in.read(reinterpret_cast<char*>(ref.values.data()), std::streamsize(4 * count));
    // Any short read, or a file that did not open, discards partial data, so callers see empty
    // dims and values.
    if (!in)
        ref = {};
    return ref;
}

inline std::vector<float> readSamples(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<float> samples(size_t(in.tellg()) / 4);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 4));
    return samples;
}

} // namespace fixtures
