#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/base/Bytes.h"

namespace vorn {

// One picture keyboard in a form that can be sent to the user's other
// installations: its id and, per picture, the hash and the picture's bytes,
// in the order added. Not stored.
class VornLocalFactorBackupData {
public:
    // One picture of the backup.
    class Pair {
    public:
        virtual ~Pair() = default;
        virtual OptBytes getHash() = 0;
        virtual OptBytes getValue() = 0;
    };

    // A pair that keeps copies of what it was given.
    class PairImpl : public Pair {
    public:
        PairImpl(const OptBytes& hash, const OptBytes& value) : hash_(hash), value_(value) {}
        OptBytes getHash() override { return hash_; }
        OptBytes getValue() override { return value_; }

    private:
        OptBytes hash_;
        OptBytes value_;
    };

    using Pairs = std::vector<std::shared_ptr<Pair>>;

    explicit VornLocalFactorBackupData(std::optional<std::string> id) : id_(std::move(id)) {}

    void add(std::shared_ptr<Pair> pair) { data_.push_back(std::move(pair)); }
    void add(const OptBytes& hash, const OptBytes& value) { data_.push_back(std::make_shared<PairImpl>(hash, value)); }
    // The live list.
    Pairs& getData() { return data_; }
    const Pairs& getData() const { return data_; }
    const std::optional<std::string>& getId() const { return id_; }

private:
    std::optional<std::string> id_;
    Pairs data_;
};

}  // namespace vorn
