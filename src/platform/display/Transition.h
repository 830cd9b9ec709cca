#pragma once

#include <memory>
#include <string>

namespace vorn {

// An animation between two forms; only its kind matters here ("empty" shows
// at once).
class Transition {
public:
    explicit Transition(std::string kind) : kind_(std::move(kind)) {}
    const std::string& kind() const { return kind_; }
    static std::shared_ptr<Transition> createEmpty() { return std::make_shared<Transition>("empty"); }
    static std::shared_ptr<Transition> createSlide() { return std::make_shared<Transition>("slide"); }

private:
    std::string kind_;
};

}  // namespace vorn
