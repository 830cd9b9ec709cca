#pragma once

// Extended uses of the extension objects against the test peer, whose
// requests a script gives: one use per "use" line (the method and the
// object's name the server asks for), the parameters of its second message,
// of its wait answers and of its final acknowledgement, and how many wait
// rounds it keeps the client. Then browser variables are written and read
// back as the provider-values screen does. The peer proves every message
// honestly, so what the script sets reaches the objects.
//
// Script lines:
//   use METHOD [OBJECT]
//   rounds N
//   xu2|xuwr|aok NAME=VALUE[|SECONDARY]     (values with %HH escapes)
//   var NAME LEVEL=VALUE
// Every run starts on fresh randomness, so a script the seed writer made
// against the peer (a decrypt of what the client's key pair of an earlier
// use enciphers) means the same when the fuzzer plays it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RunRig.h"
#include "ScriptedLocalFactors.h"
#include "core/ports/VornCoreLocalFactorPort.h"
#include "core/records/VornCoreBrowserVariable.h"

namespace vorn::fuzz {

struct ObjectUse {
    std::string method;
    std::optional<std::string> object;
    std::int32_t rounds = 1;
    std::vector<PeerParameter> xu2, xuwr, aok;
};
struct ObjectScript {
    std::vector<ObjectUse> uses;
    std::vector<VornCoreBrowserVariable> variables;
};

inline std::string escapeValue(const Bytes& value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (const std::uint8_t c : value) {
        if (c > 0x20 && c < 0x7f && c != '%' && c != '|' && c != '=') {
            out.push_back(static_cast<char>(c));
        } else {
            out += {'%', hex[c >> 4], hex[c & 15]};
        }
    }
    return out;
}

inline Bytes unescapeValue(std::string_view text) {
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    Bytes out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = digit(text[i + 1]);
            const int low = digit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<std::uint8_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(static_cast<std::uint8_t>(text[i]));
    }
    return out;
}

inline std::string scriptLine(std::string_view kind, const PeerParameter& q) {
    std::string line = std::string(kind) + " " + q.name + "=" + (q.value ? escapeValue(*q.value) : "");
    if (q.secondary) {
        line += "|" + escapeValue(*q.secondary);
    }
    return line + "\n";
}

inline ObjectScript parseScript(std::string_view text) {
    ObjectScript script;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) {
            continue;
        }
        const std::string_view kind = line.substr(0, space);
        const std::string_view rest = line.substr(space + 1);
        if (kind == "use") {
            ObjectUse use;
            const std::size_t gap = rest.find(' ');
            use.method = std::string(rest.substr(0, gap));
            if (gap != std::string_view::npos) {
                use.object = std::string(rest.substr(gap + 1));
            }
            script.uses.push_back(std::move(use));
            continue;
        }
        if (script.uses.empty() && kind != "var") {
            continue;
        }
        if (kind == "rounds") {
            std::int32_t n = 0;
            for (const char c : rest.substr(0, 2)) {
                n = c >= '0' && c <= '9' ? n * 10 + (c - '0') : n;
            }
            script.uses.back().rounds = n;
            continue;
        }
        const std::size_t equals = rest.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view value = rest.substr(equals + 1);
        if (kind == "var") {
            const std::size_t gap = rest.find(' ');
            if (gap == std::string_view::npos || gap > equals) {
                continue;
            }
            VornCoreBrowserVariable variable;
            variable.setVariableName(std::string(rest.substr(0, gap)));
            variable.setVerificationLevel(
                BrowserVariableVerificationLevel::create(std::optional<std::string_view>(rest.substr(gap + 1, equals - gap - 1))));
            const Bytes bytes = unescapeValue(value);
            variable.setVariableValue(std::string(bytes.begin(), bytes.end()));
            script.variables.push_back(std::move(variable));
            continue;
        }
        PeerParameter q;
        q.name = std::string(rest.substr(0, equals));
        const std::size_t bar = value.find('|');
        q.value = unescapeValue(value.substr(0, bar));
        if (bar != std::string_view::npos) {
            q.secondary = unescapeValue(value.substr(bar + 1));
        }
        if (kind == "xu2") {
            script.uses.back().xu2.push_back(std::move(q));
        } else if (kind == "xuwr") {
            script.uses.back().xuwr.push_back(std::move(q));
        } else if (kind == "aok") {
            script.uses.back().aok.push_back(std::move(q));
        }
    }
    return script;
}

// The user's local factors as the objects meet them: a personal and a
// comfort factor that verify, answered by a script (the factor code itself
// is fuzzed by fuzz_update_lf). Fresh for every input.
class ScriptedFactors {
public:
    static void install() {
        class Factory : public VornCoreLocalFactorPort::Factory {
        public:
            std::unique_ptr<VornCoreLocalFactorPort> create(VornCoreRunPort& core, std::int32_t, std::int32_t,
                                                            const VornCoreEnv&) const override {
                return std::make_unique<test::ScriptedLocalFactors>(core, script(), log());
            }
        };
        VornCoreLocalFactorPort::ref.set(std::make_shared<const Factory>());
    }
    static void reset() {
        script() = test::LocalFactorScript{};
        log().clear();
    }

private:
    static test::LocalFactorScript& script() {
        static test::LocalFactorScript value;
        return value;
    }
    static std::vector<std::string>& log() {
        static std::vector<std::string> value;
        return value;
    }
};

// The peer's setup for one use.
inline void applyUse(PeerSetup& setup, const ObjectUse& use) {
    setup.xuMethod = use.method;
    setup.xuObjectName = use.object;
    setup.waitRounds = use.rounds;
    setup.xu2Parameters = use.xu2;
    setup.xuwrParameters = use.xuwr;
    setup.aokParameters = use.aok;
}

}  // namespace vorn::fuzz
