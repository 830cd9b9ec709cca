#include "protocol/messages/client/Ic2RType.h"

#include <array>

namespace vorn {

std::unique_ptr<SOAPElement> Ic2RType::serialize(std::string_view elementName) const {
    return MessageFields::write(*this, elementName);
}

std::span<const MessageField<Ic2RType>> Ic2RType::fields() {
    static constexpr std::array kFields{
        MessageFields::field<&Ic2RType::statusVorn_>("statusVorn"),
        MessageFields::field<&Ic2RType::uid_>("uid"),
        MessageFields::field<&Ic2RType::uidVornn_>("uidVornn"),
        MessageFields::field<&Ic2RType::uipkn_>("uipkn"),
        MessageFields::field<&Ic2RType::euipkn_>("euipkn"),
        MessageFields::field<&Ic2RType::signItem_>("signItem"),
        MessageFields::field<&Ic2RType::extObject_>("extObject"),
        MessageFields::field<&Ic2RType::authenticationVector_>("authenticationVector"),
        MessageFields::field<&Ic2RType::sZ_>("sZ"),
        MessageFields::field<&Ic2RType::newSZ_>("newSZ"),
    };
    static_assert(kFields.size() == 10);
    return kFields;
}

}  // namespace vorn
