// The user's keyboard for the fuzz rigs: each entry the factor manager or a
// meeting room asks for takes the next code, as the picture keyboard hands it
// over; an entry past the last is cancelled.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "RecordingIOEnv.h"
#include "core/factors/VornLocalFactorExchange.h"
#include "core/run/VornCoreInput.h"

namespace vorn::fuzz {

class KeyboardIO : public test::RecordingIOEnv {
public:
    std::deque<Bytes> codes;
    std::int32_t questions = 0;

    std::shared_ptr<VornLocalFactorExchange> entry() {
        ++questions;
        auto exchange = std::make_shared<VornLocalFactorExchange>();
        if (codes.empty()) {
            exchange->setReturnCode(VornReturnCode::VORN_RC_NAU);
            return exchange;
        }
        exchange->setReturnCode(VornReturnCode::VORN_RC_OK);
        exchange->setLocalFactorTechnologyIndex(LocalFactorTechnology::LOCAL_FACTOR_TECHNOLOGY_PICTURE_KEYBOARD);
        exchange->setLocalFactorSecret(codes.front());
        codes.pop_front();
        return exchange;
    }
    std::shared_ptr<VornLocalFactorExchange> getPersonalFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                               std::int32_t) override {
        return entry();
    }
    std::shared_ptr<VornLocalFactorExchange> getComfortFactor(const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              const std::shared_ptr<VornLocalFactorBaseRecord>&,
                                                              std::int32_t) override {
        return entry();
    }
    std::shared_ptr<VornLocalFactorExchange> getNewPersonalFactor(const VornCoreLocalSecurityProfile&,
                                                                  std::int32_t) override {
        return entry();
    }
    std::shared_ptr<VornLocalFactorExchange> getNewComfortFactor(const std::vector<LocalFactorTechnology>&,
                                                                 const VornCoreLocalSecurityProfile&,
                                                                 std::int32_t) override {
        return entry();
    }
    // A meeting room's story, made or entered on the same keyboard.
    OptBytes story() {
        ++questions;
        if (codes.empty()) {
            return std::nullopt;
        }
        Bytes code = codes.front();
        codes.pop_front();
        return code;
    }
    OptBytes getFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return story(); }
    OptBytes createFamiliarizationStory(std::int32_t, std::int32_t, const Pictures&) override { return story(); }
    // The codes the installation showed for another installation to scan.
    std::vector<VornCoreInput> shown;
    void startLocalCommunication(const VornCoreInput& input) override { shown.push_back(input); }
};

// The user's personal factor: its id, and its init secret and reference id at the peer.
inline constexpr std::string_view kFactorId = "pf-0001";
inline constexpr std::int32_t kFactorReference = 7;
inline const Bytes& factorInitSecret() {
    static const Bytes init{0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                            0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};
    return init;
}

}  // namespace vorn::fuzz
