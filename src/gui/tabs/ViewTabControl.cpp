/*
 * Repeats each change of the tab set to the views' binding, after the base class has made it and
 * released its lock. The binding is fetched anew for each change and held for the length of the
 * call, so it may appear or vanish between changes.
 */
#include "gui/tabs/ViewTabControl.h"

#include "foundation/log/Log.h"
#include "gui/tabs/Tab.h"
#include "platform/run/ThreadSleeper.h"

namespace vorn {

ViewTabControl::ViewTabControl(Screens* webGui, BindingSource binding)
    : TabControl(webGui), binding_(std::move(binding)), sleeper_(std::make_shared<ThreadSleeper>()) {}

std::shared_ptr<Tab> ViewTabControl::addTab(std::optional<std::string> url) {
    auto tab = TabControl::addTab(std::move(url));
    if (const auto binding = binding_ ? binding_() : nullptr; binding && tab) {
        binding->addTab(tab);
    }
    return tab;
}

std::shared_ptr<Tab> ViewTabControl::addShadowTab(std::optional<std::string> url) {
    auto tab = TabControl::addShadowTab(std::move(url));
    if (const auto binding = binding_ ? binding_() : nullptr; binding && tab) {
        binding->addTab(tab);
    }
    return tab;
}

std::shared_ptr<Tab> ViewTabControl::selectTab(const std::string& key) {
    auto tab = TabControl::selectTab(key);
    if (const auto binding = binding_ ? binding_() : nullptr; binding && tab) {
        binding->selectTab(tab);
    }
    return tab;
}

std::shared_ptr<Tab> ViewTabControl::closeTab(const std::string& key) {
    // Closing the last tab makes the base call the virtual addTab, so the binding hears of the
    // replacement before it hears of the removal. An unknown key yields no tab and no closeTab
    // call.
    auto tab = TabControl::closeTab(key);
    if (const auto binding = binding_ ? binding_() : nullptr; binding && tab) {
        binding->closeTab(tab);
    }
    return tab;
}

void ViewTabControl::waitForView(const Tab& tab) {
    if (!binding_ || !binding_()) {
        return;
    }
    // A view set after 250 ms is noticed after the third sleep, at about 300 ms. Don't wait on the
    // thread that makes the views, or the view can't arrive.
    while (!tab.getBrowser()) {
        if (!binding_()) {
            return;  // the binding went away meanwhile
        }
        sleeper_->sleepMillis(100);
    }
}

}  // namespace vorn
