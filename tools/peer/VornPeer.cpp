// VornPeer: the run's state, the exchanges kept by authId, the dispatch of a request and the opening message.
#include "VornPeer.h"

#include <algorithm>
#include <array>

#include "PeerProfile.h"
#include "PeerSoap.h"
#include "VornPeerInternal.h"
#include "crypto/VornCryptoServices.h"

namespace vorn {

using namespace peer_detail;

namespace {

// The R3 interface versions by generation, as the server announces them.
constexpr std::array<const char*, 13> kR3Versions{"UNKNOWN", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6",
                                                  "1.7",     "1.8", "1.8", "1.9", "1.10", "UNKNOWN"};

}  // namespace

// The first reply of a change and of a re-change carry the same elements.
template <class Part>
VornPeer::ChangeOpening VornPeer::openingOf(const Part& part) {
    ChangeOpening out;
    out.status = part.getStatusVorn();
    out.sParn = part.getSParn();
    out.uid = part.getUid();
    out.rs2 = part.getRs2();
    out.dhpuk1 = part.getDhpuk1();
    out.vornCommit = part.getVornCommit();
    out.newVornCommit = part.getNewVornCommit();
    out.inputType = part.getVornInputType();
    return out;
}

VornPeer::VornPeer(PeerSetup setup) : setup_(std::move(setup)) {}

VornPeer::~VornPeer() = default;

std::string VornPeer::answerText(std::string_view envelope) {
    const auto request = PeerSoap::readRequest(envelope);
    const auto r = answer(*request);
    return r ? PeerSoap::writeResponse(*r) : std::string();
}

void VornPeer::delay() const {
    if (setup_.delayMillis > 0 && setup_.sleeper != nullptr) {
        setup_.sleeper->sleepMillis(setup_.delayMillis);
    }
}

std::shared_ptr<KELMARresponse> VornPeer::reply() const {
    auto r = std::make_shared<KELMARresponse>();
    if (!setup_.omitVersion) {
        const auto index = static_cast<std::size_t>(std::clamp(setup_.outVersion, 0, 12));
        r->setVersion(setup_.versionText ? *setup_.versionText : std::string(kR3Versions[index]));
    }
    if (ex_) {
        r->setAuthId(ex_->authId);
    }
    return r;
}

std::shared_ptr<KELMARresponse> VornPeer::refuse(std::string reason, std::string status) {
    lastFailure_ = std::move(reason);
    if (ex_) {
        ex_->step = Exchange::Step::DONE;
        if (refusalHook_) {
            refusalHook_(ex_->authId);
        }
    }
    auto r = reply();
    auto error = std::make_shared<ErrorMessageType>();
    error->setStatusVux(std::move(status));
    r->setErrorMessage(std::move(error));
    return r;
}

bool VornPeer::failed(std::string reason) {
    lastFailure_ = std::move(reason);
    return !setup_.answerDespiteFailure;
}

std::shared_ptr<KELMARresponse> VornPeer::clientRefused(const std::optional<std::string>& status) {
    clientStatus_ = status.value_or("");
    return refuse("the client answered " + *clientStatus_, *clientStatus_);
}

std::shared_ptr<KELMARresponse> VornPeer::declined() {
    completed_ = false;
    expectedAuthKey_.reset();
    return clientRefused(std::string(VornReturnCode(VornReturnCode::VORN_RC_NAU).getValue()));
}

std::shared_ptr<KELMARresponse> VornPeer::answer(const KELMARrequest& request) {
    ++requests_;
    delay();
    select(request);
    auto r = dispatch(request);
    remember(request.getAuthId());
    return r;
}

// ------------------------------------------------------------------ exchanges by authId

void VornPeer::park() {
    if (slot_) {
        slot_->ex = std::move(ex_);
        slot_->aside = std::move(aside_);
    }
    ex_.reset();
    aside_.reset();
}

void VornPeer::freshSlot() {
    park();
    slot_ = std::make_shared<Slot>();
}

void VornPeer::select(const KELMARrequest& request) {
    const OptBytes& authId = request.getAuthId();
    if (!authId) {
        return;
    }
    const auto found = slots_.find(*authId);
    if (found == slots_.end()) {
        // An authId the peer has not seen: a run of its own (its opening).
        freshSlot();
        return;
    }
    if (found->second != slot_) {
        park();
        slot_ = found->second;
        ex_ = std::move(slot_->ex);
        aside_ = std::move(slot_->aside);
    }
}

void VornPeer::remember(const OptBytes& key) {
    if (!slot_) {
        slot_ = std::make_shared<Slot>();
    }
    if (key) {
        slots_[*key] = slot_;
    }
    if (ex_ && ex_->authId) {
        slots_[*ex_->authId] = slot_;
    }
}

std::shared_ptr<KELMARresponse> VornPeer::dispatch(const KELMARrequest& request) {
    if (request.getErrorMessage()) {
        // The client's report of its failure ends the exchange.
        clientStatus_ = request.getErrorMessage()->getStatus().value_or("");
        if (ex_) {
            ex_->step = Exchange::Step::DONE;
        }
        return reply();
    }
    if (request.getIi1R()) {
        return onIi1R(request);
    }
    if (request.getIi2R()) {
        return onIi2R(request);
    }
    if (request.getRi1R()) {
        return onRi1R(request);
    }
    if (request.getRi2R()) {
        return onRi2R(request);
    }
    if (request.getIu1R()) {
        return onIu1R(request);
    }
    if (request.getIu2R()) {
        return onIu2R(request);
    }
    if (request.getIc1R()) {
        return onChangeOpening(Operation::CHANGE, openingOf(*request.getIc1R()));
    }
    if (request.getRc1R()) {
        return onChangeOpening(Operation::RECHANGE, openingOf(*request.getRc1R()));
    }
    if (request.getIc2R()) {
        return onIc2R(request);
    }
    if (request.getIc3R()) {
        return onIc3R(request);
    }
    if (request.getIe1R()) {
        return onIe1R(request);
    }
    if (request.getXu1R()) {
        return onXu1R(request);
    }
    if (request.getSx1()) {
        return onSx1(request);
    }
    if (request.getSx2()) {
        return onSx2(request);
    }
    if (request.getSx3()) {
        return onSx3(request);
    }
    if (request.getSxw()) {
        return onSxw(request);
    }
    if (request.getXu2R()) {
        return onXu2R(request);
    }
    if (request.getXuw()) {
        return onXuw(request);
    }
    if (request.getIe2R()) {
        return onIe2R(request);
    }
    return start(request);
}

// ------------------------------------------------------------------ opening

std::shared_ptr<KELMARresponse> VornPeer::start(const KELMARrequest& request) {
    freshSlot();
    ex_ = std::make_unique<Exchange>();
    ex_->kind = next_;
    ex_->authId = request.getAuthId();
    if (!ex_->authId && setup_.nameUnlaunchedRuns) {
        ex_->authId = VornCryptoServices::generateRandom(16);
    }
    expectedAuthKey_.reset();
    lastFailure_.clear();
    clientStatus_.reset();
    completed_ = false;
    if (setup_.refuseWith) {
        return refuse("refused by setup", *setup_.refuseWith);
    }
    ex_->offered = PeerProfile::offered(setup_);
    ex_->provider = PeerProviderKey::forVariant(setup_.variant, setup_.curve);
    auto r = reply();
    switch (ex_->kind) {
        case Operation::INIT:
            ex_->label = "II";
            r->setIi1(firstInit());
            return r;
        case Operation::REINIT: {
            if (identities_.empty()) {
                return refuse("no identity to renew", "MI");
            }
            ex_->identity = identities_.size() - 1;
            ex_->label = setup_.has(PeerSetup::Tamper::INIT_LABEL) ? "II" : "RI";
            const auto ii1 = firstInit();
            auto ri1 = std::make_shared<Ri1Type>();
            ri1->setSPar(ii1->getSPar());
            ri1->setSpId(ii1->getSpId());
            ri1->setSppuk(pubKey(ex_->provider.publicKey()));
            ri1->setDhpuk1(ii1->getDhpuk1());
            ri1->setDisplayNameSp(ii1->getDisplayNameSp());
            ri1->setDisplayIconSp(ii1->getDisplayIconSp());
            ri1->setHomeUrl(ii1->getHomeUrl());
            r->setRi1(std::move(ri1));
            return r;
        }
        case Operation::CHANGE:
        case Operation::RECHANGE: {
            if (identities_.empty()) {
                return refuse("no identity to change", "UU");
            }
            ex_->identity = identities_.size() - 1;
            ex_->label = "IC";
            PeerSetup next = setup_;
            next.variant = setup_.changeVariant;
            ex_->newOffered = PeerProfile::offered(next);
            ex_->newProvider = PeerProviderKey::forVariant(setup_.changeVariant, setup_.curve);
            const auto parameters = PeerProfile::element(ex_->newOffered, next);
            if (ex_->kind == Operation::CHANGE) {
                auto ic1 = std::make_shared<Ic1Type>();
                ic1->setSpId(setup_.spid);
                ic1->setSParn(parameters);
                r->setIc1(std::move(ic1));
            } else {
                auto rc1 = std::make_shared<Rc1Type>();
                rc1->setSpId(setup_.spid);
                rc1->setSParn(parameters);
                r->setRc1(std::move(rc1));
            }
            return r;
        }
        case Operation::ERASE: {
            const auto live = std::find_if(identities_.rbegin(), identities_.rend(),
                                           [](const PeerIdentity& id) { return !id.erased; });
            if (live == identities_.rend()) {
                return refuse("no identity to erase", "UU");
            }
            ex_->identity = static_cast<std::size_t>(identities_.rend() - live) - 1;
            ex_->label = "IE";
            auto ie1 = std::make_shared<Ie1Type>();
            ie1->setSpId(setup_.spid);
            r->setIe1(std::move(ie1));
            return r;
        }
        case Operation::SECONDARY:
            return refuse("a secondary exchange opens with its own message", "ERR");
        case Operation::EXUSE: {
            ex_->label = "XU";
            auto xu1 = std::make_shared<Xu1Type>();
            xu1->setSpId(setup_.spid);
            xu1->setExMethod(setup_.xuMethod);
            xu1->setExtObjectName(setup_.xuObjectName);
            r->setXu1(std::move(xu1));
            return r;
        }
        case Operation::OPEN: {
            ex_->label = "IU";
            auto iu1 = std::make_shared<Iu1Type>();
            iu1->setSpId(setup_.spid);
            r->setIu1(std::move(iu1));
            return r;
        }
    }
    return r;
}

}  // namespace vorn
