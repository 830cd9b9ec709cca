#pragma once

namespace vorn {

// A parameter set handed to a key-pair generator.
class AlgorithmParameterSpec {
public:
    virtual ~AlgorithmParameterSpec() = default;
};

}  // namespace vorn
