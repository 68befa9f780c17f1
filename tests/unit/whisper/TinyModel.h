/*
 * Builds the bytes of a minimal model file for the parser tests. The constructor fills in one
 * record for each tensor that the header calls for; a test then edits the public fields, and
 * bytes() writes them out as they stand without checking them. Counts and contents are kept apart
 * so that they can be made to disagree.
 */
#pragma once

#include "whisper/ModelFile.h"
#include "whisper/TensorNames.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// A valid model file a few kilobytes long, built record by record so a test can break any part.
struct TinyModel {
    // n_dims is stored apart from ne, and data is raw bytes, so a record can claim a shape that
    // its contents do not have.
    struct Record {
        int32_t n_dims;
        std::string name;
        int32_t type;
        std::vector<int32_t> ne;
        std::vector<uint8_t> data;
    };

    // The "bad magic" case uses the same four bytes in reverse order.
    uint32_t magic = 0x67676d6c;
    vesk::whisper::Hyperparameters h{8, 4, 4, 2, 1, 4, 4, 2, 1, 2, 1};
    int32_t melRows = 2;
    int32_t melColumns = 201;
    std::vector<std::string> tokens{"a", "b", " c", "\xe4\xbd"};
    std::optional<int32_t> tokenCount; // default: the size of `tokens`
    std::vector<Record> records;

    TinyModel() {
        // Records are made from the default header. Changing h afterwards does not rebuild them,
        // so such a test yields a header that no longer matches its tensors.
        for (const auto& e : vesk::whisper::expectedTensors(h)) {
            // Type 0 is f32 and stays in place for vectors; matrices switch to 1, f16, below.
            Record r{int32_t(e.ne.size()), e.name, 0, {}, {}};
            size_t count = 1;
            for (int64_t n : e.ne) {
                r.ne.push_back(int32_t(n));
                count *= size_t(n);
            }
            if (e.ne.size() >= 2) { // matrices in f16, like real files
                r.type = 1;
                // Zeroes both bytes of each half; the loop then sets only the high one, which
                // comes second in little-endian order.
                r.data.assign(count * 2, 0);
                for (size_t i = 0; i < count; ++i)
                    r.data[2 * i + 1] = 0x3c; // 1.0
            } else {
                const float one = 1.0f;
                for (size_t i = 0; i < count; ++i)
                    r.data.insert(r.data.end(), reinterpret_cast<const uint8_t*>(&one),
                                  reinterpret_cast<const uint8_t*>(&one) + 4);
            }
            records.push_back(std::move(r));
        }
    }

    // The reference points into `records`, so adding or erasing records makes it invalid. An
    // unknown name throws, which keeps a misspelt test from passing without having changed
    // anything.
    Record& record(const std::string& name) {
        for (auto& r : records)
            if (r.name == name)
                return r;
        throw std::logic_error("no record " + name);
    }

    // `bulk`, when given, receives the [begin, end) offsets of the mel weights and tensor data.
    std::vector<std::byte> bytes(std::vector<std::pair<size_t, size_t>>* bulk = nullptr) const {
        std::vector<std::byte> out;
        // Takes the current end of the output as the block's end, so it must be called directly
        // after the block is written.
        auto mark = [&](size_t begin) {
            if (bulk)
                bulk->emplace_back(begin, out.size());
        };
        auto put = [&](const void* p, size_t n) {
            const auto* b = static_cast<const std::byte*>(p);
            out.insert(out.end(), b, b + n);
        };
        auto i32 = [&](int32_t v) { put(&v, 4); };
        put(&magic, 4);
        for (int32_t v :
             {h.n_vocab, h.n_audio_ctx, h.n_audio_state, h.n_audio_head, h.n_audio_layer,
              h.n_text_ctx, h.n_text_state, h.n_text_head, h.n_text_layer, h.n_mels, h.ftype})
            i32(v);
        i32(melRows);
        i32(melColumns);
        const size_t melBegin = out.size();
        // Writes as many weights as melRows and melColumns claim, so a changed size gives a
        // well-formed block that only the comparison with the header can refuse.
        for (int32_t i = 0; i < melRows * melColumns; ++i) {
            const float w = float(i % 7) * 0.01f;
            put(&w, 4);
        }
        mark(melBegin);
        // An override changes only the number written; the tokens that follow are still the real
        // list.
        i32(tokenCount.value_or(int32_t(tokens.size())));
        for (const auto& t : tokens) {
            i32(int32_t(t.size()));
            put(t.data(), t.size());
        }
        for (const auto& r : records) {
            i32(r.n_dims);
            i32(int32_t(r.name.size()));
            i32(r.type);
            // Writes all of ne whatever n_dims says. overwriteTensors in the pipeline tests walks
            // this same record order, so a change of layout must be made in both.
            for (int32_t n : r.ne)
                i32(n);
            put(r.name.data(), r.name.size());
            const size_t dataBegin = out.size();
            put(r.data.data(), r.data.size());
            mark(dataBegin);
        }
        return out;
    }
};
