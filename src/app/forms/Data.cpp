/*
 * Keeps named values in a chain of scopes, each a small list searched from front to back. Reading
 * and removing try the own list first and then the parent, so an inner value hides an outer one of
 * the same name. Writing replaces a value where it is found and otherwise adds it to the outermost
 * scope. cutOf shortens the chain when a named scope ends.
 */
#include "app/forms/Data.h"

#include <algorithm>

namespace vorn {

std::any* Data::find(const std::string& key) {
    for (auto& [known, value] : values_) {
        if (known == key) {
            return &value;
        }
    }
    return nullptr;
}

const std::any* Data::find(const std::string& key) const { return const_cast<Data*>(this)->find(key); }

std::any Data::set(const std::string& key, std::any value) {
    if (std::any* held = find(key)) {
        return std::exchange(*held, std::move(value));
    }
    if (parent_) {
        return parent_->set(key, std::move(value));
    }
    values_.emplace_back(key, std::move(value));
    return {};
}

std::any Data::get(const std::string& key) const {
    if (const std::any* held = find(key)) {
        return *held;
    }
    return parent_ ? parent_->get(key) : std::any();
}

std::any Data::remove(const std::string& key) {
    // The nearest match alone is removed. If an outer scope holds the same key, get() answers with
    // that outer value afterwards.
    auto held = std::find_if(values_.begin(), values_.end(), [&](const auto& entry) { return entry.first == key; });
    if (held != values_.end()) {
        std::any value = std::move(held->second);
        values_.erase(held);
        return value;
    }
    return parent_ ? parent_->remove(key) : std::any();
}

// Tests for the key, not for a value: a key set to an empty any is contained, although get()
// returns an empty any for it.
bool Data::contains(const std::string& key) const { return find(key) != nullptr || (parent_ && parent_->contains(key)); }

bool Data::isEmpty() const { return values_.empty() && (!parent_ || parent_->isEmpty()); }

void Data::merge(const Data* other) {
    if (other == nullptr) {
        return;
    }
    // The inner scopes are passed over without a look, so a value of the same key held by one of
    // them goes on hiding the merged one.
    if (parent_) {
        parent_->merge(other);
        return;
    }
    for (const auto& [key, value] : other->values_) {
        if (std::any* held = find(key)) {
            *held = value;
        } else {
            values_.emplace_back(key, value);
        }
    }
}

// With scopes "b" inside "a" inside an unnamed root, cutOf("a") called on "b" walks to "a",
// detaches the root and returns it; "a" loses its name and becomes the outermost scope. A scope
// without a name ends the search with null.
std::shared_ptr<Data> Data::cutOf(const std::string& name) {
    if (!name_) {
        return nullptr;
    }
    if (*name_ == name) {
        if (count_ == 0) {
            std::shared_ptr<Data> outside = std::move(parent_);
            parent_.reset();
            name_.reset();
            return outside;
        }
        // Each nest() call uses up one cut: after one nest(), the first cutOf lowers the count to
        // 0 and looks further out, and the second cuts here.
        --count_;
    }
    return parent_ ? parent_->cutOf(name) : nullptr;
}

}  // namespace vorn
