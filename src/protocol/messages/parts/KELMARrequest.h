#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/client/ErrorEnvType.h"
#include "protocol/messages/client/Ic1RType.h"
#include "protocol/messages/client/Ic2RType.h"
#include "protocol/messages/client/Ic3RType.h"
#include "protocol/messages/client/Ie1RType.h"
#include "protocol/messages/client/Ie2RType.h"
#include "protocol/messages/client/Ii1RType.h"
#include "protocol/messages/client/Ii2RType.h"
#include "protocol/messages/client/Ii3RType.h"
#include "protocol/messages/client/Iu1RType.h"
#include "protocol/messages/client/Iu2RType.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/client/Rc1RType.h"
#include "protocol/messages/client/Ri1RType.h"
#include "protocol/messages/client/Ri2RType.h"
#include "protocol/messages/soap/SOAPRequestRoot.h"
#include "protocol/messages/client/Sx1Type.h"
#include "protocol/messages/client/Sx2Type.h"
#include "protocol/messages/client/Sx3Type.h"
#include "protocol/messages/client/SxwType.h"
#include "protocol/messages/client/Xu1RType.h"
#include "protocol/messages/client/Xu2RType.h"
#include "protocol/messages/client/XuwType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The root of every request of a run: version, authId, the client's reply parts and its error element,
// written in this fixed order into the operation element "ns1:KELMARrequest". There is no
// serialize() here: the envelope classes sit in the transport, and the whole SOAP message of a
// request is `SOAPMessage::of(request)` (transport/SOAPMessage.h); its text is `envelopeText()`.
class KELMARrequest final : public SOAPRequestRoot {
public:
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setAuthId(OptBytes value) { authId_ = std::move(value); }
    const std::shared_ptr<Ii1RType>& getIi1R() const { return ii1r_; }
    void setIi1R(std::shared_ptr<Ii1RType> value) { ii1r_ = std::move(value); }
    const std::shared_ptr<Ii2RType>& getIi2R() const { return ii2r_; }
    void setIi2R(std::shared_ptr<Ii2RType> value) { ii2r_ = std::move(value); }
    void setIi3R(std::shared_ptr<Ii3RType> value) { ii3r_ = std::move(value); }
    void setRi1R(std::shared_ptr<Ri1RType> value) { ri1r_ = std::move(value); }
    void setRi2R(std::shared_ptr<Ri2RType> value) { ri2r_ = std::move(value); }
    const std::shared_ptr<Iu1RType>& getIu1R() const { return iu1r_; }
    void setIu1R(std::shared_ptr<Iu1RType> value) { iu1r_ = std::move(value); }
    const std::shared_ptr<Iu2RType>& getIu2R() const { return iu2r_; }
    void setIu2R(std::shared_ptr<Iu2RType> value) { iu2r_ = std::move(value); }
    const std::shared_ptr<Ic1RType>& getIc1R() const { return ic1r_; }
    void setIc1R(std::shared_ptr<Ic1RType> value) { ic1r_ = std::move(value); }
    const std::shared_ptr<Ic2RType>& getIc2R() const { return ic2r_; }
    void setIc2R(std::shared_ptr<Ic2RType> value) { ic2r_ = std::move(value); }
    void setIc3R(std::shared_ptr<Ic3RType> value) { ic3r_ = std::move(value); }
    void setRc1R(std::shared_ptr<Rc1RType> value) { rc1r_ = std::move(value); }
    const std::shared_ptr<Ie1RType>& getIe1R() const { return ie1r_; }
    void setIe1R(std::shared_ptr<Ie1RType> value) { ie1r_ = std::move(value); }
    const std::shared_ptr<Ie2RType>& getIe2R() const { return ie2r_; }
    void setIe2R(std::shared_ptr<Ie2RType> value) { ie2r_ = std::move(value); }
    void setXu1R(std::shared_ptr<Xu1RType> value) { xu1r_ = std::move(value); }
    void setXu2R(std::shared_ptr<Xu2RType> value) { xu2r_ = std::move(value); }
    void setXuw(std::shared_ptr<XuwType> value) { xuw_ = std::move(value); }
    void setSx1(std::shared_ptr<Sx1Type> value) { sx1_ = std::move(value); }
    const std::shared_ptr<Sx2Type>& getSx2() const { return sx2_; }
    void setSx2(std::shared_ptr<Sx2Type> value) { sx2_ = std::move(value); }
    void setSx3(std::shared_ptr<Sx3Type> value) { sx3_ = std::move(value); }
    void setSxw(std::shared_ptr<SxwType> value) { sxw_ = std::move(value); }
    void setErrorMessage(std::shared_ptr<ErrorEnvType> value) { errorMessage_ = std::move(value); }
    const std::optional<std::string>& getVersion() const { return version_; }
    const OptBytes& getAuthId() const { return authId_; }
    const std::shared_ptr<Ii3RType>& getIi3R() const { return ii3r_; }
    const std::shared_ptr<Ri1RType>& getRi1R() const { return ri1r_; }
    const std::shared_ptr<Ri2RType>& getRi2R() const { return ri2r_; }
    const std::shared_ptr<ErrorEnvType>& getErrorMessage() const { return errorMessage_; }

    std::string_view operationName() const override { return "KELMARrequest"; }
    const std::shared_ptr<Ic3RType>& getIc3R() const { return ic3r_; }
    const std::shared_ptr<Rc1RType>& getRc1R() const { return rc1r_; }
    const std::shared_ptr<Xu1RType>& getXu1R() const { return xu1r_; }
    const std::shared_ptr<Xu2RType>& getXu2R() const { return xu2r_; }
    const std::shared_ptr<XuwType>& getXuw() const { return xuw_; }
    const std::shared_ptr<Sx1Type>& getSx1() const { return sx1_; }
    const std::shared_ptr<Sx3Type>& getSx3() const { return sx3_; }
    const std::shared_ptr<SxwType>& getSxw() const { return sxw_; }
    void serializeParts(SOAPElement& operation) const override;

    // The fields in wire order.
    static std::span<const MessageField<KELMARrequest>> fields();

private:
    std::optional<std::string> version_;
    OptBytes authId_;
    std::shared_ptr<Ii1RType> ii1r_;
    std::shared_ptr<Ii2RType> ii2r_;
    std::shared_ptr<Ii3RType> ii3r_;
    std::shared_ptr<Ri1RType> ri1r_;
    std::shared_ptr<Ri2RType> ri2r_;
    std::shared_ptr<Iu1RType> iu1r_;
    std::shared_ptr<Iu2RType> iu2r_;
    std::shared_ptr<Ic1RType> ic1r_;
    std::shared_ptr<Ic2RType> ic2r_;
    std::shared_ptr<Ic3RType> ic3r_;
    std::shared_ptr<Rc1RType> rc1r_;
    std::shared_ptr<Ie1RType> ie1r_;
    std::shared_ptr<Ie2RType> ie2r_;
    std::shared_ptr<Xu1RType> xu1r_;
    std::shared_ptr<Xu2RType> xu2r_;
    std::shared_ptr<XuwType> xuw_;
    std::shared_ptr<Sx1Type> sx1_;
    std::shared_ptr<Sx2Type> sx2_;
    std::shared_ptr<Sx3Type> sx3_;
    std::shared_ptr<SxwType> sxw_;
    std::shared_ptr<ErrorEnvType> errorMessage_;
};

}  // namespace vorn
