#include "RefPeerProtocolSide.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "RefServer.h"
#include "core/records/VornCoreExtObjectProfile.h"
#include "core/VornCoreMath.h"
#include "core/records/VornCoreOffLineLoginData.h"
#include "crypto/VornCryptoServices.h"
#include "foundation/text/Base64.h"
#include "foundation/records/MappedObject.h"
#include "foundation/records/Serializer.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

namespace {

// The text of a pushed command, as the client's browser reads it: its type
// and the fields that type uses.
class SetupCommand : public Mapable {
public:
    explicit SetupCommand(std::string type, std::optional<std::string> url = std::nullopt,
                          std::optional<std::string> displayName = std::nullopt,
                          std::optional<std::string> icon = std::nullopt)
        : type_(std::move(type)), url_(std::move(url)), displayName_(std::move(displayName)), icon_(std::move(icon)) {}
    void map(MappedObject& node) const override {
        if (displayName_) {
            node.add("displayName", displayName_);
        }
        node.add("type", std::optional<std::string>(type_));
        if (url_) {
            node.add("url", url_);
        }
        if (icon_) {
            node.add("icon", icon_);
        }
    }
    void unmap(const MappedObject&) override {}

private:
    std::string type_;
    std::optional<std::string> url_;
    std::optional<std::string> displayName_;
    std::optional<std::string> icon_;
};

// The record position the next record of this list takes: one past the
// highest "@@@" position, 1 after records without one.
std::optional<std::int32_t> nextPosition(const std::vector<PeerParameter>& parameters) {
    if (parameters.empty()) {
        return std::nullopt;
    }
    std::int32_t highest = 0;
    for (const auto& q : parameters) {
        const auto at = q.name.find("@@@");
        if (at != std::string::npos) {
            highest = std::max(highest, static_cast<std::int32_t>(std::stol(q.name.substr(at + 3))));
        }
    }
    return highest + 1;
}

}  // namespace

PeerSetup RefPeerProtocolSide::referenceSetup() {
    PeerSetup setup;
    setup.finalReturnStatus = "CC_BCL";
    setup.aokStatus = "CC_BCL";
    setup.nameUnlaunchedRuns = true;
    return setup;
}

std::optional<std::string> RefPeerProtocolSide::answer(const SOAPElement& /*envelope*/, std::string_view text) {
    std::vector<RefRunCatalogue::PeerWork> work;
    {
        std::lock_guard lock(handedMutex_);
        work.swap(handed_);
    }
    for (const auto& step : work) {
        step(peer_);
    }
    try {
        std::string reply = peer_.answerText(text);
        if (reply.empty()) {
            // Held by the peer: the server asks again.
            return std::nullopt;
        }
        return reply;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> RefPeerProtocolSide::resumeHeld(std::uint64_t token) {
    try {
        return peer_.resumeHeldText(token);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void RefPeerProtocolSide::prepare(Run run, const OptBytes& launchBindingKey) {
    // A test's own setup stands: only the catalogue's runs take back what an earlier one prepared.
    peer_.expect(run == Run::INIT ? VornPeer::Operation::INIT : VornPeer::Operation::OPEN);
    peer_.setup().bindingKey = launchBindingKey;
}

std::optional<bool> RefPeerProtocolSide::prepareNamed(std::string_view name, const Values& values,
                                                      const OptBytes& launchBindingKey) {
    const auto row = RefRunCatalogue::find(name);
    if (!row) {
        return std::nullopt;
    }
    PeerSetup kept = peer_.setup();
    RefRunCatalogue::endRun(peer_.setup());
    peer_.setup().bindingKey = launchBindingKey;
    if (signedInPage_) {
        peer_.setup().returnName = signedInPage_;
    }
    RefRunCatalogue::Context context{peer_, values, nullptr, secondSpid_, erasedPage_};
    if (second_) {
        context.second = [second = second_](RefRunCatalogue::PeerWork work) { second->hand(std::move(work)); };
    }
    if (!row->prepare(context)) {
        peer_.setup() = std::move(kept);
        return false;
    }
    return true;
}

void RefPeerProtocolSide::setSecond(std::shared_ptr<RefPeerProtocolSide> second, std::string spid) {
    second_ = std::move(second);
    secondSpid_ = std::move(spid);
}

void RefPeerProtocolSide::setReturnPages(std::string signedIn, std::string erased) {
    signedInPage_ = std::move(signedIn);
    erasedPage_ = std::move(erased);
}

void RefPeerProtocolSide::hand(RefRunCatalogue::PeerWork work) {
    std::lock_guard lock(handedMutex_);
    handed_.push_back(std::move(work));
}

void RefPeerProtocolSide::offerOneTimePasswords() {
    using ObjParam = VornObjectParameter;
    const auto text = [](ObjParam name, const std::string& value) {
        return PeerParameter{std::string(*name.getValue()), Bytes(value.begin(), value.end()), std::nullopt};
    };
    auto& parameters = peer_.setup().aokParameters;
    parameters.push_back(text(ObjParam::VO_PROF_OTP_DIGIT_NUMBER, std::to_string(OTP_DIGITS)));
    parameters.push_back(text(ObjParam::VO_PROF_OTP_ADD_CHECKSUM, "true"));
    parameters.push_back(text(ObjParam::VO_PROF_OTP_CHAR_NUMBER, std::to_string(OTP_CHARS)));
    parameters.push_back(text(ObjParam::VO_PROF_OTP_GUI_ENABLED, "true"));
    parameters.push_back(text(ObjParam::VO_PAR_OFFLINE_LOGIN_NAME, std::string(OTP_LOGIN_NAME)));
}

std::optional<std::string> RefPeerProtocolSide::refusal(const std::string& authId) const {
    Bytes id;
    try {
        id = Base64::decode(authId);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return PeerFactorVerdicts::refusal(peer_.factorVerdicts(), id);
}

std::string RefPeerProtocolSide::stateJson() const {
    using nlohmann::json;
    const VornPeer& peer = peer_;
    const auto b64 = [](const OptBytes& bytes) { return bytes ? json(Base64::encode(*bytes)) : json(); };
    const auto textOf = [](const OptBytes& bytes) {
        return bytes ? json(std::string(bytes->begin(), bytes->end())) : json();
    };
    json identities = json::array();
    for (const auto& id : peer.identities()) {
        identities.push_back(
            {{"uid", Base64::encode(id.uid)}, {"erased", id.erased}, {"removed", id.removed}, {"opens", id.opens}});
    }
    json verdicts = json::array();
    for (const auto& v : peer.factorVerdicts()) {
        verdicts.push_back({{"referenceId", v.referenceId}, {"proved", v.proved}, {"locked", v.locked}});
    }
    bool personalCode = false;
    for (const auto& r : peer_.setup().factorReferences) {
        personalCode = personalCode || r.referenceId == RefRunCatalogue::PERSONAL_CODE_REFERENCE;
    }
    const std::string action(*VornObjectParameter(VornObjectParameter::VO_PAR_ACTION).getValue());
    json actions = json::array();
    json heard = json::array();
    for (const auto& q : peer.clientParameters()) {
        const std::string name = PeerObjects::plainName(q.name);
        heard.push_back(name);
        if (name == action) {
            actions.push_back(textOf(q.value));
        }
    }
    json otp;
    if (const OptBytes& key = peer.expectedAuthKey(); key && key->size() >= 4) {
        VornCoreExtObjectProfile profile;
        profile.setOffLineOTPdigitsNumber(OTP_DIGITS);
        profile.setOffLineOTPaddChecksum(true);
        profile.setOffLineOTPcharNumber(OTP_CHARS);
        const VornCoreOffLineLoginData login = VornCoreMath::convertToOTP(*key, profile);
        otp = {{"passNumber", login.getPassNumber() ? json(*login.getPassNumber()) : json()},
               {"password", login.getPassword() ? json(*login.getPassword()) : json()}};
    }
    return json{{"spid", peer_.setup().spid},
                {"completed", peer.completed()},
                {"lastFailure", peer.lastFailure()},
                {"clientStatus", peer.clientStatus() ? json(*peer.clientStatus()) : json()},
                {"requests", peer.requests()},
                {"identities", identities},
                {"personalCode", personalCode},
                {"factorsLearned", peer.factorsLearned()},
                {"factorVerdicts", verdicts},
                {"waitRounds", peer.waitRounds()},
                {"clientActions", actions},
                {"clientParameters", heard},
                {"authKey", b64(peer.expectedAuthKey())},
                {"secondaryAuthKey", b64(peer.expectedSecAuthKey())},
                {"otp", otp}}
        .dump();
}

void RefPeerProtocolSide::pushSetupCommands(const std::string& httpsBase) {
    const std::string workspace = httpsBase + std::string(RefServer::WORKSPACE_PATH);
    const std::string portal = httpsBase + std::string(RefServer::PORTAL_PATH);
    const std::vector<PeerObjects::PushedControl> controls = {
        {Serializer::serialize(SetupCommand("WORKSPACE", workspace)), "ref-workspace", workspace},
        {Serializer::serialize(SetupCommand("PROOFING")), "ref-proofing", workspace},
        {Serializer::serialize(SetupCommand("BROWSER", portal, std::string(PORTAL_NAME), std::string(PORTAL_ICON))),
         std::string(PORTAL_CONTROL_ID), portal},
    };
    PeerSetup& setup = peer_.setup();
    auto record = PeerObjects::browserControlPush(setup.spid, controls, VornCryptoServices::generateUUID(),
                                                  nextPosition(setup.aokParameters));
    setup.aokParameters.insert(setup.aokParameters.end(), record.begin(), record.end());
}

void RefPeerProtocolSide::onBindingKey(const OptBytes& bindingKey) {
    peer_.setup().bindingKey = bindingKey;
}

}  // namespace vorn
