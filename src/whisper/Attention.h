#pragma once

#include "whisper/ThreadPool.h"
#include "whisper/WhisperModel.h"

#include <cstdint>

namespace vesk::whisper {

// Multi-head attention, heads of 64 values, over row-major activations (one row of `d` values
// per position).

// The keys or the values of an attention: head h of position j is the 64 values at
// data + h * headStride + j * positionStride.
struct HeadRows {
    const float* data = nullptr;
    int64_t positionStride = 0;
    int64_t headStride = 0;

    // Activations as the layers write them: positions x d.
    static HeadRows rowMajor(const float* data, int64_t d) { return {data, d, 64}; }
    // Each head's positions together (the decoder's caches, see toHeadMajor).
    static HeadRows headMajor(const float* data, int64_t capacity) {
        return {data, 64, capacity * 64};
    }
};

// The same for keys or values stored as IEEE halves (the decoder's cross-attention cache, half
// the memory a decoder step reads for it).
struct HalfHeadRows {
    const uint16_t* data = nullptr;
    int64_t positionStride = 0;
    int64_t headStride = 0;

    static HalfHeadRows headMajor(const uint16_t* data, int64_t capacity) {
        return {data, 64, capacity * 64};
    }
};

// Attention of `queries` positions (row-major, `d` wide) over `keys` positions, optionally
// causal with the queries being the last positions. Writes queries x d.
void attend(const float* q, int64_t queries, HeadRows k, HeadRows v, int64_t keys, int64_t d,
            bool causal, float* out, ThreadPool& pool);
void attend(const float* q, int64_t queries, HalfHeadRows k, HalfHeadRows v, int64_t keys,
            int64_t d, bool causal, float* out, ThreadPool& pool);

// A decoder's self-attention key/value cache for one layer: head-major, `capacity` positions
// per head (see toHeadMajor).
struct KeyValueCache {
    float* keys = nullptr;
    float* values = nullptr;
    int64_t capacity = 0;
};

// The self-attention of a decoder step: `positions` new positions at [first, first +
// positions), their normalised inputs `x` (positions x d) projected to queries, keys and values;
// the keys and values are stored in `cache`, and each query attends causally over the cache up
// to itself. Writes positions x d (before the output projection); `work` is 3 x positions x d
// floats of room. For a few positions, each thread projects and attends whole heads of its
// own, so the threads do not meet between the projections and the attention.
void selfAttention(const Attention& weights, const float* x, int64_t positions, int64_t d,
                   int64_t first, KeyValueCache cache, float* work, float* out, ThreadPool& pool);

// The cross-attention of a decoder step: queries projected from `x` (positions x d) attend over
// the cached keys and values of `audioPositions` encoder outputs. Writes positions x d, split
// by heads like selfAttention; `work` is positions x d floats of room.
void crossAttention(const Attention& weights, const float* x, int64_t positions, int64_t d,
                    HalfHeadRows keys, HalfHeadRows values, int64_t audioPositions, float* work,
                    float* out, ThreadPool& pool);

// Copies `positions` rows of d values into head-major storage of `capacity` positions per head,
// from position `first` on. A decoder step then reads each head's keys and values as one block
// instead of 64 values every d.
void toHeadMajor(const float* rows, int64_t positions, int64_t d, int64_t capacity, int64_t first,
                 float* heads);

// Softmax of one row in place; -infinity entries get 0.
void softmaxRow(float* row, int64_t n);

} // namespace vesk::whisper
