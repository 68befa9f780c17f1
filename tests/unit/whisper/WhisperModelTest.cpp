/*
 * Builds model files in memory from a set of hyperparameters and checks that WhisperModel turns
 * down three of them as unsupported. fileFor lays out the tensors that expectedTensors names,
 * ModelFile parses the bytes, and only then does WhisperModel judge the result.
 */
#include "whisper/WhisperModel.h"
#include "TinyModel.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {

// A valid file for hyperparameters `h`: every tensor present with its shape, f16 matrices.
std::vector<std::byte> fileFor(const Hyperparameters& h) {
    TinyModel tiny;
    tiny.h = h;
    tiny.records.clear();
    for (const auto& e : expectedTensors(h)) {
        TinyModel::Record r{int32_t(e.ne.size()), e.name, e.ne.size() >= 2 ? 1 : 0, {}, {}};
        std::size_t count = 1;
        for (int64_t n : e.ne) {
            r.ne.push_back(int32_t(n));
            count *= std::size_t(n);
        }
        // Two bytes per element for type 1, four for type 0: a 4 by 64 matrix takes 512 bytes, a
        // vector of 64 takes 256. The values stay zero.
        r.data.assign(count * (r.type == 1 ? 2 : 4), 0);
        tiny.records.push_back(std::move(r));
    }
    return tiny.bytes();
}

} // namespace

// Files the reader accepts but the engine cannot run are refused with a reason.
TEST(WhisperModel, RefusesValidFilesItCannotRun) {
    struct Row {
        const char* name;
        std::function<void(Hyperparameters&)> change;
        const char* message;
    };
    // Widening both states to 64 gets the later rows past the check on heads; the last row also
    // lengthens the text context, so that it reaches the check on the vocabulary size.
    auto wide = [](Hyperparameters& h) { h.n_audio_state = h.n_text_state = 64; };
    const Row rows[] = {
        {"heads not 64 wide", [](Hyperparameters&) {}, "heads of 64"},
        {"text context too short", wide, "too short"},
        {"unknown vocabulary size",
         [&](Hyperparameters& h) {
             wide(h);
             h.n_text_ctx = 32;
         },
         "vocabulary size 8"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Hyperparameters h{8, 4, 4, 1, 1, 4, 4, 1, 1, 2, 1};
        row.change(h);
        auto file = ModelFile::fromBytes(fileFor(h));
        // Parsing has to succeed first, or the refusal below would say nothing about WhisperModel.
        ASSERT_TRUE(file) << file.error().message;
        auto model = WhisperModel::fromFile(file.value());
        ASSERT_FALSE(model);
        EXPECT_EQ(model.error().kind, Error::Kind::Unsupported);
        EXPECT_NE(model.error().message.find(row.message), std::string::npos)
            << model.error().message;
    }
}
