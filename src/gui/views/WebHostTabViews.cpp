/*
 * Binds tabs to the content views of one web host, each view named by its tab's index. A tab gets
 * its browser and view when added or, failing that, on its first selection, which also loads its
 * address; closing leaves the removal to the browser's destroy().
 */
#include "gui/views/WebHostTabViews.h"

#include "gui/views/CustomBrowserComponent.h"
#include "gui/tabs/Tab.h"
#include "gui/navigation/WebClient.h"

namespace vorn {

WebHostTabViews::WebHostTabViews(Screens& webGui, std::shared_ptr<WebHost> host)
    : webGui_(webGui), host_(std::move(host)) {}

void WebHostTabViews::addTab(const std::shared_ptr<Tab>& tab) {
    if (!tab || !host_) {
        return;
    }
    auto browser = std::make_shared<CustomBrowserComponent>(host_, tab->getIndex());
    browser->setTabId(tab->getIndex());
    browser->setWebClient(std::make_shared<WebClient>(webGui_, browser, false));
    host_->addContentView(tab->getIndex());
    tab->setBrowser(std::move(browser));
}

void WebHostTabViews::selectTab(const std::shared_ptr<Tab>& tab) {
    if (!tab || !host_) {
        return;
    }
    if (!tab->getBrowser()) {
        addTab(tab);  // a shadow tab gets its view when first selected
    }
    host_->selectContentView(tab->getIndex());
    const auto& browser = tab->getBrowser();
    if (!browser->isLoaded() && !tab->isShadow()) {
        // Marked before the load starts, so later selections only show the view; a shadow tab
        // stays unmarked and its address unloaded.
        browser->setLoaded(true);
        if (const auto url = tab->getUrl()) {
            browser->setURL(*url);
        }
    }
}

void WebHostTabViews::closeTab(const std::shared_ptr<Tab>& tab) {
    if (tab && tab->getBrowser()) {
        tab->getBrowser()->destroy();
    }
}

}  // namespace vorn
