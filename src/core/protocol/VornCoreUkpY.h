#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/protocol/VornCoreAuthVector.h"
#include "core/VornCoreChars.h"
#include "core/records/VornCoreEncryptedVornManagementRecord.h"
#include "core/records/VornCoreExtObjectEncryptedMethodParameter.h"
#include "core/records/VornCoreSecurityProfile.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/client/VornInputType.h"
#include "vocabulary/protocol/VornReturnCode.h"

namespace vorn {

class VornCoreLocalFactorPort;

// The transcript Y of one protocol step: the exact bytes a step's signature,
// MAC, digest or Schnorr challenge covers. Client and server build it from the
// same values, so every byte appended here is part of the protocol. Texts are
// encoded in the coding profile's signature coding; numbers as decimal text;
// the largest long or int as "unlimited".
class VornCoreUkpY {
public:
    VornCoreUkpY() = default;
    VornCoreUkpY(const VornCoreUkpY&) = default;
    VornCoreUkpY& operator=(const VornCoreUkpY&) = default;
    VornCoreUkpY(VornCoreUkpY&&) noexcept = default;
    VornCoreUkpY& operator=(VornCoreUkpY&&) noexcept = default;
    // The bytes are wiped: a transcript may hold a key.
    ~VornCoreUkpY();

    VornCoreUkpY& update(const OptBytes& data);
    VornCoreUkpY& update(std::string_view text, const VornCoreSecurityProfile& coding);
    VornCoreUkpY& update(const OptChars& text, const VornCoreSecurityProfile& coding);
    VornCoreUkpY& updateStatus(VornReturnCode status, const VornCoreSecurityProfile& coding);
    VornCoreUkpY& updateStatus(VornReturnCode status, std::string_view codingName);
    // Current form of the profile block; nothing for an absent profile.
    VornCoreUkpY& update(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding);
    VornCoreUkpY& update(const std::vector<std::shared_ptr<VornCoreExtObjectEncryptedMethodParameter>>* parameters);
    VornCoreUkpY& update(const std::vector<VornCoreExtObjectEncryptedMethodParameter>& parameters);
    Bytes getY() const { return y_; }
    VornCoreUkpY& update(const VornCoreEncryptedVornManagementRecord* record);
    VornCoreUkpY& updateInputType(VornInputType type, const VornCoreSecurityProfile& coding);
    VornCoreUkpY& update(const std::vector<std::shared_ptr<VornCoreAuthVector>>* items,
                         const VornCoreSecurityProfile& coding);
    VornCoreUkpY& update(const OptChars& text, std::string_view codingName);
    VornCoreUkpY& update(std::string_view text, std::string_view codingName);
    // The two older forms of the profile block, for interface versions up to 9.
    // The offered profile, with the fixed server replica key length.
    VornCoreUkpY& updateLegacyOfferedProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding);
    // The client's profile, with the replica key length of the local factors.
    VornCoreUkpY& updateLegacyClientProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding,
                             const VornCoreLocalFactorPort& localFactors);
    // The same with the replica key length given (the server's side knows it as a number).
    VornCoreUkpY& updateLegacyClientProfile(const VornCoreSecurityProfile* profile, const VornCoreSecurityProfile& coding,
                             std::int32_t replicaKeyLength);

private:
    void appendBytes(std::span<const std::uint8_t> bytes);
    void append(std::string_view text, std::string_view codingName);
    void appendUpper(const std::optional<std::string>& text, std::string_view codingName);
    void appendNumber(std::int64_t value, std::string_view codingName);
    // The items every form of the profile block starts with: lengths, limits, algorithms.
    void appendProfileBase(const VornCoreSecurityProfile& p, std::string_view codingName);
    // The key agreement and the session cipher.
    void appendSessionAlgorithms(const VornCoreSecurityProfile& p, std::string_view codingName);

    Bytes y_;
};

}  // namespace vorn
