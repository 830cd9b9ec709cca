#include "core/records/VornCoreActionRecord.h"

#include <limits>

#include "core/convertors/VornCoreDecimal.h"
#include "vocabulary/base/AsciiCase.h"
#include "vocabulary/errors/CoreErrors.h"
#include "vocabulary/errors/NullPointerException.h"
#include "vocabulary/errors/UnsupportedOperationException.h"
#include "vocabulary/errors/UnsupportedFeature.h"

namespace vorn {

namespace {

CharArray decimal(std::int64_t value) { return VornCoreChars::fromAscii(std::to_string(value)); }

CharArray valueOf(std::optional<std::string_view> value) {
    if (!value) {
        // Enumerators without a value string cannot be written.
        throw NullPointerException(std::string("no value string"));
    }
    return VornCoreChars::fromUtf8(*value);
}

std::optional<std::string> asText(const OptChars& chars) { return VornCoreChars::toUtf8(chars); }

// The character value as a text for the number parsers; an absent value is no number.
std::string numberText(const OptChars& chars) {
    if (!chars) {
        return std::string("null");
    }
    return VornCoreChars::toUtf8(*chars);
}

std::optional<std::string_view> view(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}  // namespace

VornCoreActionRecord VornCoreActionRecord::duplicate() const {
    VornCoreActionRecord copy;
    for (const auto& p : parameters_) {
        copy.parameters_.push_back(std::make_shared<VornCoreActionParameter>(*p));
    }
    return copy;
}

void VornCoreActionRecord::append(VornObjectParameter name, OptBytes bytes, OptChars chars, OptBytes secondaryBytes,
                                  OptChars secondaryChars) {
    auto p = std::make_shared<VornCoreActionParameter>();
    p->setParameterName(name);
    p->setByteParameterValue(std::move(bytes));
    p->setCharParameterValue(std::move(chars));
    p->setByteParameterSecondaryValue(std::move(secondaryBytes));
    p->setCharParameterSecondaryValue(std::move(secondaryChars));
    parameters_.push_back(std::move(p));
}

void VornCoreActionRecord::addActionParameter(VornObjectParameter name) { append(name, {}, {}, {}, {}); }
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptBytes& value) {
    append(name, value, {}, {}, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptChars& value) {
    append(name, {}, value, {}, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const std::string& value) {
    append(name, {}, VornCoreChars::fromUtf8(std::string_view(value)), {}, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, std::int32_t value) {
    append(name, {}, decimal(value), {}, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, bool value) {
    append(name, {}, VornCoreChars::fromAscii(value ? "true" : "false"), {}, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptChars& value,
                                              const OptBytes& secondary) {
    append(name, {}, value, secondary, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptChars& value,
                                              const OptChars& secondary) {
    append(name, {}, value, {}, secondary);
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptChars& value,
                                              std::int32_t secondary) {
    append(name, {}, value, {}, decimal(secondary));
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptBytes& value,
                                              const OptBytes& secondary) {
    append(name, value, {}, secondary, {});
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptBytes& value,
                                              const OptChars& secondary) {
    append(name, value, {}, {}, secondary);
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptBytes& value,
                                              std::int32_t secondary) {
    append(name, value, {}, {}, decimal(secondary));
}
void VornCoreActionRecord::addActionParameter(VornObjectParameter name, const OptBytes& value,
                                              std::int64_t secondary) {
    append(name, value, {}, {}, decimal(secondary));
}

void VornCoreActionRecord::addStatusParameter(VornObjectParameter name, VornReturnCode status) {
    append(name, {}, VornCoreChars::fromUtf8(status.getValue()), {}, {});
}

void VornCoreActionRecord::addVornTimestampParameter(std::int64_t time) {
    append(VornObjectParameter::VOMP_SYNC_LF_VORN_TIME_STAMP, {}, decimal(time), {}, {});
}

void VornCoreActionRecord::addSyncConfirmation(const OptChars& value, std::int64_t time) {
    append(VornObjectParameter::VOMP_SYNC_COMFIRMATION, {}, value, {}, decimal(time));
}

void VornCoreActionRecord::addObjectAccessRight(const OptChars& spid, VornObjectMethod method) {
    append(VornObjectParameter::VO_PAR_ACCESS_RIGHT, {}, spid, {}, valueOf(method.getValue()));
}

void VornCoreActionRecord::replaceOrAppend(VornObjectParameter name, const CharArray& text) {
    bool found = false;
    for (const auto& p : parameters_) {
        if (p->getParameterName() == name) {
            p->setCharParameterValue(text);
            found = true;
        }
    }
    if (!found) {
        append(name, {}, text, {}, {});
    }
}

void VornCoreActionRecord::setObjectType(EOPTypeName type) {
    replaceOrAppend(VornObjectParameter::VO_PAR_OBJECT_TYPE, valueOf(type.getValue()));
}
void VornCoreActionRecord::setSyncObjectType(EOPTypeName type) {
    replaceOrAppend(VornObjectParameter::VO_PAR_SYNC_OBJECT_TYPE, valueOf(type.getValue()));
}
void VornCoreActionRecord::setObjectMethod(VornObjectMethod method) {
    replaceOrAppend(VornObjectParameter::VO_PAR_ACTION, valueOf(method.getValue()));
}
void VornCoreActionRecord::setObjectName(const OptChars& name) {
    if (!name) {
        throw NullPointerException(std::string("object name"));
    }
    replaceOrAppend(VornObjectParameter::VO_PAR_OBJECT_NAME, *name);
}

const VornCoreActionParameter* VornCoreActionRecord::first(VornObjectParameter name) const {
    for (const auto& p : parameters_) {
        if (p->getParameterName() == name) {
            return p.get();
        }
    }
    return nullptr;
}

const VornCoreActionParameter* VornCoreActionRecord::nth(VornObjectParameter name, std::int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    std::int32_t seen = 0;
    for (const auto& p : parameters_) {
        if (p->getParameterName() == name) {
            if (seen == n) {
                return p.get();
            }
            ++seen;
        }
    }
    return nullptr;
}

OptBytes VornCoreActionRecord::getByteActionParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    return p ? p->getByteParameterValue() : std::nullopt;
}
OptBytes VornCoreActionRecord::getByteActionSecondaryParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    return p ? p->getByteParameterSecondaryValue() : std::nullopt;
}
OptChars VornCoreActionRecord::getCharActionParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    return p ? p->getCharParameterValue() : std::nullopt;
}
OptChars VornCoreActionRecord::getCharActionParameter(VornObjectParameter name, std::int32_t n) const {
    const auto* p = nth(name, n);
    return p ? p->getCharParameterValue() : std::nullopt;
}
OptChars VornCoreActionRecord::getCharActionSecondaryParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    return p ? p->getCharParameterSecondaryValue() : std::nullopt;
}
OptChars VornCoreActionRecord::getCharSecondaryActionParameter(VornObjectParameter name, std::int32_t n) const {
    const auto* p = nth(name, n);
    return p ? p->getCharParameterSecondaryValue() : std::nullopt;
}
std::optional<std::string> VornCoreActionRecord::getStringActionParameter(VornObjectParameter name) const {
    return asText(getCharActionParameter(name));
}
std::optional<std::string> VornCoreActionRecord::getStringActionParameter(VornObjectParameter name,
                                                                          std::int32_t n) const {
    return asText(getCharActionParameter(name, n));
}
std::optional<std::string> VornCoreActionRecord::getStringSecondaryActionParameter(VornObjectParameter name) const {
    return asText(getCharActionSecondaryParameter(name));
}

std::int32_t VornCoreActionRecord::getIntegerActionParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    if (p == nullptr) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return VornCoreDecimal::parseInt(numberText(p->getCharParameterValue()));
}

std::int32_t VornCoreActionRecord::getIntegerSecondaryActionParameter(VornObjectParameter name,
                                                                      std::int32_t n) const {
    const auto* p = nth(name, n);
    if (p == nullptr) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return VornCoreDecimal::parseInt(numberText(p->getCharParameterSecondaryValue()));
}

std::optional<std::vector<std::int32_t>> VornCoreActionRecord::getIntListActionSecondaryParameters(
    VornObjectParameter name) const {
    if (parameters_.empty()) {
        return std::nullopt;
    }
    std::vector<std::int32_t> out;
    for (const auto& p : parameters_) {
        if (p->getParameterName() == name) {
            out.push_back(VornCoreDecimal::parseInt(numberText(p->getCharParameterSecondaryValue())));
        }
    }
    return out;
}

bool VornCoreActionRecord::getBooleanActionParameter(VornObjectParameter name) const {
    const auto* p = first(name);
    if (p == nullptr || !p->getCharParameterValue()) {
        return false;
    }
    return AsciiCase::equalsIgnoreCase(VornCoreChars::toUtf8(*p->getCharParameterValue()), "true");
}

bool VornCoreActionRecord::isActionParameter(VornObjectParameter name) const { return first(name) != nullptr; }

bool VornCoreActionRecord::isActionParameter(VornObjectParameter name, std::int32_t position) const {
    if (position < 0 || static_cast<std::size_t>(position) >= parameters_.size()) {
        return false;
    }
    return parameters_[static_cast<std::size_t>(position)]->getParameterName() == name;
}

std::vector<VornCoreActionRecord::ParameterPtr> VornCoreActionRecord::getParameters(VornObjectParameter name) const {
    std::vector<ParameterPtr> out;
    for (const auto& p : parameters_) {
        if (p->getParameterName() == name) {
            out.push_back(p);
        }
    }
    return out;
}

EOPTypeName VornCoreActionRecord::getObjectType() const {
    const auto* p = first(VornObjectParameter::VO_PAR_OBJECT_TYPE);
    return p ? EOPTypeName::create(view(asText(p->getCharParameterValue()))) : EOPTypeName(EOPTypeName::EOP_TYPE_UNKNOWN);
}

EOPTypeName VornCoreActionRecord::getSyncObjectType() const {
    const auto* p = first(VornObjectParameter::VO_PAR_SYNC_OBJECT_TYPE);
    return p ? EOPTypeName::create(view(asText(p->getCharParameterValue()))) : EOPTypeName(EOPTypeName::EOP_TYPE_UNKNOWN);
}

VornObjectMethod VornCoreActionRecord::getObjectMethod() const {
    const auto* p = first(VornObjectParameter::VO_PAR_ACTION);
    return p ? VornObjectMethod::create(view(asText(p->getCharParameterValue())))
             : VornObjectMethod(VornObjectMethod::VOM_UNKNOWN);
}

OptChars VornCoreActionRecord::getObjectName() const { return getCharActionParameter(VornObjectParameter::VO_PAR_OBJECT_NAME); }

OptChars VornCoreActionRecord::getObjectOwnerName() const {
    return getCharActionParameter(VornObjectParameter::VO_PAR_OBJECT_OWNER_NAME);
}

std::int64_t VornCoreActionRecord::getVornTimeStamp() const {
    const auto* p = first(VornObjectParameter::VOMP_SYNC_LF_VORN_TIME_STAMP);
    return p ? VornCoreDecimal::parseLong(numberText(p->getCharParameterValue()))
             : std::numeric_limits<std::int64_t>::max();
}

std::int64_t VornCoreActionRecord::getVuxTimeStamp() const {
    const auto* p = first(VornObjectParameter::VOMP_SYNC_LF_VUX_TIME_STAMP);
    return p ? VornCoreDecimal::parseLong(numberText(p->getCharParameterValue()))
             : std::numeric_limits<std::int64_t>::max();
}

AuthVectorType VornCoreActionRecord::getAuthVectorItem() const {
    const auto* p = first(VornObjectParameter::VOMP_VERIFY_LF_AUTH_VECTOR_ITEM);
    if (p == nullptr) {
        return AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    }
    const AuthVectorType type = AuthVectorType::create(view(asText(p->getCharParameterValue())));
    if (type == AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN) {
        unsupported();
    }
    return type;
}

WaitMessage VornCoreActionRecord::getActionWaitingCommand() const {
    if (parameters_.empty()) {
        return WaitMessage::WAIT_MESSAGE_UNKNOWN;
    }
    const auto* p = first(VornObjectParameter::VO_PAR_WAITING_MESSAGE);
    if (p == nullptr) {
        unsupported();
    }
    const WaitMessage command = WaitMessage::create(view(asText(p->getCharParameterValue())));
    if (command == WaitMessage::WAIT_MESSAGE_UNKNOWN) {
        unsupported();
    }
    return command;
}

std::optional<std::vector<OptBytes>> VornCoreActionRecord::getStoryKeyboard() const {
    if (parameters_.empty()) {
        return std::nullopt;
    }
    const auto keys = getParameters(VornObjectParameter::VO_PAR_STORY_KEY);
    if (keys.empty()) {
        return std::nullopt;
    }
    std::vector<OptBytes> out(keys.size());
    for (const auto& p : keys) {
        const std::int32_t number = VornCoreDecimal::parseInt(numberText(p->getCharParameterValue()));
        if (number >= 0 && static_cast<std::size_t>(number) < out.size()) {
            out[static_cast<std::size_t>(number)] = p->getByteParameterSecondaryValue();
        }
    }
    return out;
}

std::vector<std::shared_ptr<VornCoreExtObjectAccessRightRecord>> VornCoreActionRecord::getObjectAccessRight() const {
    std::vector<std::shared_ptr<VornCoreExtObjectAccessRightRecord>> out;
    for (const auto& p : parameters_) {
        if (p->getParameterName() != VornObjectParameter::VO_PAR_ACCESS_RIGHT) {
            continue;
        }
        if (!p->getCharParameterSecondaryValue()) {
            unsupported();
        }
        const VornObjectMethod method = VornObjectMethod::create(view(asText(p->getCharParameterSecondaryValue())));
        if (method == VornObjectMethod::VOM_UNKNOWN) {
            unsupported();
        }
        auto right = std::make_shared<VornCoreExtObjectAccessRightRecord>();
        right->setEnabledMethod(method);
        right->setEnabledSpid(p->getCharParameterValue());
        out.push_back(std::move(right));
    }
    return out;
}

VornReturnCode VornCoreActionRecord::getExtObjectStatus(VornObjectParameter name) const {
    if (parameters_.empty()) {
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    bool found = false;
    for (const auto& p : parameters_) {
        if (p->getParameterName() != name) {
            continue;
        }
        found = true;
        const VornReturnCode status = VornReturnCode::create(view(asText(p->getCharParameterValue())));
        if (status != VornReturnCode::VORN_RC_UNKNOWN) {
            return status;
        }
    }
    if (!found) {
        unsupported();
    }
    return VornReturnCode::VORN_RC_UNKNOWN;
}

VornReturnCode VornCoreActionRecord::getLfStatus(std::int32_t position) const {
    if (!isActionParameter(VornObjectParameter::VO_PROF_LF_STATUS, position)) {
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    const auto& p = parameters_[static_cast<std::size_t>(position)];
    const VornReturnCode status = VornReturnCode::create(view(asText(p->getCharParameterValue())));
    if (status == VornReturnCode::VORN_RC_UNKNOWN) {
        unsupported();
    }
    return status;
}

AuthVectorType VornCoreActionRecord::getLfIndex(std::int32_t position) const {
    if (!isActionParameter(VornObjectParameter::VO_PROF_LF_STATUS, position)) {
        return AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN;
    }
    const auto& p = parameters_[static_cast<std::size_t>(position)];
    const AuthVectorType type = AuthVectorType::create(view(asText(p->getCharParameterSecondaryValue())));
    if (type == AuthVectorType::AUTH_VECTOR_ITEM_UNKNOWN) {
        unsupported();
    }
    return type;
}

}  // namespace vorn
