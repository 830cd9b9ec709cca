#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gui/tabs/TabControl.h"
#include "gui/tabs/TabViewBinding.h"

namespace vorn {

class Sleeper;

// The tab set of the web user interface that also tells the views' binding
// when a tab was added, selected or closed. The binding is asked for at every
// change; without one (while the interface is being built) only the tab
// model changes. A shadow tab is marked before the binding hears of it, so
// its view is made but its page loads only when the tab is first selected.
class ViewTabControl : public TabControl {
public:
    using BindingSource = std::function<std::shared_ptr<TabViewBinding>()>;

    ViewTabControl(Screens* webGui, BindingSource binding);

    std::shared_ptr<Tab> addTab(std::optional<std::string> url) override;
    using TabControl::addTab;
    std::shared_ptr<Tab> addShadowTab(std::optional<std::string> url) override;
    std::shared_ptr<Tab> selectTab(const std::string& key) override;
    std::shared_ptr<Tab> closeTab(const std::string& key) override;
    // Polls every 100 ms until the tab has its view; returns at once without
    // a binding.
    void waitForView(const Tab& tab) override;
    void setSleeper(std::shared_ptr<Sleeper> sleeper) { sleeper_ = std::move(sleeper); }

private:
    BindingSource binding_;
    std::shared_ptr<Sleeper> sleeper_;
};

}  // namespace vorn
