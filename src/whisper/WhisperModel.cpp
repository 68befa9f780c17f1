/*
 * Turns an opened model file into a WhisperModel that is ready for inference. The hyperparameters
 * are checked first, then the vocabulary is built, and then a resolver looks up each tensor by
 * name and checks the matrices against the shapes the hyperparameters imply. Matrices stay
 * pointers into the file's data, while vectors are copied out as floats. Problems travel as
 * exceptions inside the loading code and leave it as Result errors.
 */
#include "whisper/WhisperModel.h"

#include "whisper/RowKernels.h"

#include <stdexcept>

namespace vesk::whisper {

namespace {

// Thrown inside the resolver only; turned into an Error before it leaves this file.
struct ResolveError {
    std::string message;
};

// Converts a tensor of any shape into one flat vector, row after row. ne[0] is the row length, so
// with rows of 384 values row 2 starts at index 768.
std::vector<float> floats(const TensorView& t) {
    std::vector<float> out(static_cast<std::size_t>(t.elements()));
    const int64_t perRow = t.ne[0];
    for (int64_t r = 0; r < t.rows(); ++r)
        rowToFloat(t.type, t.rowData(r), out.data() + r * perRow, perRow);
    return out;
}

class Resolver {
  public:
    explicit Resolver(const ModelFile& file) : file_(file) {}

    std::vector<float> vector(const std::string& name) { return floats(file_.tensor(name)); }

    // Compares only the element and byte counts with the requested shape, not the tensor's own
    // dimensions. That lets the convolution kernels be read as plain two-dimensional matrices.
    Weight matrix(const std::string& name, int64_t rows, int64_t cols) {
        const TensorView& t = file_.tensor(name);
        // An empty result means that a row of this many columns cannot be stored in the tensor's
        // type. It is tested first because the byte comparison dereferences it.
        const auto bytes = rowBytes(t.type, cols);
        if (!bytes || t.elements() != rows * cols ||
            *bytes * static_cast<uint64_t>(rows) != t.bytes)
            throw ResolveError{"tensor " + name + " cannot be read as a " + std::to_string(rows) +
                               " x " + std::to_string(cols) + " matrix of " +
                               std::string(typeName(t.type))};
        // The data pointer is borrowed, so a Weight is valid only as long as the ModelFile.
        // WhisperModel keeps a shared pointer to the file for that reason.
        return {t.type, rows, cols, *bytes, t.data};
    }

    Norm norm(const std::string& prefix) {
        return {vector(prefix + ".weight"), vector(prefix + ".bias")};
    }

    // keyState is the width of the sequence being attended to: the block's own width for
    // self-attention, the encoder's for cross-attention. The key projection has no bias, unlike
    // the other three.
    Attention attention(const std::string& prefix, int64_t state, int64_t keyState) {
        Attention a;
        a.query = matrix(prefix + ".query.weight", state, state);
        a.key = matrix(prefix + ".key.weight", state, keyState);
        a.value = matrix(prefix + ".value.weight", state, keyState);
        a.out = matrix(prefix + ".out.weight", state, state);
        a.queryBias = vector(prefix + ".query.bias");
        a.valueBias = vector(prefix + ".value.bias");
        a.outBias = vector(prefix + ".out.bias");
        return a;
    }

    // The hidden layer is four times as wide as the state: for 384 values mlp0 is 1536 x 384 and
    // mlp2 is 384 x 1536.
    void mlp(Block& b, const std::string& prefix, int64_t state) {
        b.mlpLn = norm(prefix + ".mlp_ln");
        b.mlp0 = matrix(prefix + ".mlp.0.weight", 4 * state, state);
        b.mlp0Bias = vector(prefix + ".mlp.0.bias");
        b.mlp2 = matrix(prefix + ".mlp.2.weight", state, 4 * state);
        b.mlp2Bias = vector(prefix + ".mlp.2.bias");
    }

  private:
    const ModelFile& file_;
};

} // namespace

WhisperModel::WhisperModel(std::shared_ptr<const ModelFile> file, Vocabulary vocabulary)
    : file_(std::move(file)), vocabulary_(std::move(vocabulary)) {
}

Result<std::shared_ptr<const WhisperModel>> WhisperModel::load(const std::filesystem::path& path) {
    auto file = ModelFile::open(path);
    if (!file)
        return file.error();
    return fromFile(std::move(file).value());
}

Result<std::shared_ptr<const WhisperModel>>
WhisperModel::fromFile(std::shared_ptr<const ModelFile> file) {
    const Hyperparameters& h = file->hparams();
    // A width of 384, for example, must come with 384 / 64 = 6 heads on both sides. Testing the
    // remainder for the audio width is enough, because the two widths are already known to be
    // equal.
    if (h.n_audio_state != h.n_text_state || h.n_audio_state % 64 != 0 ||
        h.n_audio_state / 64 != h.n_audio_head || h.n_text_state / 64 != h.n_text_head) {
        return Error{Error::Kind::Unsupported,
                     "model file: the engine needs equal audio and text widths made of heads of "
                     "64 values"};
    }
    // Room for the start sequence, a prompt and some text.
    if (h.n_text_ctx < 32)
        return Error{Error::Kind::Unsupported, "model file: a text context of " +
                                                   std::to_string(h.n_text_ctx) +
                                                   " positions is too short"};
    std::shared_ptr<WhisperModel> model;
    try {
        // The constructor is private, which rules out make_shared. The file is copied rather than
        // moved because the resolver and the reference h still use it below.
        model.reset(new WhisperModel(file, Vocabulary(h.n_vocab, file->vocabulary())));
    } catch (const std::invalid_argument& e) {
        return Error{Error::Kind::Unsupported, std::string("model file: ") + e.what()};
    }
    try {
        Resolver r(*file);
        const int64_t a = h.n_audio_state, t = h.n_text_state;
        // Each row is one output channel with three kernel taps for each input channel, so 80 mel
        // bands give 240 columns.
        model->conv1 = r.matrix("encoder.conv1.weight", a, 3 * int64_t(h.n_mels));
        model->conv1Bias = r.vector("encoder.conv1.bias");
        model->conv2 = r.matrix("encoder.conv2.weight", a, 3 * a);
        model->conv2Bias = r.vector("encoder.conv2.bias");
        model->encoderPositions = r.vector("encoder.positional_embedding");
        for (int i = 0; i < h.n_audio_layer; ++i) {
            const std::string p = "encoder.blocks." + std::to_string(i);
            Block b;
            b.attnLn = r.norm(p + ".attn_ln");
            b.attn = r.attention(p + ".attn", a, a);
            r.mlp(b, p, a);
            model->encoderBlocks.push_back(std::move(b));
        }
        model->encoderLnPost = r.norm("encoder.ln_post");
        model->tokenEmbedding = r.matrix("decoder.token_embedding.weight", h.n_vocab, t);
        model->decoderPositions = r.vector("decoder.positional_embedding");
        for (int i = 0; i < h.n_text_layer; ++i) {
            const std::string p = "decoder.blocks." + std::to_string(i);
            Block b;
            b.attnLn = r.norm(p + ".attn_ln");
            b.attn = r.attention(p + ".attn", t, t);
            b.crossLn = r.norm(p + ".cross_attn_ln");
            // Queries come from the text side and keys and values from the audio side, hence the
            // two widths.
            b.cross = r.attention(p + ".cross_attn", t, a);
            r.mlp(b, p, t);
            model->decoderBlocks.push_back(std::move(b));
        }
        model->decoderLn = r.norm("decoder.ln");
    } catch (const ResolveError& e) {
        return Error{Error::Kind::Unsupported, "model file: " + e.message};
    } catch (const std::out_of_range& e) {
        // A name the file lacks is reported as Corrupt, while a tensor of the wrong size is
        // reported above as Unsupported.
        return Error{Error::Kind::Corrupt, std::string("model file: missing tensor: ") + e.what()};
    }
    // From here on the model is const, so its public weights can no longer be changed through the
    // shared pointer.
    return std::shared_ptr<const WhisperModel>(std::move(model));
}

} // namespace vesk::whisper
