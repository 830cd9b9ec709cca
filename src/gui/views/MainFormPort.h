#pragma once

#include <string>

namespace vorn {

// The main form as the user interface reaches it: the sizes of the two web
// views and the scan (the tabs' views go through TabViewBinding). The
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
    // A code's text the user typed in place of scanning its picture: taken as a scanned one.
    virtual void takeCode(const std::string& text) = 0;
};

}  // namespace vorn
