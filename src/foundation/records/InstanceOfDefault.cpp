/*
 * Answers each type question by asking the value for a pointer to an exact held type, with no
 * conversion between types. `KSONWriter::value` chooses its branch by such tests, so widening one
 * can change how a value is written.
 */
#include "foundation/records/InstanceOfDefault.h"

namespace vorn {

bool InstanceOfDefault::oNumber(const MapValue& value) const {
    // The pointers are tested, not the numbers behind them, so a held 0 is still a number.
    return value.as<std::int32_t>() || value.as<std::int8_t>() || value.as<double>() || value.as<float>() ||
           value.as<std::int64_t>();
}
bool InstanceOfDefault::oString(const MapValue& value) const { return value.as<std::string>() != nullptr; }
// True for a held `false` as well: the question is the type, not the value.
bool InstanceOfDefault::oBoolean(const MapValue& value) const { return value.as<bool>() != nullptr; }
bool InstanceOfDefault::oChar(const MapValue& value) const { return value.as<char16_t>() != nullptr; }
bool InstanceOfDefault::oObjArray(const MapValue& value) const { return value.as<MapValue::ObjArray>() != nullptr; }
bool InstanceOfDefault::oCharArray(const MapValue& value) const { return value.as<CharArray>() != nullptr; }
bool InstanceOfDefault::oByteArray(const MapValue& value) const { return value.as<Bytes>() != nullptr; }
bool InstanceOfDefault::oLongArray(const MapValue& value) const {
    return value.as<std::vector<std::int64_t>>() != nullptr;
}
// Element width counts: a list of 64-bit integers passes `oLongArray` and fails here.
bool InstanceOfDefault::oIntArray(const MapValue& value) const {
    return value.as<std::vector<std::int32_t>>() != nullptr;
}
bool InstanceOfDefault::oFloatArray(const MapValue& value) const { return value.as<std::vector<float>>() != nullptr; }
bool InstanceOfDefault::oDoubleArray(const MapValue& value) const {
    return value.as<std::vector<double>>() != nullptr;
}

}  // namespace vorn
