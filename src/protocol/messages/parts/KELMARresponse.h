#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/server/AokType.h"
#include "protocol/messages/server/ErrorMessageType.h"
#include "protocol/messages/server/Ic1Type.h"
#include "protocol/messages/server/Ic2Type.h"
#include "protocol/messages/server/Ic3Type.h"
#include "protocol/messages/server/Ie1Type.h"
#include "protocol/messages/server/Ie2Type.h"
#include "protocol/messages/server/Ii1Type.h"
#include "protocol/messages/server/Ii2Type.h"
#include "protocol/messages/server/Ii3Type.h"
#include "protocol/messages/server/Iu1Type.h"
#include "protocol/messages/server/Iu2Type.h"
#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/server/Rc1Type.h"
#include "protocol/messages/server/Ri1Type.h"
#include "protocol/messages/server/Ri2Type.h"
#include "protocol/messages/server/Ri3Type.h"
#include "protocol/messages/server/Sx1RType.h"
#include "protocol/messages/server/Sx2RType.h"
#include "protocol/messages/server/Sx3RType.h"
#include "protocol/messages/server/SxwrType.h"
#include "protocol/messages/server/Xu1Type.h"
#include "protocol/messages/server/Xu2Type.h"
#include "protocol/messages/server/XuwrType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The root of every reply of an identity server during a run. It reads from the whole parsed envelope:
// each field is the first element of its name at any depth, header included.
class KELMARresponse {
public:
    const std::optional<std::string>& getVersion() const { return version_; }
    const OptBytes& getAuthId() const { return authId_; }
    const std::shared_ptr<Ii1Type>& getIi1() const { return ii1_; }
    void setIi1(std::shared_ptr<Ii1Type> value) { ii1_ = std::move(value); }
    const std::shared_ptr<Ii2Type>& getIi2() const { return ii2_; }
    void setIi2(std::shared_ptr<Ii2Type> value) { ii2_ = std::move(value); }
    const std::shared_ptr<Ii3Type>& getIi3() const { return ii3_; }
    void setIi3(std::shared_ptr<Ii3Type> value) { ii3_ = std::move(value); }
    const std::shared_ptr<Ri1Type>& getRi1() const { return ri1_; }
    const std::shared_ptr<Ri2Type>& getRi2() const { return ri2_; }
    const std::shared_ptr<Ri3Type>& getRi3() const { return ri3_; }
    const std::shared_ptr<Iu1Type>& getIu1() const { return iu1_; }
    const std::shared_ptr<Iu2Type>& getIu2() const { return iu2_; }
    const std::shared_ptr<Ic1Type>& getIc1() const { return ic1_; }
    const std::shared_ptr<Ic2Type>& getIc2() const { return ic2_; }
    const std::shared_ptr<Ic3Type>& getIc3() const { return ic3_; }
    const std::shared_ptr<Rc1Type>& getRc1() const { return rc1_; }
    const std::shared_ptr<Ie1Type>& getIe1() const { return ie1_; }
    const std::shared_ptr<Ie2Type>& getIe2() const { return ie2_; }
    const std::shared_ptr<Xu1Type>& getXu1() const { return xu1_; }
    const std::shared_ptr<Xu2Type>& getXu2() const { return xu2_; }
    const std::shared_ptr<XuwrType>& getXuwr() const { return xuwr_; }
    void setXuwr(std::shared_ptr<XuwrType> value) { xuwr_ = std::move(value); }
    const std::shared_ptr<Sx1RType>& getSx1R() const { return sx1r_; }
    const std::shared_ptr<Sx2RType>& getSx2R() const { return sx2r_; }
    const std::shared_ptr<Sx3RType>& getSx3R() const { return sx3r_; }
    const std::shared_ptr<SxwrType>& getSxwr() const { return sxwr_; }
    void setSxwr(std::shared_ptr<SxwrType> value) { sxwr_ = std::move(value); }
    const std::shared_ptr<ErrorMessageType>& getErrorMessage() const { return errorMessage_; }
    const std::shared_ptr<AokType>& getAok() const { return aok_; }
    void setVersion(std::optional<std::string> value) { version_ = std::move(value); }
    void setAuthId(OptBytes value) { authId_ = std::move(value); }
    void setRi1(std::shared_ptr<Ri1Type> value) { ri1_ = std::move(value); }
    void setRi2(std::shared_ptr<Ri2Type> value) { ri2_ = std::move(value); }
    void setRi3(std::shared_ptr<Ri3Type> value) { ri3_ = std::move(value); }
    void setIu1(std::shared_ptr<Iu1Type> value) { iu1_ = std::move(value); }
    void setIu2(std::shared_ptr<Iu2Type> value) { iu2_ = std::move(value); }
    void setAok(std::shared_ptr<AokType> value) { aok_ = std::move(value); }
    void setErrorMessage(std::shared_ptr<ErrorMessageType> value) { errorMessage_ = std::move(value); }

    void setIc1(std::shared_ptr<Ic1Type> value) { ic1_ = std::move(value); }
    void setIc2(std::shared_ptr<Ic2Type> value) { ic2_ = std::move(value); }
    void setIc3(std::shared_ptr<Ic3Type> value) { ic3_ = std::move(value); }
    void setRc1(std::shared_ptr<Rc1Type> value) { rc1_ = std::move(value); }
    void setIe1(std::shared_ptr<Ie1Type> value) { ie1_ = std::move(value); }
    void setIe2(std::shared_ptr<Ie2Type> value) { ie2_ = std::move(value); }
    void setXu1(std::shared_ptr<Xu1Type> value) { xu1_ = std::move(value); }
    void setXu2(std::shared_ptr<Xu2Type> value) { xu2_ = std::move(value); }
    void setSx1R(std::shared_ptr<Sx1RType> value) { sx1r_ = std::move(value); }
    void setSx2R(std::shared_ptr<Sx2RType> value) { sx2r_ = std::move(value); }
    void setSx3R(std::shared_ptr<Sx3RType> value) { sx3r_ = std::move(value); }
    void deserialize(const SOAPElement* element);

    // The fields in wire order.
    static std::span<const MessageField<KELMARresponse>> fields();

private:
    std::optional<std::string> version_;
    OptBytes authId_;
    std::shared_ptr<Ii1Type> ii1_;
    std::shared_ptr<Ii2Type> ii2_;
    std::shared_ptr<Ii3Type> ii3_;
    std::shared_ptr<Ri1Type> ri1_;
    std::shared_ptr<Ri2Type> ri2_;
    std::shared_ptr<Ri3Type> ri3_;
    std::shared_ptr<Iu1Type> iu1_;
    std::shared_ptr<Iu2Type> iu2_;
    std::shared_ptr<Ic1Type> ic1_;
    std::shared_ptr<Ic2Type> ic2_;
    std::shared_ptr<Ic3Type> ic3_;
    std::shared_ptr<Rc1Type> rc1_;
    std::shared_ptr<Ie1Type> ie1_;
    std::shared_ptr<Ie2Type> ie2_;
    std::shared_ptr<Xu1Type> xu1_;
    std::shared_ptr<Xu2Type> xu2_;
    std::shared_ptr<XuwrType> xuwr_;
    std::shared_ptr<Sx1RType> sx1r_;
    std::shared_ptr<Sx2RType> sx2r_;
    std::shared_ptr<Sx3RType> sx3r_;
    std::shared_ptr<SxwrType> sxwr_;
    std::shared_ptr<ErrorMessageType> errorMessage_;
    std::shared_ptr<AokType> aok_;
};

}  // namespace vorn
