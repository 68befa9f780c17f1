#pragma once

#include "whisper/ModelFile.h"

#include <string>
#include <vector>

namespace vesk::whisper {

// A tensor the model needs and its shape (ne order: fastest dimension first). Some converters
// store conv biases as [1, n]; `alternative` holds that second accepted form when there is one.
struct ExpectedTensor {
    std::string name;
    std::vector<int64_t> ne;
    std::vector<int64_t> alternative;
};

// Every tensor of a Whisper model with these hyperparameters, encoder first.
std::vector<ExpectedTensor> expectedTensors(const Hyperparameters& h);

} // namespace vesk::whisper
