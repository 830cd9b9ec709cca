#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/messages/soap/MessageFields.h"
#include "protocol/messages/parts/PubKeyType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "xu1r": the client's answer to "xu1", with the elements of "iu1r".
class Xu1RType {
public:
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    const OptBytes& getUid() const { return uid_; }
    const OptBytes& getRs2() const { return rs2_; }
    const std::shared_ptr<PubKeyType>& getDhpuk1() const { return dhpuk1_; }
    const std::optional<std::string>& getVornInputType() const { return vornInputType_; }
    const OptBytes& getVornCommit() const { return vornCommit_; }
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    void setUid(OptBytes value) { uid_ = std::move(value); }
    void setRs2(OptBytes value) { rs2_ = std::move(value); }
    void setDhpuk1(std::shared_ptr<PubKeyType> value) { dhpuk1_ = std::move(value); }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    void setVornCommit(OptBytes value) { vornCommit_ = std::move(value); }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Xu1RType>> fields();

private:
    std::optional<std::string> statusVorn_;
    OptBytes uid_;
    OptBytes rs2_;
    std::shared_ptr<PubKeyType> dhpuk1_;
    std::optional<std::string> vornInputType_;
    OptBytes vornCommit_;
};

}  // namespace vorn
