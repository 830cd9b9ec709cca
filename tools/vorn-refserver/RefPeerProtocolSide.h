#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RefProtocolSide.h"
#include "RefRunCatalogue.h"
#include "VornPeer.h"

namespace vorn {

// The test peer behind the reference server: the server side of init and
// open, answering over the envelopes' text.
class RefPeerProtocolSide : public RefProtocolSide {
public:
    // What the reference server speaks: the peer's honest server of the
    // current generation, whose runs end by sending the user back to the
    // caller (with the return name and the authentication key).
    static PeerSetup referenceSetup();

    explicit RefPeerProtocolSide(PeerSetup setup = referenceSetup()) : peer_(std::move(setup)) {}

    std::optional<std::string> answer(const SOAPElement& envelope, std::string_view text) override;
    void prepare(Run run, const OptBytes& launchBindingKey) override;
    // The catalogue's run of that name (RefRunCatalogue).
    std::optional<bool> prepareNamed(std::string_view name, const Values& values,
                                     const OptBytes& launchBindingKey) override;
    // The peer's state as the control path tells it: the last exchange, the
    // identities it keeps, its factor references and verdicts, the wait
    // rounds, what the client's last reply asked for, and the one-time
    // password of the last run's key.
    std::string stateJson() const override;
    // A run whose personal code the peer found wrong: the wrong code and how
    // many came in a row.
    std::optional<std::string> refusal(const std::string& authId) const override;

    // The server beside this one whose peer the catalogue's rows may prepare,
    // under that server's lock: work handed over waits for its next request.
    void setSecond(std::shared_ptr<RefPeerProtocolSide> second, std::string spid);
    // The pages a run returns the user to: after most runs, and after an erase.
    void setReturnPages(std::string signedIn, std::string erased);
    void hand(RefRunCatalogue::PeerWork work);

    // From now on every final acknowledgement sets the identity's off-line
    // login up: a login name and one-time passwords of OTP_DIGITS digits with
    // a check digit and OTP_CHARS password characters.
    void offerOneTimePasswords();
    static constexpr std::string_view OTP_LOGIN_NAME = "ref-user";
    static constexpr std::int32_t OTP_DIGITS = 6;
    static constexpr std::int32_t OTP_CHARS = 4;
    void onBindingKey(const OptBytes& bindingKey) override;
    void onServerCertificate(const OptBytes& certificate) override { peer_.setup().r3Certificate = certificate; }
    OptBytes expectedAuthKey() const override { return peer_.expectedAuthKey(); }
    std::optional<std::uint64_t> takeHeld() override { return peer_.takeHeld(); }
    std::optional<std::string> resumeHeld(std::uint64_t token) override;

    VornPeer& peer() { return peer_; }

    // The service the pushed browser command offers: its control id and
    // the name the client's main page shows for it.
    static constexpr std::string_view PORTAL_CONTROL_ID = "ref-portal";
    static constexpr std::string_view PORTAL_NAME = "Reference portal";
    // Its mark in the client's list of workspace apps: a 32 by 32 PNG, in Base64.
    static constexpr std::string_view PORTAL_ICON =
        "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAVUlEQVR42mNgQAPW+Q/+0xIz4AK0thivQ+htOYYjBtQBA2U53BGjDhgyDiAVjDpg"
        "+DlgNBeMpoFRB4zmAmoE96gDhrYDRnPB8HXAaM9oUHROB7J7DgCq0IcrEAi9vQAAAABJRU5ErkJggg==";

    // From now on every run's final acknowledgement pushes, as this server's
    // browser controls (the server at `httpsBase`), a workspace command for
    // its workspace page, a proofing command and a browser command that
    // offers its portal page as a service: the set-up a new user's client
    // needs to leave the welcome screens for a main page with a workspace app.
    void pushSetupCommands(const std::string& httpsBase);

private:
    VornPeer peer_;
    std::shared_ptr<RefPeerProtocolSide> second_;
    std::optional<std::string> secondSpid_;
    std::optional<std::string> signedInPage_;
    std::optional<std::string> erasedPage_;
    std::mutex handedMutex_;
    std::vector<RefRunCatalogue::PeerWork> handed_;
};

}  // namespace vorn
