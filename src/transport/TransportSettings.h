#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "vocabulary/base/Bytes.h"
#include "vocabulary/base/Installed.h"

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
    // Where the system's authorities are: a directory of certificates named
    // by the hash of their subject, read one certificate at a time as a
    // connection needs it, and a bundle, read whole once, only when a
    // connection's authority is in neither the CA file nor the directory.
    // Absent: libcurl's places, else OpenSSL's.
    std::optional<std::string> systemCaDirectory;
    std::optional<std::string> systemCaBundle;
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
