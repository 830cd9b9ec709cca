#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/records/VornCoreActionParameter.h"
#include "core/records/VornCoreExtObjectAccessRightRecord.h"
#include "vocabulary/protocol/AuthVectorType.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/protocol/VornReturnCode.h"
#include "vocabulary/protocol/WaitMessage.h"

namespace vorn {

// The input or output of one object-method call: an ordered list of named
// parameters. Numbers travel as decimal text in a character value.
class VornCoreActionRecord {
public:
    using ParameterPtr = std::shared_ptr<VornCoreActionParameter>;

    std::vector<ParameterPtr>& getParameters() { return parameters_; }
    const std::vector<ParameterPtr>& getParameters() const { return parameters_; }
    void addParameter(ParameterPtr parameter) { parameters_.push_back(std::move(parameter)); }
    bool isClearEmpty() const { return parameters_.empty(); }
    VornCoreActionRecord duplicate() const;

    // Adders: each appends a new parameter.
    void addActionParameter(VornObjectParameter name);
    void addActionParameter(VornObjectParameter name, const OptBytes& value);
    void addActionParameter(VornObjectParameter name, const OptChars& value);
    void addActionParameter(VornObjectParameter name, const std::string& value);
    void addActionParameter(VornObjectParameter name, std::int32_t value);
    void addActionParameter(VornObjectParameter name, bool value);
    void addActionParameter(VornObjectParameter name, const OptChars& value, const OptBytes& secondary);
    void addActionParameter(VornObjectParameter name, const OptChars& value, const OptChars& secondary);
    void addActionParameter(VornObjectParameter name, const OptChars& value, std::int32_t secondary);
    void addActionParameter(VornObjectParameter name, const OptBytes& value, const OptBytes& secondary);
    void addActionParameter(VornObjectParameter name, const OptBytes& value, const OptChars& secondary);
    void addActionParameter(VornObjectParameter name, const OptBytes& value, std::int32_t secondary);
    void addActionParameter(VornObjectParameter name, const OptBytes& value, std::int64_t secondary);
    // Avoid a literal text choosing the boolean form.
    void addActionParameter(VornObjectParameter name, const char* value) = delete;

    void addStatusParameter(VornObjectParameter name, VornReturnCode status);
    void addVornTimestampParameter(std::int64_t time);
    void addSyncConfirmation(const OptChars& value, std::int64_t time);
    void addObjectAccessRight(const OptChars& spid, VornObjectMethod method);

    // Replace-or-append setters of the well-known attributes.
    void setObjectType(EOPTypeName type);
    void setSyncObjectType(EOPTypeName type);
    void setObjectMethod(VornObjectMethod method);
    void setAction(VornObjectMethod method) { setObjectMethod(method); }
    void setObjectName(const OptChars& name);

    // General getters; arrays come back as copies.
    OptBytes getByteActionParameter(VornObjectParameter name) const;
    OptBytes getByteActionSecondaryParameter(VornObjectParameter name) const;
    OptChars getCharActionParameter(VornObjectParameter name) const;
    OptChars getCharActionParameter(VornObjectParameter name, std::int32_t n) const;
    OptChars getCharActionSecondaryParameter(VornObjectParameter name) const;
    OptChars getCharSecondaryActionParameter(VornObjectParameter name, std::int32_t n) const;
    std::optional<std::string> getStringActionParameter(VornObjectParameter name) const;
    std::optional<std::string> getStringActionParameter(VornObjectParameter name, std::int32_t n) const;
    std::optional<std::string> getStringSecondaryActionParameter(VornObjectParameter name) const;
    std::int32_t getIntegerActionParameter(VornObjectParameter name) const;
    std::int32_t getIntegerSecondaryActionParameter(VornObjectParameter name, std::int32_t n) const;
    // Absent (not an empty list) only when the record holds no parameter at all.
    std::optional<std::vector<std::int32_t>> getIntListActionSecondaryParameters(VornObjectParameter name) const;
    bool getBooleanActionParameter(VornObjectParameter name) const;
    bool isActionParameter(VornObjectParameter name) const;
    bool isActionParameter(VornObjectParameter name, std::int32_t position) const;
    std::vector<ParameterPtr> getParameters(VornObjectParameter name) const;

    // Getters of the well-known attributes.
    EOPTypeName getObjectType() const;
    EOPTypeName getSyncObjectType() const;
    VornObjectMethod getObjectMethod() const;
    VornObjectMethod getAction() const { return getObjectMethod(); }
    OptChars getObjectName() const;
    OptChars getObjectOwnerName() const;
    std::int64_t getVornTimeStamp() const;
    std::int64_t getVuxTimeStamp() const;
    AuthVectorType getAuthVectorItem() const;
    WaitMessage getActionWaitingCommand() const;
    std::optional<std::vector<OptBytes>> getStoryKeyboard() const;
    std::vector<std::shared_ptr<VornCoreExtObjectAccessRightRecord>> getObjectAccessRight() const;
    VornReturnCode getExtObjectStatus(VornObjectParameter name) const;
    VornReturnCode getLfStatus(std::int32_t position) const;
    AuthVectorType getLfIndex(std::int32_t position) const;

private:
    const VornCoreActionParameter* first(VornObjectParameter name) const;
    const VornCoreActionParameter* nth(VornObjectParameter name, std::int32_t n) const;
    void append(VornObjectParameter name, OptBytes bytes, OptChars chars, OptBytes secondaryBytes,
                OptChars secondaryChars);
    void replaceOrAppend(VornObjectParameter name, const CharArray& text);

    std::vector<ParameterPtr> parameters_;
};

}  // namespace vorn
