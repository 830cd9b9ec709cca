#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/interfaces/NativeInterface.h"
#include "platform/display/PeerComponent.h"

namespace vorn {

// The device's QR scanner: a view that scans while it is shown, and the
// text of the code it read. The status is polled:
// 0 no view yet, 2 scanning (set by every initView), 1 a code was read
// (getResult holds its text), -1 the user gave up, -2 the scan ended without
// a code (the picture holds none, or it could not be used).
class IQRNativeCalls : public NativeInterface {
public:
    static constexpr const char* NAME = "IQRNativeCalls";
    static constexpr std::int32_t NO_VIEW = 0;
    static constexpr std::int32_t SCANNING = 2;
    static constexpr std::int32_t DECODED = 1;
    static constexpr std::int32_t CANCELLED = -1;
    static constexpr std::int32_t NO_CODE = -2;
    // The text of a code that holds no text.
    static constexpr const char* UNABLE_TO_DECODE = "Unable to decode";

    // The scanner's view of that size in pixels; none while a view exists.
    virtual std::shared_ptr<PeerComponent> initView(std::int32_t width, std::int32_t height) = 0;
    // Ends the scan and drops the view; status and result stay.
    virtual void destroy() = 0;
    virtual std::int32_t getStatus() = 0;
    virtual std::optional<std::string> getResult() = 0;
    // Whether its view shows what a camera sees; a scanner that reads a
    // picture the user picks or pastes shows nothing in it.
    virtual bool showsPreview() { return true; }
};

}  // namespace vorn
