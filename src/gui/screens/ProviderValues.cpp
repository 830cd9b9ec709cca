// ProviderValues: the provider values: stored, read back and put into login scripts.
#include "gui/screens/ProviderValues.h"

#include "gui/screens/DialogDesk.h"
#include "gui/screens/TabStrip.h"
#include "gui/screens/ScreenContext.h"
#include "gui/commands/CommandType.h"
#include "gui/commands/ServerCommands.h"
#include "gui/commands/ServerMethods.h"
#include "gui/commands/ServerVars.h"
#include "gui/tabs/TabControl.h"
#include "env/VornLocalTablesPort.h"
#include "env/VornScreenPort.h"
#include "env/VornServiceRecord.h"
#include "vocabulary/objects/BrowserVariableVerificationLevel.h"
#include "core/ports/VornCoreEnv.h"
#include "core/ports/VornCoreSystemIO.h"
#include "env/VornCorePublic.h"
#include "foundation/text/HtmlText.h"
#include "foundation/log/Log.h"
#include "foundation/lang/VornRes.h"
#include "foundation/records/MappingUtils.h"
#include "foundation/records/Serializer.h"
#include "transport/LoginProcessor.h"

namespace vorn {

constexpr std::string_view TAG = ScreenContext::LOG_TAG;

// ---- provider values

namespace {

// Every "{name}" of the script, with the quotes around it when there are
// matching ones, becomes the value's literal.
std::string putValue(const std::string& script, const std::string& name, const std::string& value) {
    const std::string placeholder = "{" + name + "}";
    // A string literal no value closes, nor the script element or a quote around it.
    const std::string literal = "\"" + HtmlText::scriptString(value) + "\"";
    std::string out;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = script.find(placeholder, from);
        if (at == std::string::npos) {
            out.append(script, from, std::string::npos);
            return out;
        }
        const std::size_t after = at + placeholder.size();
        const bool quoted = at > from && after < script.size() && (script[at - 1] == '\'' || script[at - 1] == '"') &&
                            script[after] == script[at - 1];
        if (quoted) {
            out.append(script, from, at - 1 - from);
            out += literal;
            from = after + 1;
        } else {
            out.append(script, from, at - from);
            out += literal;
            from = after;
        }
    }
}

}  // namespace

std::optional<std::vector<VornCoreBrowserVariable>> ProviderValues::storeProviderValues(
    const std::shared_ptr<VornServiceRecord>& service, bool confirm) {
    std::optional<std::vector<VornCoreBrowserVariable>> result;
    try {
        const auto commands = flow_.getServerCommands();
        if (!commands || !service) {
            return std::nullopt;
        }
        const ServerCommands::List list = commands->getServerCommands();
        for (const auto& command : list) {
            if (!command || command->isDisabled() || !command->getName() || command->getName() != service->getName()) {
                continue;
            }
            if (confirm) {
                context_.setLastScreen(context_.getScreenType());
                context_.setScreenType(VornCommand::AUTH);
                context_.setDisplayMode(binding_, DisplayMode::AUTH);
                const auto question = context_.res(&VornRes::get_store_values_for) + ": " +
                                      HtmlText::escape(command->getDisplayName().value_or(std::string())) + "?";
                if (dialogs_.verifyDialog(question, std::string()) != 1) {
                    context_.setScreenType(VornCommand::BROWSER);
                    continue;
                }
            }
            result.emplace();
            if (!command->getVariables() || command->getVariables()->getList().empty()) {
                return std::nullopt;
            }
            for (ServerVar& variable : command->getVariables()->getList()) {
                const auto value = dialogs_.getText(context_.getVornRes() ? context_.getVornRes()->get_authentication() : std::nullopt,
                                           (context_.getVornRes() ? context_.getVornRes()->get_input_variable().value_or("") : "") +
                                               " " + variable.getText().value_or(""),
                                           std::string(), DialogDesk::isSecretName(variable.getName().value_or("")));
                if (!value || value->empty()) {
                    return std::nullopt;
                }
                variable.setValue(*value);
            }
            VornCoreBrowserVariable stored;
            stored.setVariableName(command->getName());
            stored.setVariableValue(Serializer::serialize(*command->getVariables()));
            stored.setVariableScope(MappingUtils::asCharArray(command->getSpid()));
            stored.setVerificationLevel(BrowserVariableVerificationLevel::create(command->getSecurity()));
            result->push_back(stored);
            Log::d(TAG, "storeProviderValues: " + command->getName().value_or(""));
            const VornReturnCode code = flow_.writeStoredValues(*result);
            if (code == VornReturnCode::VORN_RC_OK) {
                flow_.setScreen(VornCommand::FINISH);
                const auto tables = context_.getPersistence1();
                if (const auto held = tables ? flow_.holdStore() : nullptr) {
                    tables->insertOrUpdateService(service);
                    binding_.invokeLater([this, tables] { tables->storeServices(binding_.getSyncServer()); });
                }
                cacheValues(*command, result);
            } else {
                dialogs_.displayBlockingHtmlDialog(context_.res(&VornRes::get_store_values_error));
                flow_.setScreen(VornCommand::FINISH);
                context_.setDisplayMode(binding_, DisplayMode::AUTH);
            }
            return result;
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("storeProviderValues: ") + error.what());
    }
    return result;
}

void ProviderValues::readProviderValues(const std::shared_ptr<ServerCommand>& command,
                                         const std::shared_ptr<ServerMethod>& method) {
    if (!command || !method) {
        return;
    }
    // Where the values may go: the page and the tab they were matched for.
    const auto page = binding_.getContentUrl();
    const auto tabs = tabs_.getTabControl();
    const std::optional<std::string> tab = tabs ? std::optional<std::string>(tabs->getCurrentTab()) : std::nullopt;
    binding_.invokeLater([this, command, method, page, tab] { readValuesTask(command, method, page, tab); });
}

void ProviderValues::readValuesTask(const std::shared_ptr<ServerCommand>& command,
                                     const std::shared_ptr<ServerMethod>& method,
                                     const std::optional<std::string>& page, const std::optional<std::string>& tab) {
    const std::string spid = command->getSpid().value_or(std::string());
    // The values are stored under the command's name.
    const std::string name = command->getName().value_or(std::string());
    const std::int64_t now = VornCoreSystemIO::getInstance().getUtcCurrentTimeMillis();
    if (method->getCachedScript() && method->getCachedScriptTime() > 0 && now < method->getCachedScriptTime()) {
        startLoginOn(*method->getCachedScript(), page, tab);
        return;
    }
    std::int32_t idle = 0;
    if (!readingValues_.compare_exchange_strong(idle, 1)) {
        return;
    }
    struct Clear {
        std::atomic<std::int32_t>& flag;
        ~Clear() { flag.store(0); }
    } clear{readingValues_};
    if (flow_.hasBrowserVars(spid, name)) {
        context_.setDisplayMode(binding_, DisplayMode::AUTH);
        flow_.setScreen(VornCommand::AUTH);
        binding_.refreshResources();
        if (method->getType() == CommandType::LOGIN) {
            const auto question = context_.res(&VornRes::get_read_values_for) + ": " +
                                  HtmlText::escape(command->getDisplayName().value_or(std::string())) + "?";
            if (dialogs_.verifyDialog(question, std::string()) != 1) {
                flow_.setScreen(VornCommand::BROWSER);
                binding_.refreshResources();
                return;
            }
        }
    }
    std::optional<std::vector<VornCoreBrowserVariable>> values;
    try {
        if (flow_.hasBrowserVars(spid, name)) {
            values = flow_.readStoredValues(spid, name);
            if (!values) {
                dialogs_.displayWarning(context_.getVornRes() ? context_.getVornRes()->get_error() : std::nullopt,
                               context_.getVornRes() ? context_.getVornRes()->get_read_values_error() : std::nullopt, std::nullopt);
                flow_.setScreen(VornCommand::MAIN);
                binding_.refreshResources();
                return;
            }
            flow_.setScreen(VornCommand::BROWSER);
            binding_.refreshResources();
        }
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("readProviderValues: ") + error.what());
    }
    if (values && !values->empty()) {
        cacheValues(*command, values);
        if (method->getCachedScript()) {
            startLoginOn(*method->getCachedScript(), page, tab);
        }
    }
}

void ProviderValues::cacheValues(ServerCommand& command,
                                  const std::optional<std::vector<VornCoreBrowserVariable>>& variables) {
    if (!command.getMethods()) {
        return;
    }
    for (ServerMethod& method : command.getMethods()->getList()) {
        if (!variables || variables->empty() || !method.getScript()) {
            return;
        }
        const auto& value = variables->front().getVariableValue();
        if (!value) {
            return;
        }
        std::optional<ServerVars> stored;
        try {
            stored = Serializer::deserialize<ServerVars>(*value);
        } catch (const std::exception& error) {
            Log::e(TAG, std::string("cacheValues: ") + error.what());
            return;
        }
        std::string script = *method.getScript();
        for (const ServerVar& variable : stored->getList()) {
            if (variable.getName() && variable.getValue()) {
                script = putValue(script, *variable.getName(), *variable.getValue());
            }
        }
        method.setCachedScript(std::move(script));
        method.resetCachedScriptTime();
    }
}

void ProviderValues::cleanCachedValues(const VornServiceRecord& service) {
    const auto commands = flow_.getServerCommands();
    if (!commands) {
        return;
    }
    const ServerCommands::List list = commands->getServerCommands();
    for (const auto& command : list) {
        if (!command || command->isDisabled() || !command->getName() || command->getName() != service.getName() ||
            !command->getMethods()) {
            continue;
        }
        for (ServerMethod& method : command->getMethods()->getList()) {
            method.setCachedScript(std::nullopt);
            method.setCachedScriptTime(0);
        }
    }
}

void ProviderValues::removeServiceValues(const VornServiceRecord& service) { cleanCachedValues(service); }

bool ProviderValues::hasBrowserVars(const std::shared_ptr<VornScreenPort>& workflow, const std::string& spid,
                                    const std::string& name) {
    try {
        const auto env = workflow ? workflow->getVornCoreEnv() : nullptr;
        if (!env) {
            return false;
        }
        VornCorePublic core(0, *env);
        return core.isBrowserVariable(nullptr, spid, name);
    } catch (const std::exception& error) {
        Log::d(TAG, std::string("hasBrowserVars: ") + error.what());
    }
    return false;
}

std::optional<std::vector<VornCoreBrowserVariable>> ProviderValues::readStoredValues(
    const std::shared_ptr<LoginProcessor>& processor, const std::string& spid, const std::string& name) {
    if (!processor) {
        return std::nullopt;
    }
    return processor->readBrowserVariables(spid, {name});
}

VornReturnCode ProviderValues::writeStoredValues(const std::shared_ptr<LoginProcessor>& processor,
                                                 const std::vector<VornCoreBrowserVariable>& variables) {
    if (!processor) {
        return VornReturnCode::VORN_RC_UNKNOWN;
    }
    return processor->writeBrowserVariableValue(variables);
}

void ProviderValues::startLogin(const std::string& script) {
    flow_.setScreen(VornCommand::BROWSER);
    binding_.refreshResources();
    try {
        binding_.executeSrcipt(script);
    } catch (const std::exception& error) {
        Log::e(TAG, std::string("startLogin: ") + error.what());
    }
}

void ProviderValues::startLoginOn(const std::string& script, const std::optional<std::string>& page,
                                   const std::optional<std::string>& tab) {
    if (!flow_.mayRunOn(page, tab)) {
        Log::d(TAG, "startLogin: the page has changed");
        return;
    }
    startLogin(script);
}

}  // namespace vorn
