/*
 * Loads a ggml Whisper weights file and checks its structure before handing out a model. A file is
 * memory-mapped and a byte buffer is copied; both then go through one parser, which walks the
 * bytes once: magic number, header, mel filters, vocabulary, then tensor records up to the end.
 * Weight data is not copied: each TensorView points into the Mapping that the finished model takes
 * over, so a view must not outlive its model. The header decides which tensors are expected, and a
 * file with an unknown, repeated, misshapen or absent one is refused.
 */
#include "whisper/ModelFile.h"

#include "whisper/ByteReader.h"
#include "whisper/TensorNames.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace vesk::whisper {

namespace {

constexpr uint32_t kMagic = 0x67676d6c; // "ggml" read as a little-endian u32
constexpr int32_t kMelFftBins = 201;
constexpr uint32_t kMaxTokenBytes = 1024;
constexpr int32_t kMaxNameBytes = 256;
constexpr int64_t kMaxDimension = int64_t(1) << 28;

Error corrupt(std::string what) {
    return {Error::Kind::Corrupt, "model file: " + std::move(what)};
}

std::string shapeText(const int64_t* ne, size_t n) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i)
        s += (i ? ", " : "") + std::to_string(ne[i]);
    return s + "]";
}

// An empty list never matches, so an empty alternative shape accepts nothing. The number of
// dimensions must agree as well: [384] and [384, 1] are different shapes.
bool sameShape(const TensorView& t, const std::vector<int64_t>& ne) {
    if (ne.empty() || size_t(t.n_dims) != ne.size())
        return false;
    for (size_t i = 0; i < ne.size(); ++i)
        if (t.ne[i] != ne[i])
            return false;
    return true;
}

// Compares ASCII ranges directly, so the result does not depend on the locale.
bool validNameChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_';
}

// ftype % 1000 numbers the file-wide type differently from the per-tensor type numbers.
std::optional<TensorType> fileTypeFromInt(int32_t ftype) {
    // The remainder drops the thousands: 2007 gives 7, which is Q8_0. The header bounds keep ftype
    // at 0 or above, so the remainder is never negative. A code without a case makes the file
    // unsupported rather than corrupt.
    switch (ftype % 1000) {
    case 0:
        return TensorType::F32;
    case 1:
        return TensorType::F16;
    case 2:
        return TensorType::Q4_0;
    case 3:
        return TensorType::Q4_1;
    case 7:
        return TensorType::Q8_0;
    case 8:
        return TensorType::Q5_0;
    case 9:
        return TensorType::Q5_1;
    default:
        return std::nullopt;
    }
}

// One header field with its inclusive limits. The parser reads the fields in the order of the
// kBounds rows, so that order is the file's layout: swapping two rows would load values into the
// wrong fields.
struct Bound {
    const char* name;
    int32_t Hyperparameters::*field;
    int32_t min;
    int32_t max;
};

// Generous limits around every known model (largest: 51866 tokens, 1280 wide, 32 layers,
// 20 heads, 128 mels, 1500 audio and 448 text positions) that keep sizes far from overflow.
constexpr Bound kBounds[] = {
    {"n_vocab", &Hyperparameters::n_vocab, 1, 1 << 20},
    {"n_audio_ctx", &Hyperparameters::n_audio_ctx, 1, 1500},
    {"n_audio_state", &Hyperparameters::n_audio_state, 1, 1 << 14},
    {"n_audio_head", &Hyperparameters::n_audio_head, 1, 1024},
    {"n_audio_layer", &Hyperparameters::n_audio_layer, 1, 1024},
    {"n_text_ctx", &Hyperparameters::n_text_ctx, 1, 1 << 14},
    {"n_text_state", &Hyperparameters::n_text_state, 1, 1 << 14},
    {"n_text_head", &Hyperparameters::n_text_head, 1, 1024},
    {"n_text_layer", &Hyperparameters::n_text_layer, 1, 1024},
    {"n_mels", &Hyperparameters::n_mels, 1, 512},
    {"ftype", &Hyperparameters::ftype, 0, 1000 * 1000 - 1},
};

} // namespace

// Keeps the model's bytes alive, from either source: mapped is set for a mapped file, owned is
// filled for a copied buffer, and data points at whichever is used.
struct ModelFile::Mapping {
    const std::byte* data = nullptr;
    uint64_t size = 0;
    void* mapped = nullptr;       // munmap on destruction when set
    std::vector<std::byte> owned; // bytes handed in by fromBytes

    // Also runs when parsing fails, because the parser then drops the unique_ptr it was given.
    ~Mapping() {
        if (mapped)
            munmap(mapped, size);
    }
};

// Defined here because destroying the held Mapping needs its complete type.
ModelFile::~ModelFile() = default;

Result<std::shared_ptr<const ModelFile>> ModelFile::open(const std::filesystem::path& path) {
    const std::string shown = path.string();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Error{Error::Kind::CannotOpen,
                     "model file: cannot open " + shown + ": " + std::strerror(errno)};
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Error{Error::Kind::CannotOpen, "model file: " + shown + " is not a regular file"};
    }
    auto mapping = std::make_unique<Mapping>();
    mapping->size = uint64_t(st.st_size);
    // mmap refuses a length of 0. An empty file skips it and is reported by the parser as ending
    // early at the magic number.
    if (mapping->size > 0) {
        void* p = mmap(nullptr, mapping->size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (p == MAP_FAILED) {
            // close may overwrite errno, so the reason mmap failed is saved first.
            const int err = errno;
            ::close(fd);
            return Error{Error::Kind::CannotOpen,
                         "model file: cannot map " + shown + ": " + std::strerror(err)};
        }
        mapping->mapped = p;
        mapping->data = static_cast<const std::byte*>(p);
    }
    ::close(fd); // the mapping stays valid without the descriptor
    // The parser does not know the path, so it is added to the message here; the error kind is
    // passed on unchanged.
    auto result = parse(std::move(mapping));
    if (!result)
        return Error{result.error().kind, result.error().message + " (" + shown + ")"};
    return result;
}

Result<std::shared_ptr<const ModelFile>> ModelFile::fromBytes(std::span<const std::byte> bytes) {
    auto mapping = std::make_unique<Mapping>();
    // The copy lets the caller release its buffer at once. Only the unique_ptr moves afterwards,
    // not the Mapping, so data keeps pointing at these bytes.
    mapping->owned.assign(bytes.begin(), bytes.end());
    mapping->data = mapping->owned.data();
    mapping->size = mapping->owned.size();
    return parse(std::move(mapping));
}

// Takes ownership of the bytes and returns either a complete model or an error; a partly filled
// model never leaves this method. Counts and lengths from the file are checked before they size an
// allocation or a read.
Result<std::shared_ptr<const ModelFile>> ModelFile::parse(std::unique_ptr<Mapping> mapping) {
    std::shared_ptr<ModelFile> model(new ModelFile());
    ByteReader in(mapping->data, mapping->size);
    model->size_ = mapping->size;
    auto truncated = [&](const std::string& what) {
        return corrupt("ends early (" + std::to_string(mapping->size) + " bytes) while reading " +
                       what);
    };

    uint32_t magic = 0;
    if (!in.readU32(magic))
        return truncated("the magic number");
    if (magic != kMagic)
        return corrupt("not a ggml Whisper model (bad magic number)");

    Hyperparameters& h = model->hparams_;
    for (const Bound& b : kBounds) {
        if (!in.readI32(h.*b.field))
            return truncated(std::string("the header (") + b.name + ")");
        // Each value is checked as soon as it is read, so the code below can divide by the head
        // counts and multiply sizes without meeting a zero or a negative number.
        if (h.*b.field < b.min || h.*b.field > b.max)
            return corrupt(std::string("header value ") + b.name + " = " +
                           std::to_string(h.*b.field) + " is outside " + std::to_string(b.min) +
                           ".." + std::to_string(b.max));
    }
    // Each head gets an equal share of the width: 1280 with 20 heads gives 64 each.
    if (h.n_audio_state % h.n_audio_head != 0 || h.n_text_state % h.n_text_head != 0)
        return corrupt("the model width is not a multiple of its head count");
    const auto weightType = fileTypeFromInt(h.ftype);
    if (!weightType)
        return Error{Error::Kind::Unsupported,
                     "model file: unknown weight type " + std::to_string(h.ftype)};
    model->weightType_ = *weightType;

    MelFilters& mel = model->mel_;
    if (!in.readI32(mel.n_mel) || !in.readI32(mel.n_fft))
        return truncated("the mel filter size");
    // Matching the header bounds the allocation below: at most 512 * 201 = 102912 floats.
    if (mel.n_mel != h.n_mels || mel.n_fft != kMelFftBins)
        return corrupt("mel filters are " + std::to_string(mel.n_mel) + " x " +
                       std::to_string(mel.n_fft) + ", expected " + std::to_string(h.n_mels) +
                       " x " + std::to_string(kMelFftBins));
    const uint64_t melCount = uint64_t(mel.n_mel) * uint64_t(mel.n_fft);
    // The bytes are claimed before the vector is resized, so a short file fails without allocating
    // for it.
    const std::byte* melBytes = in.take(melCount * 4);
    if (!melBytes)
        return truncated("the mel filters");
    mel.data.resize(melCount);
    std::memcpy(mel.data.data(), melBytes, melCount * 4);
    for (float v : mel.data)
        if (!std::isfinite(v))
            return corrupt("mel filters hold a value that is not a finite number");

    int32_t tokenCount = 0;
    if (!in.readI32(tokenCount))
        return truncated("the vocabulary size");
    // Fewer tokens than n_vocab is accepted; only more is an error.
    if (tokenCount < 0 || tokenCount > h.n_vocab)
        return corrupt("vocabulary lists " + std::to_string(tokenCount) +
                       " tokens, the header allows at most " + std::to_string(h.n_vocab));
    // Every token takes at least 4 bytes, so a hostile count cannot reserve much more than the
    // file.
    if (uint64_t(tokenCount) * 4 > in.remaining())
        return truncated("the vocabulary");
    model->vocab_.reserve(size_t(tokenCount));
    for (int32_t i = 0; i < tokenCount; ++i) {
        uint32_t length = 0;
        if (!in.readU32(length))
            return truncated("the vocabulary (token " + std::to_string(i) + ")");
        if (length > kMaxTokenBytes)
            return corrupt("token " + std::to_string(i) + " is " + std::to_string(length) +
                           " bytes long (at most " + std::to_string(kMaxTokenBytes) + ")");
        const std::byte* bytes = in.take(length);
        if (!bytes)
            return truncated("the vocabulary (token " + std::to_string(i) + ")");
        // Built from pointer and length, because the bytes have no terminator and may include a
        // zero.
        model->vocab_.emplace_back(reinterpret_cast<const char*>(bytes), length);
    }

    // The keys of byName and seen are views of the names in this vector, and byName points at its
    // elements, so it must stay unchanged while they are in use.
    const std::vector<ExpectedTensor> expected = expectedTensors(h);
    std::unordered_map<std::string_view, const ExpectedTensor*> byName;
    for (const ExpectedTensor& e : expected)
        byName.emplace(e.name, &e);
    std::unordered_map<std::string_view, size_t> seen;
    model->tensors_.reserve(expected.size());

    // The records carry no total count, so the file's end is what stops the loop. Stray bytes
    // after the last tensor are read as another record and refused.
    while (!in.atEnd()) {
        // Counts from 1 for messages; a tensor is appended only at the end of its turn, so the
        // size is the number of finished records.
        const size_t recordNumber = model->tensors_.size() + 1;
        auto where = [recordNumber] { return "tensor record " + std::to_string(recordNumber); };
        TensorView t;
        int32_t nameLength = 0;
        int32_t type = 0;
        if (!in.readI32(t.n_dims) || !in.readI32(nameLength) || !in.readI32(type))
            return truncated(where());
        if (t.n_dims < 1 || t.n_dims > 4)
            return corrupt(where() + " has " + std::to_string(t.n_dims) + " dimensions (1 to 4)");
        if (nameLength < 1 || nameLength > kMaxNameBytes)
            return corrupt(where() + " has a name of " + std::to_string(nameLength) + " bytes");
        const auto tensorType = tensorTypeFromInt(type);
        if (!tensorType)
            return corrupt(where() + " has unknown type " + std::to_string(type));
        // Each tensor keeps its own type, which is not compared with the file-wide weightType_, so
        // code reading the data must go by the tensor's type.
        t.type = *tensorType;
        for (int32_t d = 0; d < t.n_dims; ++d) {
            int32_t n = 0;
            if (!in.readI32(n))
                return truncated(where());
            if (n < 1 || n > kMaxDimension)
                return corrupt(where() + " has dimension " + std::to_string(n));
            t.ne[size_t(d)] = n;
        }
        const std::byte* name = in.take(uint64_t(nameLength));
        if (!name)
            return truncated(where() + " (its name)");
        t.name.assign(reinterpret_cast<const char*>(name), size_t(nameLength));
        // Checked before the name is quoted in a message, so control bytes from the file do not
        // reach error text; earlier errors use the record number.
        for (char c : t.name)
            if (!validNameChar(static_cast<unsigned char>(c)))
                return corrupt(where() + " has a name with a byte that is not a letter, digit, "
                                         "'.' or '_'");

        const auto found = byName.find(t.name);
        if (found == byName.end())
            return corrupt("unknown tensor '" + t.name + "'");
        const ExpectedTensor& e = *found->second;
        // The shape is matched before any size is computed from it, so the size below rests on an
        // expected shape and not on arbitrary dimensions.
        if (!sameShape(t, e.ne) && !sameShape(t, e.alternative))
            return corrupt("tensor '" + t.name + "' has shape " +
                           shapeText(t.ne.data(), size_t(t.n_dims)) + ", expected " +
                           shapeText(e.ne.data(), e.ne.size()));
        // Quantised rows are stored in whole blocks. With Q8_0's 32 values a block, a row of 384
        // is 12 blocks, while a row of 80 is refused.
        const auto perRow = rowBytes(t.type, t.ne[0]);
        if (!perRow)
            return corrupt("tensor '" + t.name + "' of type " + std::string(typeName(t.type)) +
                           " has rows of " + std::to_string(t.ne[0]) +
                           " values, not whole blocks of " + std::to_string(blockValues(t.type)));
        uint64_t bytes = 0;
        if (__builtin_mul_overflow(*perRow, uint64_t(t.rows()), &bytes))
            return corrupt("tensor '" + t.name + "' is too large");
        t.bytes = bytes;
        // The data starts right after the name, with no padding skipped, so the pointer may not be
        // aligned for the tensor's value type.
        t.data = in.take(bytes);
        if (!t.data)
            return corrupt("data of tensor '" + t.name + "' (" + std::to_string(bytes) +
                           " bytes) runs past the end of the file");
        // Keyed by e.name, not t.name: t is moved away below, and a view of its name could dangle.
        if (!seen.emplace(e.name, model->tensors_.size()).second)
            return corrupt("tensor '" + t.name + "' appears twice");
        // The index must be recorded before the push, while the size is still this tensor's
        // position and t.name has not been moved from.
        model->index_.emplace(t.name, model->tensors_.size());
        model->tensors_.push_back(std::move(t));
    }

    // Unknown and repeated names were refused above, so passing this loop means the model holds
    // exactly the expected set.
    for (const ExpectedTensor& e : expected)
        if (!seen.count(e.name))
            return corrupt("tensor '" + e.name + "' is missing");

    // Moved last, because the truncated lambda reads mapping->size and must not be called after
    // this.
    model->mapping_ = std::move(mapping);
    return std::shared_ptr<const ModelFile>(std::move(model));
}

// Returns null for an unknown name. The pointer refers to an element of tensors_ and is valid as
// long as the model is.
const TensorView* ModelFile::find(std::string_view name) const {
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &tensors_[it->second];
}

// For names the model must have. Parsing guarantees every expected tensor, so the throw is reached
// only by a name outside that list.
const TensorView& ModelFile::tensor(std::string_view name) const {
    if (const TensorView* t = find(name))
        return *t;
    throw std::out_of_range("model file has no tensor " + std::string(name));
}

} // namespace vesk::whisper
