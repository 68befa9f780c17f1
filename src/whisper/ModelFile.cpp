#include "whisper/ModelFile.h"

#include <stdexcept>

namespace whisper {

struct ModelFile::Mapping {};

ModelFile::~ModelFile() = default;

Result<std::shared_ptr<const ModelFile>> ModelFile::open(const std::filesystem::path& path) {
    return Error{Error::Kind::Other, "model file: reader not built yet: " + path.string()};
}

Result<std::shared_ptr<const ModelFile>> ModelFile::fromBytes(std::span<const std::byte>) {
    return Error{Error::Kind::Other, "model file: reader not built yet"};
}

Result<std::shared_ptr<const ModelFile>> ModelFile::parse(std::unique_ptr<Mapping>) {
    return Error{Error::Kind::Other, "model file: reader not built yet"};
}

const TensorView* ModelFile::find(std::string_view name) const {
    for (const auto& t : tensors_)
        if (t.name == name)
            return &t;
    return nullptr;
}

const TensorView& ModelFile::tensor(std::string_view name) const {
    if (const TensorView* t = find(name))
        return *t;
    throw std::out_of_range("model file has no tensor " + std::string(name));
}

} // namespace whisper
