#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/messages/parts/KELMARrequest.h"
#include "protocol/messages/parts/KELMARresponse.h"
#include "protocol/messages/soap/SOAPElement.h"
#include "protocol/messages/soap/SOAPUtils.h"

namespace vorn::test {

// A server answer read from the XML of its parts, e.g. "<version>1.9</version><ii1/>".
inline std::shared_ptr<KELMARresponse> answer(std::string_view partsXml) {
    const auto root = SOAPUtils::parse("<KELMARresponse>" + std::string(partsXml) + "</KELMARresponse>");
    EXPECT_NE(root, nullptr) << partsXml;
    auto response = std::make_shared<KELMARresponse>();
    response->deserialize(root.get());
    return response;
}

// A request as the peer receives it: its parts as one parsed element tree.
inline std::unique_ptr<SOAPElement> parts(const KELMARrequest& request) {
    SOAPElement operation("request");
    request.serializeParts(operation);
    return SOAPUtils::parse(SOAPUtils::elementToString(operation));
}

inline std::string xml(const KELMARrequest& request) {
    SOAPElement operation("request");
    request.serializeParts(operation);
    return SOAPUtils::elementToString(operation);
}

}  // namespace vorn::test
