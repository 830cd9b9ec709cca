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
#include "protocol/messages/parts/SecurityParametersType.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// "ri1r": the client's answer to "ri1": the elements of "ii1r" with "uids" and, last, "oldUid".
class Ri1RType {
public:
    void setStatusVorn(std::optional<std::string> value) { statusVorn_ = std::move(value); }
    void setSPar(std::shared_ptr<SecurityParametersType> value) { sPar_ = std::move(value); }
    void setUidVorn(OptBytes value) { uidVorn_ = std::move(value); }
    void setUipk(std::shared_ptr<PubKeyType> value) { uipk_ = std::move(value); }
    void setEuipk(OptBytes value) { euipk_ = std::move(value); }
    void setRs2(OptBytes value) { rs2_ = std::move(value); }
    void setDhpuk1(std::shared_ptr<PubKeyType> value) { dhpuk1_ = std::move(value); }
    void setDhpuk2(std::shared_ptr<PubKeyType> value) { dhpuk2_ = std::move(value); }
    void setVornInputType(std::optional<std::string> value) { vornInputType_ = std::move(value); }
    void setOldUid(OptBytes value) { oldUid_ = std::move(value); }
    const std::optional<std::string>& getStatusVorn() const { return statusVorn_; }
    const std::shared_ptr<SecurityParametersType>& getSPar() const { return sPar_; }
    const OptBytes& getUidVorn() const { return uidVorn_; }
    const std::shared_ptr<PubKeyType>& getUipk() const { return uipk_; }
    const OptBytes& getEuipk() const { return euipk_; }
    const OptBytes& getRs2() const { return rs2_; }
    const std::shared_ptr<PubKeyType>& getDhpuk1() const { return dhpuk1_; }
    const std::shared_ptr<PubKeyType>& getDhpuk2() const { return dhpuk2_; }
    const std::optional<std::string>& getVornInputType() const { return vornInputType_; }
    const OptBytes& getOldUid() const { return oldUid_; }

    std::unique_ptr<SOAPElement> serialize(std::string_view elementName) const;

    // The fields in wire order.
    static std::span<const MessageField<Ri1RType>> fields();

private:
    std::optional<std::string> statusVorn_;
    std::shared_ptr<SecurityParametersType> sPar_;
    OptBytes uidVorn_;
    OptBytes uids_;
    std::shared_ptr<PubKeyType> uipk_;
    OptBytes euipk_;
    OptBytes rs2_;
    std::shared_ptr<PubKeyType> dhpuk1_;
    std::shared_ptr<PubKeyType> dhpuk2_;
    std::optional<std::string> vornInputType_;
    OptBytes oldUid_;
};

}  // namespace vorn
