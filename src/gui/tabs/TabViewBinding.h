#pragma once

#include <memory>

namespace vorn {

class Tab;

// What the main form does with the content views when the tab set changes:
// makes a tab's view, shows it, removes it. Each may be called from any
// thread; the binding moves the view work to its UI thread.
class TabViewBinding {
public:
    virtual ~TabViewBinding() = default;
    virtual void addTab(const std::shared_ptr<Tab>& tab) = 0;
    virtual void selectTab(const std::shared_ptr<Tab>& tab) = 0;
    virtual void closeTab(const std::shared_ptr<Tab>& tab) = 0;
};

}  // namespace vorn
