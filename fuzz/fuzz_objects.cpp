// The extension objects as a server drives them: extended uses against the
// test peer whose requests the input scripts (ObjectsRig.h): management
// operations and server maps, the crypto object's key pairs, the template
// object, the browser-control object's pushed controls and encrypted
// variables. After the uses, the script's browser variables are written and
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
    installRunPorts();
    static const bool factors = (ScriptedFactors::install(), true);
    (void)factors;
    const ObjectScript script = parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script.uses.empty() || script.uses.size() > 4 || script.variables.size() > 4) {
        return 0;
    }
    FuzzRandom::restart();
    ScriptedFactors::reset();
    RunClient client{honestSetup()};
    if (!client.init()) {
        return 0;
    }
    // The server's objects hear the client's answers from the first use on.
    {
        FuzzRandom::As server(FuzzRandom::Side::SERVER);
        {
            FuzzRandom::As server(FuzzRandom::Side::SERVER);
            (void)client.peer.objects();
        }
    }
    const auto sender = peerSender(client.peer);
    for (const ObjectUse& use : script.uses) {
        if (use.rounds > 4) {
            return 0;
        }
        applyUse(client.peer.setup(), use);
        client.peer.expect(VornPeer::Operation::EXUSE);
        client.run(sender);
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
