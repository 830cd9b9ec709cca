#pragma once

#include <memory>

namespace vorn {

class Tab;

// The main form as the user interface and its tab binding reach it: the
// sizes of the two web views, the scan, and the views of the tabs. The
// application's main-form controller implements it. Every operation may be
// called from any thread; the form does its view work on the dispatch thread.
class MainFormPort {
public:
    virtual ~MainFormPort() = default;

    virtual void setLargeControl() = 0;
    virtual void setMediumControl() = 0;
    virtual void setSmallControl() = 0;
    virtual void displayBrowserContent() = 0;
    virtual void hideBrowserContent() = 0;
    virtual void hideBrowserControl() = 0;

    virtual void startScan() = 0;
    virtual void stopScan() = 0;

    // A tab was added, selected or closed in the model: its view follows.
    virtual bool addTab(const std::shared_ptr<Tab>& tab) = 0;
    virtual bool selectTab(const std::shared_ptr<Tab>& tab) = 0;
    virtual bool closeTab(const std::shared_ptr<Tab>& tab) = 0;
};

}  // namespace vorn
