#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// The conversation data of a form: a scope of named values that may sit
// inside an enclosing scope, to which lookups fall through. New keys land in
// the outermost scope. An empty value stands for none. Used on the dispatch
// thread only.
class Data {
public:
    Data() = default;
    Data(std::shared_ptr<Data> parent, std::optional<std::string> name)
        : parent_(std::move(parent)), name_(std::move(name)) {}

    // The value the key had before in the scope that received it, or none.
    std::any set(const std::string& key, std::any value);
    std::any get(const std::string& key) const;
    // The removed value, or none.
    std::any remove(const std::string& key);
    bool contains(const std::string& key) const;
    bool isEmpty() const;
    // Copies the other scope's own values into the outermost scope.
    void merge(const Data* other);
    // Cuts the chain back at the scope of that name; answers what lies outside it.
    std::shared_ptr<Data> cutOf(const std::string& name);

    const std::shared_ptr<Data>& parent() const { return parent_; }
    const std::optional<std::string>& name() const { return name_; }
    void nest() { ++count_; }
    std::size_t ownSize() const { return values_.size(); }

private:
    std::any* find(const std::string& key);
    const std::any* find(const std::string& key) const;

    std::shared_ptr<Data> parent_;
    std::optional<std::string> name_;
    std::int32_t count_ = 0;
    std::vector<std::pair<std::string, std::any>> values_;  // insertion order
};

}  // namespace vorn
