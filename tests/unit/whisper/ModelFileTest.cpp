/*
 * Exercises the model file parser with two kinds of input. Generated fixture files in each weight
 * format show that good files open with the right header, vocabulary and tensor shapes. TinyModel
 * then supplies a small valid file in memory, which the tests cut short or alter in one place to
 * show that a damaged file ends in an error with a useful message. Those tests go through
 * fromBytes, so nothing but the open tests depends on the disk.
 */
#include "whisper/ModelFile.h"
#include "Fixtures.h"
#include "TinyModel.h"

#include <functional>
#include <gtest/gtest.h>

using namespace vesk::whisper;

namespace {

Result<std::shared_ptr<const ModelFile>> parse(const std::vector<std::byte>& bytes) {
    return ModelFile::fromBytes(bytes);
}

} // namespace

TEST(ModelFile, OpensEveryGeneratedModel) {
    struct Case {
        const char* file;
        int32_t n_vocab;
        int32_t n_mels;
        size_t tokens;
        TensorType weights;
    };
    // The .en file has one vocabulary entry and one text token fewer than the multilingual ones,
    // and v3 has one vocabulary entry more and 128 mel banks. The token list is shorter than
    // n_vocab in each row, so the loader must accept ids that have no text in the file.
    const Case cases[] = {
        {"model-f32.bin", 51865, 80, 50257, TensorType::F32},
        {"model-f16.bin", 51865, 80, 50257, TensorType::F16},
        {"model-q4_0.bin", 51865, 80, 50257, TensorType::Q4_0},
        {"model-q4_1.bin", 51865, 80, 50257, TensorType::Q4_1},
        {"model-q5_0.bin", 51865, 80, 50257, TensorType::Q5_0},
        {"model-q5_1.bin", 51865, 80, 50257, TensorType::Q5_1},
        {"model-q8_0.bin", 51865, 80, 50257, TensorType::Q8_0},
        {"model-en-f16.bin", 51864, 80, 50256, TensorType::F16},
        {"model-v3-f16.bin", 51866, 128, 50257, TensorType::F16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto opened = ModelFile::open(fixtures::whisperFile(c.file));
        ASSERT_TRUE(opened) << opened.error().message;
        const ModelFile& model = *opened.value();
        EXPECT_EQ(model.hparams().n_vocab, c.n_vocab);
        EXPECT_EQ(model.hparams().n_mels, c.n_mels);
        EXPECT_EQ(model.melFilters().n_mel, c.n_mels);
        EXPECT_EQ(model.melFilters().n_fft, 201);
        EXPECT_EQ(model.weightType(), c.weights);
        ASSERT_EQ(model.vocabulary().size(), c.tokens);
        // Tokens 220 and 0 are fixed points of the GPT-2 style vocabulary, so a list read one
        // entry off would fail here.
        EXPECT_EQ(model.vocabulary()[220], " ");
        EXPECT_EQ(model.vocabulary()[0], "!");
        // Five tensors for the encoder's input (two convolutions with biases and the positions),
        // 15 for each of 2 encoder layers, 2 for its final norm, 2 decoder embeddings, 24 for each
        // of 2 decoder layers and 2 for the last norm: 89 in all.
        EXPECT_EQ(model.tensors().size(), 5 + 15 * 2 + 2 + 2 + 24 * 2 + 2u);

        const TensorView& embedding = model.tensor("decoder.token_embedding.weight");
        // ne[0] is the length of a row and ne[1] the number of rows, the reverse of the usual
        // matrix notation. The byte size must therefore be whole rows times n_vocab, for
        // block-quantized types too.
        EXPECT_EQ(embedding.ne[0], 128);
        EXPECT_EQ(embedding.ne[1], c.n_vocab);
        EXPECT_EQ(embedding.bytes, embedding.bytesPerRow() * uint64_t(c.n_vocab));
        const TensorView& conv = model.tensor("encoder.conv1.weight");
        EXPECT_EQ(conv.n_dims, 3);
        EXPECT_EQ((std::array<int64_t, 4>{conv.ne[0], conv.ne[1], conv.ne[2], conv.ne[3]}),
                  (std::array<int64_t, 4>{3, c.n_mels, 128, 1}));
        // Whisper's key projection has no bias, and these models have layers 0 and 1 only. find
        // answers nullptr for both names, so it can be used to ask whether a tensor exists.
        EXPECT_EQ(model.find("encoder.blocks.0.attn.key.bias"), nullptr);
        EXPECT_EQ(model.find("encoder.blocks.2.attn.query.weight"), nullptr);
    }
}

TEST(ModelFile, TinyModelIsValidWithItsPartialUtf8Token) {
    auto model = parse(TinyModel().bytes());
    ASSERT_TRUE(model) << model.error().message;
    // The token is the first two bytes of a three-byte UTF-8 character. Vocabulary entries must
    // stay raw bytes, because a character may be completed only by the next token.
    EXPECT_EQ(model.value()->vocabulary()[3], "\xe4\xbd");
    EXPECT_EQ(model.value()->tensors().size(), expectedTensors(TinyModel().h).size());
}

TEST(ModelFile, OpenReportsMissingAndNonRegularFiles) {
    auto missing = ModelFile::open("/nonexistent/ggml-base.bin");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, Error::Kind::CannotOpen);
    EXPECT_NE(missing.error().message.find("/nonexistent/ggml-base.bin"), std::string::npos);

    auto folder = ModelFile::open(std::filesystem::temp_directory_path());
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().kind, Error::Kind::CannotOpen);

    const auto empty = std::filesystem::temp_directory_path() / "empty-model.bin";
    // Creates the file, or empties one left by an earlier run. It can be opened, so the error kind
    // must be Corrupt and not CannotOpen.
    std::ofstream(empty).close();
    auto emptyModel = ModelFile::open(empty);
    ASSERT_FALSE(emptyModel);
    EXPECT_EQ(emptyModel.error().kind, Error::Kind::Corrupt);
}

// A file cut anywhere is refused with a message, never read past its end: every cut up to the
// end of the first tensor record, then cuts spread over the rest, including the first, middle
// and last byte of every block of weights.
TEST(ModelFile, EveryTruncationIsRefused) {
    std::vector<std::pair<size_t, size_t>> bulk;
    const auto bytes = TinyModel().bytes(&bulk);
    ASSERT_GE(bulk.size(), 2u);
    // bulk[0] is the block of mel weights and bulk[1] the data of the first tensor, so this offset
    // lies just after the first complete record.
    const size_t firstRecordEnd = bulk[1].second;
    std::vector<size_t> cuts;
    // The loop stops before bytes.size(), since the uncut file is valid. Cut 0, the empty file, is
    // included.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        if (cut <= firstRecordEnd || cut % 13 == 0)
            cuts.push_back(cut);
    // A cut at begin leaves the record's header whole but none of its data; a cut at end - 1 lacks
    // a single byte. Offsets already in the list are simply tried twice.
    for (const auto& [begin, end] : bulk)
        cuts.insert(cuts.end(), {begin, begin + 1, (begin + end) / 2, end - 1});

    for (size_t length : cuts) {
        auto model = ModelFile::fromBytes(std::span(bytes.data(), length));
        ASSERT_FALSE(model) << "accepted a file cut at " << length;
        EXPECT_EQ(model.error().kind, Error::Kind::Corrupt);
        // rfind with position 0 can match only at the start, so this tests for a prefix.
        EXPECT_EQ(model.error().message.rfind("model file: ", 0), 0u) << model.error().message;
    }
}

TEST(ModelFile, CorruptFilesFailWithAClearMessage) {
    struct Case {
        const char* what;
        std::function<void(TinyModel&)> breakIt;
        const char* message;
    };
    // Each row changes one thing in a fresh valid model and names a piece of the message it must
    // cause. The numbers follow from TinyModel's small header: 9 tokens exceed a vocabulary of 8,
    // a width of 4 does not divide by 3 heads, and blocks.1 lies beyond a single decoder layer.
    const Case cases[] = {
        {"bad magic", [](TinyModel& m) { m.magic = 0x6c6d6767; }, "bad magic"},
        {"negative vocabulary size", [](TinyModel& m) { m.h.n_vocab = -1; }, "n_vocab = -1"},
        {"absurd layer count", [](TinyModel& m) { m.h.n_audio_layer = 1 << 30; },
         "n_audio_layer = 1073741824 is outside"},
        {"zero heads", [](TinyModel& m) { m.h.n_text_head = 0; }, "n_text_head = 0"},
        {"width not a multiple of heads", [](TinyModel& m) { m.h.n_audio_head = 3; },
         "multiple of its head count"},
        {"unknown weight type", [](TinyModel& m) { m.h.ftype = 5; }, "unknown weight type 5"},
        {"mel rows differ from the header", [](TinyModel& m) { m.melRows = 3; },
         "mel filters are 3 x 201, expected 2 x 201"},
        {"mel filters of another FFT", [](TinyModel& m) { m.melColumns = 257; },
         "expected 2 x 201"},
        {"more tokens than the vocabulary", [](TinyModel& m) { m.tokenCount = 9; },
         "lists 9 tokens"},
        {"huge token count", [](TinyModel& m) { m.tokenCount = 0x7fffffff; }, "lists 2147483647"},
        {"negative token count", [](TinyModel& m) { m.tokenCount = -5; }, "lists -5 tokens"},
        {"huge token", [](TinyModel& m) { m.tokens[1] = std::string(5000, 'x'); },
         "token 1 is 5000 bytes"},
        {"zero dimensions", [](TinyModel& m) { m.records[3].n_dims = 0; }, "has 0 dimensions"},
        {"five dimensions",
         [](TinyModel& m) {
             m.records[3].n_dims = 5;
             // The sizes written must match the new count of 5, otherwise the fields after them
             // would shift and the file would be wrong in a second way.
             m.records[3].ne.resize(5, 1);
         },
         "has 5 dimensions"},
        {"huge name", [](TinyModel& m) { m.records[2].name = std::string(100000, 'a'); },
         "name of 100000 bytes"},
        {"name with a control byte", [](TinyModel& m) { m.records[2].name += '\n'; },
         "not a letter"},
        {"unknown tensor type", [](TinyModel& m) { m.records[2].type = 4; }, "unknown type 4"},
        {"unknown tensor",
         [](TinyModel& m) { m.records[0].name = "encoder.positional_embeddings"; },
         "unknown tensor 'encoder.positional_embeddings'"},
        {"layer beyond the header",
         [](TinyModel& m) { m.record("decoder.ln.bias").name = "decoder.blocks.1.mlp_ln.bias"; },
         "unknown tensor 'decoder.blocks.1.mlp_ln.bias'"},
        {"missing tensor",
         [](TinyModel& m) {
             std::erase_if(m.records, [](auto& r) { return r.name == "decoder.ln.weight"; });
         },
         "tensor 'decoder.ln.weight' is missing"},
        {"duplicate tensor", [](TinyModel& m) { m.records.push_back(m.records[5]); },
         "appears twice"},
        {"wrong shape",
         [](TinyModel& m) {
             auto& r = m.record("encoder.blocks.0.mlp.0.weight");
             // Swapping keeps 64 elements and the same number of bytes, so only a comparison of
             // the shape itself can notice the change.
             std::swap(r.ne[0], r.ne[1]);
         },
         "tensor 'encoder.blocks.0.mlp.0.weight' has shape [16, 4], expected [4, 16]"},
        {"wrong rank",
         [](TinyModel& m) {
             auto& r = m.record("encoder.ln_post.weight");
             r.n_dims = 2;
             // Still 4 elements, as in the expected [4], so the byte count fits and the rank alone
             // is wrong.
             r.ne = {2, 2};
         },
         "has shape [2, 2], expected [4]"},
        {"zero-sized dimension", [](TinyModel& m) { m.record("decoder.ln.bias").ne[0] = 0; },
         "has dimension 0"},
        {"quantized rows not whole blocks",
         [](TinyModel& m) { m.record("encoder.blocks.0.attn.query.weight").type = 2; },
         "not whole blocks of 32"},
        {"data past the end", [](TinyModel& m) { m.records.back().data.pop_back(); },
         "runs past the end of the file"},
        {"trailing bytes after the last tensor",
         [](TinyModel& m) { m.records.back().data.push_back(0); }, "tensor record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TinyModel model;
        c.breakIt(model);
        auto result = parse(model.bytes());
        ASSERT_FALSE(result);
        // The bytes were already in memory, so a failure to open makes no sense here. Which of the
        // other kinds is used is left open.
        EXPECT_NE(result.error().kind, Error::Kind::CannotOpen);
        EXPECT_NE(result.error().message.find(c.message), std::string::npos)
            << result.error().message;
        EXPECT_EQ(result.error().message.rfind("model file: ", 0), 0u) << result.error().message;
    }
}

TEST(ModelFile, AcceptsConvBiasesStoredAsColumns) {
    TinyModel model;
    for (const char* name : {"encoder.conv1.bias", "encoder.conv2.bias"}) {
        auto& r = model.record(name);
        r.n_dims = 2;
        // Still 4 elements, so the stored data fits unchanged. These two biases are an exception
        // to the strict rank check that refuses [2, 2] for a norm weight above.
        r.ne = {1, 4};
    }
    auto result = parse(model.bytes());
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result.value()->tensor("encoder.conv1.bias").elements(), 4);
}
