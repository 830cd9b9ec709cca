/*
 * Builds the object requests a server sends to a client as flat parameter lists, and keeps what
 * the client answers. heard must see the client's key pairs before cryptoDecrypt can use one, and
 * browserInit must hand out the public key before answerKeyRequest has anything it can decrypt.
 * The same cipher name is announced in the init requests and used for the encryption here, so both
 * ends agree. Names may carry an "@@@" record number, which is stripped before names are compared.
 */
#include "PeerObjects.h"

#include <stdexcept>

#include "core/records/VornCoreSecurityProfile.h"
#include "foundation/bytes/SecureBytes.h"
#include "crypto/VornCryptoServices.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

namespace {

using ObjParam = VornObjectParameter;

// The size of the browser-control object's pair (small: the tests make many).
constexpr std::int32_t kBrowserKeyBits = 1024;

// Dereferences without a check, so the name must have a value, as the named constants used here
// do.
std::string wire(ObjParam name) { return std::string(*name.getValue()); }

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

}  // namespace

PeerParameter PeerObjects::text(VornObjectParameter name, std::string_view value,
                                std::optional<std::string_view> secondary) {
    PeerParameter q{wire(name), bytesOf(value), std::nullopt};
    if (secondary) {
        q.secondary = bytesOf(*secondary);
    }
    return q;
}

// Type, name and action come first and in this order; the extra parameters follow in theirs.
std::vector<PeerParameter> PeerObjects::request(EOPTypeName type, std::string_view name, VornObjectMethod method,
                                                std::vector<PeerParameter> more) {
    std::vector<PeerParameter> out = {text(ObjParam::VO_PAR_OBJECT_TYPE, *type.getValue()), text(ObjParam::VO_PAR_OBJECT_NAME, name),
                                      text(ObjParam::VO_PAR_ACTION, *method.getValue())};
    for (auto& q : more) {
        out.push_back(std::move(q));
    }
    return out;
}

PeerObjects::PeerObjects() {
    VornCoreSecurityProfile profile;
    profile.setAsymetricKeyAlgorithm(std::string("RSA"));
    profile.setAsymetricKeySize(kBrowserKeyBits);
    const VornEncodedKeyPair pair = VornCryptoServices::generateEncodedAsymmetricKeyPair(profile);
    // A half that is missing becomes empty bytes, so a failure shows up later, when the key is
    // used, and not here.
    browserPublic_ = pair.getEncodedPublicKey().value_or(Bytes());
    browserPrivate_ = pair.getEncodedPrivateKey().value_or(Bytes());
}

// Takes over the key pair and nothing the other object has heard, so this one can decrypt keys
// made for the other's public key without generating a new pair.
PeerObjects::PeerObjects(SameKeys keys)
    : browserPublic_(keys.as.browserPublic_), browserPrivate_(keys.as.browserPrivate_) {}

// Wipes the two secrets held here in the clear: the private key and the last plaintext sent.
PeerObjects::~PeerObjects() {
    SecureBytes::wipe(browserPrivate_);
    if (sentPlain_) {
        SecureBytes::wipe(*sentPlain_);
    }
}

// Cuts the record number off: "X@@@1" becomes "X", and a name without the mark comes back whole.
std::string PeerObjects::plainName(const std::string& name) {
    const auto at = name.find("@@@");
    return at == std::string::npos ? name : name.substr(0, at);
}

std::vector<PeerParameter> PeerObjects::cryptoInit(std::string_view name, std::int32_t pairs, std::int32_t bits) {
    auto out = request(EOPTypeName::EOP_TYPE_1_CRYPTO, name, VornObjectMethod::VOM_INIT);
    out.push_back(text(ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"));
    // Numbers travel as decimal text, so 2048 bits is sent as the four characters "2048".
    out.push_back(text(ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, std::to_string(bits)));
    out.push_back(text(ObjParam::VO_PROF_CIPHER_ALGORITHM, kCipher));
    out.push_back(text(ObjParam::VOMP_CRYPTO_GENERATE_KEYS, std::to_string(pairs)));
    return out;
}

std::vector<PeerParameter> PeerObjects::cryptoDecrypt(std::string_view name, const Bytes& plain,
                                                      VornObjectMethod method) {
    if (pairs_.empty()) {
        throw std::logic_error("the client handed out no key pair");
    }
    // heard appends to the list and does not clear it, so this stays the first pair the client
    // ever handed out, however many follow.
    const CryptoPair& pair = pairs_.front();
    const OptBytes ciphertext = VornCryptoServices::doAsymmetricMessageEncrypt(plain, pair.publicKey, "RSA", kCipher);
    if (!ciphertext) {
        throw std::logic_error("no ciphertext");
    }
    // Set once encryption has worked, so a throw above leaves the earlier plaintext and result in
    // place. Clearing decrypted_ keeps an old answer from passing for the reply to this request.
    sentPlain_ = plain;
    decrypted_.reset();
    auto out = request(EOPTypeName::EOP_TYPE_1_CRYPTO, name, method);
    // The ciphertext is the value and the client's own encrypted private key the secondary. The
    // client gets its key back with the request and needs both to recover the plaintext.
    out.push_back({wire(ObjParam::VOMP_SYNC_CRYPTO_KEYS), *ciphertext, pair.encryptedPrivateKey});
    return out;
}

std::vector<PeerParameter> PeerObjects::browserInit(std::string_view name) const {
    auto out = request(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL, name, VornObjectMethod::VOM_INIT);
    out.push_back(text(ObjParam::VO_PROF_ASYMETRIC_KEY_ALGORITHM, "RSA"));
    out.push_back(text(ObjParam::VO_PROF_ASYMETRIC_KEY_SIZE, std::to_string(kBrowserKeyBits)));
    out.push_back(text(ObjParam::VO_PROF_CIPHER_ALGORITHM, kCipher));
    // Must be the partner of the private key that answerKeyRequest uses, or what the client
    // encrypts with it cannot be read.
    out.push_back({wire(ObjParam::VO_PAR_BROWSER_PUBLIC_KEY), browserPublic_, std::nullopt});
    return out;
}

// Four leading parameters and then four for each control, so two controls make twelve. An empty
// list still gives the leading four.
std::vector<PeerParameter> PeerObjects::browserControlPush(std::string_view spid,
                                                           const std::vector<PushedControl>& controls,
                                                           std::string_view eventId,
                                                           std::optional<std::int32_t> position) {
    const std::string_view type = *EOPTypeName(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL).getValue();
    std::vector<PeerParameter> out = {
        text(ObjParam::VO_PAR_OBJECT_TYPE, type), text(ObjParam::VO_PAR_SYNC_OBJECT_TYPE, type),
        text(ObjParam::VO_PAR_ACTION, *VornObjectMethod(VornObjectMethod::VOM_SYNCHRONIZE_BROWSER_CONTROL).getValue()),
        text(ObjParam::VOMP_SYNC_EVENT_ID, eventId)};
    // The client pairs a control's four parts by their secondary value, its place in the record.
    for (std::size_t j = 0; j < controls.size(); ++j) {
        const std::string at = std::to_string(j);
        out.push_back(text(ObjParam::VO_PAR_BROWSER_CONTROL, controls[j].command, at));
        out.push_back(text(ObjParam::VO_PAR_BROWSER_CONTROL_ID, controls[j].id, at));
        out.push_back(text(ObjParam::VO_PAR_BROWSER_CONTROL_URL, controls[j].url, at));
        out.push_back(text(ObjParam::VO_PAR_BROWSER_CONTROL_SPID, spid, at));
    }
    // Puts the same record number on the whole list, so that it stays one record when sent along
    // with others.
    if (position) {
        for (auto& q : out) {
            q.name += "@@@" + std::to_string(*position);
        }
    }
    return out;
}

// Takes in one client message. The access rights describe that message alone, while key pairs pile
// up over all messages. The decrypted value changes only when the message names a target key, and
// becomes empty if that parameter has no value.
void PeerObjects::heard(const std::vector<PeerParameter>& client) {
    rights_.clear();
    const auto asText = [](const OptBytes& b) { return b ? std::string(b->begin(), b->end()) : std::string(); };
    for (const auto& q : client) {
        const std::string name = plainName(q.name);
        if (name == wire(ObjParam::VO_PAR_ACCESS_RIGHT)) {
            rights_.emplace_back(asText(q.value), asText(q.secondary));
        }
        // A pair counts only with both halves: the public key as the value and the encrypted
        // private key as the secondary.
        if (name == wire(ObjParam::VOMP_SYNC_CRYPTO_KEYS) && q.value && q.secondary) {
            pairs_.push_back({*q.value, *q.secondary});
        } else if (name == wire(ObjParam::VOMP_SYNC_CRYPTO_TARGET_KEY)) {
            decrypted_ = q.value;
        }
    }
}

// Decrypts the variable keys the client sent and returns them under their ids. An empty list means
// the client did not ask; a request with no readable key still gets the two leading parameters.
std::vector<PeerParameter> PeerObjects::answerKeyRequest(const std::vector<PeerParameter>& client) {
    const Bytes request = bytesOf(*VornObjectMethod(VornObjectMethod::VOM_DECRYPT_BROWSER_VARIABLES).getValue());
    bool asked = false;
    for (const auto& q : client) {
        asked = asked || (plainName(q.name) == wire(ObjParam::VO_PAR_ACTION) && q.value == request);
    }
    if (!asked) {
        return {};
    }
    // Reset after the check for a request, so a message that asks for nothing leaves the last
    // results standing.
    keyIds_.clear();
    unreadable_ = 0;
    std::vector<PeerParameter> out = {
        text(ObjParam::VO_PAR_OBJECT_TYPE, *EOPTypeName(EOPTypeName::EOP_TYPE_3_BROWSER_CONTROL).getValue()),
        text(ObjParam::VO_PAR_ACTION, *VornObjectMethod(VornObjectMethod::VOM_DECRYPT_BROWSER_VARIABLES).getValue())};
    for (const auto& q : client) {
        if (plainName(q.name) != wire(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY) || !q.value || !q.secondary) {
            continue;
        }
        // Noted before decryption, so the ids include keys that cannot be read. Of three keys with
        // one unreadable, this keeps three ids, unreadable_ is 1 and the answer has 2 + 2
        // parameters.
        keyIds_.emplace_back(q.secondary->begin(), q.secondary->end());
        OptBytes key;
        try {
            key = VornCryptoServices::doAsymmetricMessageDecrypt(*q.value, browserPrivate_, "RSA", kCipher);
        } catch (const std::exception&) {
            // A throw and an empty result are treated alike: the key is counted as unreadable and
            // the loop goes on to the next.
            key.reset();
        }
        if (key) {
            out.push_back({wire(ObjParam::VO_PAR_BROWSER_VARIABLE_KEY), std::move(*key), *q.secondary});
        } else {
            ++unreadable_;
        }
    }
    return out;
}

}  // namespace vorn
