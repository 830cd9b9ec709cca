/*
 * Builds the body element with its operation element inside; owned_ holds the tree until release()
 * hands it over, while body_ and operation_ go on pointing into it.
 */
#include "transport/SOAPBody.h"

#include <string>

#include "transport/ServiceNamespace.h"

namespace vorn {

SOAPBody::SOAPBody(std::string_view operation) : SOAPBody(operation, ServiceNamespace::get()) {}

SOAPBody::SOAPBody(std::string_view operation, std::string_view serviceNamespace)
    : owned_(std::make_unique<SOAPElement>("soapenv:Body")), body_(owned_.get()) {
    auto element = std::make_unique<SOAPElement>("ns1:" + std::string(operation.empty() ? DEFAULT_OPERATION : operation));
    element->setAttribute("xmlns:ns1", std::string(serviceNamespace));
    // The parent now owns the element; operation_ only refers to it.
    operation_ = &body_->addChild(std::move(element));
}

void SOAPBody::addChild(std::unique_ptr<SOAPElement> child) { operation_->addChild(std::move(child)); }

}  // namespace vorn
