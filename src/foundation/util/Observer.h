#pragma once

#include <any>

namespace vorn {

class Observable;

// The observer side: told of a change with the observable and an argument
// (an empty `std::any` when there is none).
class Observer {
public:
    virtual ~Observer() = default;
    virtual void update(Observable& observable, const std::any& argument) = 0;
};

}  // namespace vorn
