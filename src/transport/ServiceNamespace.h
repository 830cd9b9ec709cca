#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The service namespace URI that the operation element of every request and
// binding message declares under the prefix "ns1". A setting: the identity
// servers must know the value, so it is set at start-up to theirs.
class ServiceNamespace {
public:
    static constexpr std::string_view DEFAULT = "urn:kelmar:vux:r3";

    static std::string get();
    static void set(std::string uri);
};

}  // namespace vorn
