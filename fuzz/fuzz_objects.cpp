// The extension objects as a server drives them: extended uses against the
// test peer whose requests the input scripts (ObjectsRig.h), after one init
// shared by every input: management operations with the real factor
// manager, the local link and meeting rooms (the local link's code scanned
// by another installation too, which enters the room the server opened for
// the first one), the crypto object's key pairs,
// the template object, the browser-control object's pushed controls and
// encrypted variables. After the uses, the script's browser variables are written and
// read back through the public entry, and each value read is taken apart
// as the provider-values screen does.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

#include "ObjectsRig.h"
#include "foundation/records/Serializer.h"
#include "gui/commands/ServerVars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vorn;
    using namespace vorn::fuzz;
    ObjectsRun::install();
    const SharedInit* init = SharedInit::get();
    const ObjectScript script = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (init == nullptr || script.uses.empty() || script.uses.size() > 4 || script.variables.size() > 4 ||
        script.codes.size() > 4) {
        return 0;
    }
    for (const ObjectUse& use : script.uses) {
        if (use.rounds > 4) {
            return 0;
        }
    }
    ObjectsRun input(*init, script);
    RunClient& client = input.client;
    const auto& sender = input.sender;
    for (const ObjectUse& use : script.uses) {
        input.play(use);
    }
    if (script.variables.empty()) {
        return 0;
    }
    // The screen keeps each value under the provider of its command.
    std::vector<VornCoreBrowserVariable> variables = script.variables;
    for (auto& variable : variables) {
        variable.setVariableScope(VornCoreChars::fromUtf8(std::string_view(client.peer.setup().spid)));
    }
    VornCorePublic entry(0, VornCoreEnv(client.store, client.io));
    for (const auto& variable : variables) {
        entry.writeBrowserVariableValue(sender, {variable});
    }
    std::vector<std::string> names;
    for (const auto& variable : script.variables) {
        names.push_back(variable.getVariableName().value_or(""));
        (void)entry.isBrowserVariable(sender, client.peer.setup().spid, names.back());
    }
    const auto read = entry.readBrowserVariables(sender, client.peer.setup().spid, names);
    if (read) {
        for (const auto& variable : *read) {
            if (!variable.getVariableValue()) {
                continue;
            }
            try {
                (void)Serializer::deserialize<ServerVars>(*variable.getVariableValue());
            } catch (const std::exception&) {
                // A value that is no variable list is refused there too.
            }
        }
    }
    return 0;
}
