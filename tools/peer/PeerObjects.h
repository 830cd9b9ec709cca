#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "PeerSetup.h"
#include "vocabulary/base/Bytes.h"
#include "vocabulary/objects/EOPTypeName.h"
#include "vocabulary/objects/VornObjectMethod.h"
#include "vocabulary/objects/VornObjectParameter.h"

namespace vorn {

// The server's side of the extension objects a test peer drives: it writes
// the action parameters of its requests (the crypto object's Init and
// Decrypt, the browser-control object's Init and pushed controls, any
// object's request), keeps what the client's objects answered, and answers
// the key request of a browser-variable read with the keys it decrypts under
// the browser-control object's private key, which only it holds.
class PeerObjects {
public:
    PeerObjects();
    // With the browser-control object's key pair of another peer's objects,
    // made once (a run target's inputs each get a new peer, none a new pair).
    struct SameKeys {
        const PeerObjects& as;
    };
    explicit PeerObjects(SameKeys keys);
    ~PeerObjects();
    PeerObjects(const PeerObjects&) = delete;
    PeerObjects& operator=(const PeerObjects&) = delete;

    // One pair the client's crypto object handed out: the public key and the
    // private key under the object's key, which only the client can open.
    struct CryptoPair {
        Bytes publicKey;
        Bytes encryptedPrivateKey;
    };

    static constexpr std::string_view kCipher = "RSA/ECB/PKCS1Padding";

    // A request record for an object of this type and name: its type, name
    // and method, then the further parameters.
    static std::vector<PeerParameter> request(EOPTypeName type, std::string_view name, VornObjectMethod method,
                                              std::vector<PeerParameter> more = {});
    // One parameter whose value (and secondary value) is text.
    static PeerParameter text(VornObjectParameter name, std::string_view value,
                              std::optional<std::string_view> secondary = std::nullopt);

    // The crypto object's Init asking for this many key pairs of this size.
    static std::vector<PeerParameter> cryptoInit(std::string_view name, std::int32_t pairs, std::int32_t bits);
    // The Decrypt of these bytes, enciphered under the first pair the client
    // handed out; the peer remembers them to check the client's answer.
    std::vector<PeerParameter> cryptoDecrypt(
        std::string_view name, const Bytes& plain,
        VornObjectMethod method = VornObjectMethod(VornObjectMethod::VOM_AUTHENTICATED_DECRYPT));
    // The browser-control object's Init with the public key of the peer's pair.
    std::vector<PeerParameter> browserInit(std::string_view name) const;

    // One browser control a server pushes: the command's text, the control's
    // id and the address it belongs to.
    struct PushedControl {
        std::string command;
        std::string id;
        std::string url;
    };
    // The record that pushes these controls of provider `spid` to the
    // client's browser-control object under one event id (a record that
    // arrives again with it is only confirmed). `position` numbers the
    // record in a list of several ("@@@"), none when it stands alone.
    static std::vector<PeerParameter> browserControlPush(std::string_view spid,
                                                         const std::vector<PushedControl>& controls,
                                                         std::string_view eventId,
                                                         std::optional<std::int32_t> position = std::nullopt);

    // Takes in the client's deciphered answer parameters of an exchange.
    void heard(const std::vector<PeerParameter>& client);
    // The answer to the client's browser-variable key request in those
    // parameters: one record of decrypted keys, or nothing without a request.
    std::vector<PeerParameter> answerKeyRequest(const std::vector<PeerParameter>& client);

    const std::vector<CryptoPair>& cryptoPairs() const { return pairs_; }
    // The execute rights the client's last answer listed: spid and method.
    const std::vector<std::pair<std::string, std::string>>& accessRights() const { return rights_; }
    // The bytes the client answered a Decrypt with, and whether they are the
    // ones the peer enciphered.
    const OptBytes& decrypted() const { return decrypted_; }
    bool decryptedAsSent() const { return sentPlain_ && decrypted_ && *decrypted_ == *sentPlain_; }
    // The key ids the last key request asked for, and how many keys the peer
    // could not open.
    const std::vector<std::string>& requestedKeyIds() const { return keyIds_; }
    std::int32_t unreadableKeys() const { return unreadable_; }
    // The wire name without its record position.
    static std::string plainName(const std::string& name);

private:
    Bytes browserPublic_;
    Bytes browserPrivate_;
    std::vector<CryptoPair> pairs_;
    std::vector<std::pair<std::string, std::string>> rights_;
    OptBytes sentPlain_;
    OptBytes decrypted_;
    std::vector<std::string> keyIds_;
    std::int32_t unreadable_ = 0;
};

}  // namespace vorn
