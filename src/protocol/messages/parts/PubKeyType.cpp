#include "protocol/messages/parts/PubKeyType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> PubKeyType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

void PubKeyType::deserialize(const SOAPElement* element) {
    MessageFields::read(*this, element);
}

std::span<const MessageField<PubKeyType>> PubKeyType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&PubKeyType::keyName_>("KeyName"),
        MessageFields::field<&PubKeyType::keyValue_>("KeyValue"),
        MessageFields::field<&PubKeyType::mgmtData_>("MgmtData"),
        MessageFields::field<&PubKeyType::pgpData_>("PGPData"),
        MessageFields::field<&PubKeyType::retrievalMethod_>("RetrievalMethod"),
        MessageFields::field<&PubKeyType::spkiData_>("SPKIData"),
        MessageFields::field<&PubKeyType::x509Data_>("X509Data"),
    };
    static_assert(kFields.size() == 7);
    return kFields;
}

}  // namespace vorn
