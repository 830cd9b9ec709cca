#pragma once

#include "platform/run/ProgramEntry.h"

namespace vorn {

// How vorn-cli reads its arguments, for the entry that blanks their secrets
// before the program loads and for the program itself: the options that
// take a value, and the one whose value is secret (the personal code).
struct CliArguments {
    static constexpr const char* PIN = "--pin";
    static constexpr const char* STORE_WAIT = "--store-wait";
    static constexpr const char* REMOVE_SERVER = "--remove-server";
    static constexpr const char* const VALUE_OPTIONS[] = {"--store", STORE_WAIT, "--ca-file", PIN, REMOVE_SERVER,
                                                          nullptr};
    static constexpr const char* const SECRET_OPTIONS[] = {PIN, nullptr};
    static constexpr ProgramEntry::Arguments RULES{VALUE_OPTIONS, SECRET_OPTIONS};
};

}  // namespace vorn
