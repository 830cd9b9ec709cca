#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vocabulary/Bytes.h"
#include "vocabulary/Installed.h"

namespace vorn {

// The transport's settings. The defaults are the production values; the
// start-up wiring, the command line and tests install others.
struct TransportSettings {
    // Whole-exchange time-outs: a SOAP post, the certificate probe, the ping.
    std::int64_t postTimeoutMillis = 20000;
    std::int64_t probeTimeoutMillis = 20000;
    std::int64_t pingTimeoutMillis = 10000;
    // A PEM file of certificates trusted in addition to the system's (the
    // reference server's own authority); none by default.
    std::optional<std::string> caFile;
    // The certificate the sender reports in place of the captured one when the
    // program runs as a simulator; off, with no value of its own.
    OptBytes simulatorCertificate;
    // Envelope and reply text at debug level. Debug builds only; off.
    bool soapDump = false;
    // Whether "&authKey=" may go to a plain-http return URL of a host that is
    // not the loopback host; off.
    bool authKeyOverPlainHttp = false;
    // One deadline for all rounds of a binding exchange.
    std::int64_t bindingDeadlineMillis = 300000;

    // The installed settings; the defaults when none are installed.
    static std::shared_ptr<const TransportSettings> get();
    static Installed<const TransportSettings> ref;
};

}  // namespace vorn
