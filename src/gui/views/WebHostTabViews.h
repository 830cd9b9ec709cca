#pragma once

#include <memory>

#include "gui/tabs/TabViewBinding.h"
#include "gui/views/WebHost.h"

namespace vorn {

class Screens;

// The tabs' views in a web host: a new tab gets a content view named by its
// key with its own navigation handler; selecting shows it and loads the
// tab's page the first time; closing removes the view.
class WebHostTabViews : public TabViewBinding {
public:
    WebHostTabViews(Screens& webGui, std::shared_ptr<WebHost> host);

    void addTab(const std::shared_ptr<Tab>& tab) override;
    void selectTab(const std::shared_ptr<Tab>& tab) override;
    void closeTab(const std::shared_ptr<Tab>& tab) override;

private:
    Screens& webGui_;
    std::shared_ptr<WebHost> host_;
};

}  // namespace vorn
