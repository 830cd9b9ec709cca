#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/text/CharArray.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The name a type shows in the record tree's error messages.
class TypeName {
public:
    TypeName() = delete;

    template <class T>
    static std::string of() {
        if constexpr (std::is_same_v<T, std::int32_t>) {
            return "int32";
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
            return "int64";
        } else if constexpr (std::is_same_v<T, std::int16_t>) {
            return "int16";
        } else if constexpr (std::is_same_v<T, std::int8_t>) {
            return "int8";
        } else if constexpr (std::is_same_v<T, bool>) {
            return "boolean";
        } else if constexpr (std::is_same_v<T, char16_t>) {
            return "char";
        } else if constexpr (std::is_same_v<T, float>) {
            return "float";
        } else if constexpr (std::is_same_v<T, double>) {
            return "double";
        } else if constexpr (std::is_same_v<T, std::string>) {
            return "string";
        } else if constexpr (std::is_same_v<T, Bytes>) {
            return "byte[]";
        } else if constexpr (std::is_same_v<T, CharArray>) {
            return "char[]";
        } else if constexpr (std::is_same_v<T, std::vector<std::int64_t>>) {
            return "int64[]";
        } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
            return "int32[]";
        } else if constexpr (std::is_same_v<T, std::vector<float>>) {
            return "float[]";
        } else if constexpr (std::is_same_v<T, std::vector<double>>) {
            return "double[]";
        } else if constexpr (std::is_same_v<T, std::vector<bool>>) {
            return "boolean[]";
        } else {
            return demangle(typeid(T).name());
        }
    }

    static std::string demangle(const char* mangled);
};

}  // namespace vorn
