#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "crypto/random/SecureRandomSpi.h"

namespace vorn {

// A provider of random-number services, looked up by algorithm name (only
// "SHA1PRNG" is asked for). Holds a name, a version, an information text and
// a table of string entries.
class RandomProvider {
public:
    RandomProvider(std::string name, double version, std::string info)
        : name_(std::move(name)), version_(version), info_(std::move(info)) {}
    virtual ~RandomProvider() = default;

    // A new generator for `algorithm`, or null when the provider has none.
    virtual std::unique_ptr<SecureRandomSpi> newSecureRandom(std::string_view algorithm) const = 0;

    const std::string& getName() const noexcept { return name_; }
    double getVersion() const noexcept { return version_; }
    const std::string& getInfo() const noexcept { return info_; }
    const std::map<std::string, std::string>& entries() const noexcept { return entries_; }

protected:
    void put(std::string key, std::string value) { entries_[std::move(key)] = std::move(value); }

private:
    std::string name_;
    double version_;
    std::string info_;
    std::map<std::string, std::string> entries_;
};

}  // namespace vorn
