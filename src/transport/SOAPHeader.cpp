/*
 * Creates the header element that release() later hands over.
 */
#include "transport/SOAPHeader.h"

namespace vorn {

SOAPHeader::SOAPHeader() : element_(std::make_unique<SOAPElement>("soapenv:Header")) {}

}  // namespace vorn
