#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RefBindingSide.h"
#include "RefBindingStep.h"
#include "RefFault.h"
#include "RefProtocolSide.h"
#include "RefRequestRecord.h"
#include "RefServerCertificates.h"

namespace vorn {

class RefMeetingRoom;

struct RefServerOptions {
    std::string host = "127.0.0.1";
    // 0: any free port.
    std::uint16_t httpPort = 0;
    std::uint16_t httpsPort = 0;
    bool http = true;
    bool https = true;
};

// The reference identity server on the loopback interface: the protocol
// endpoint "/VUX/services/R3" and its "/ping" over HTTP and HTTPS, the
// binding side, a workspace page, and a control path ("/control/...")
// through which a test or a script issues faults, scripts binding verdicts
// and reads back the requests seen. Runs its listeners on threads of its own until stopped.
class RefServer {
public:
    static constexpr std::string_view R3_PATH = "/VUX/services/R3";
    // A plain page standing for the workspace a new user joins.
    static constexpr std::string_view WORKSPACE_PATH = "/workspace";
    // The page a completed run returns the user to, unless another is named.
    static constexpr std::string_view SIGNED_IN_PATH = "/signed-in";
    // The page the pushed service entry opens.
    static constexpr std::string_view PORTAL_PATH = "/portal";
    // The page an erase returns the user to.
    static constexpr std::string_view ERASED_PATH = "/erased";

    explicit RefServer(RefServerOptions options = {}, std::shared_ptr<RefProtocolSide> protocol = nullptr);
    ~RefServer();
    RefServer(const RefServer&) = delete;
    RefServer& operator=(const RefServer&) = delete;

    // Binds and starts listening; throws when a port cannot be bound.
    void start();
    // Wakes every waiting handler, stops the listeners and joins them.
    void stop();

    std::uint16_t httpPort() const;
    std::uint16_t httpsPort() const;
    // "http://127.0.0.1:port" and "https://127.0.0.1:port".
    std::string httpBase() const;
    std::string httpsBase() const;
    // The protocol endpoint on either.
    std::string r3Url(bool https) const;
    const RefServerCertificates& certificates() const;

    void setProtocolSide(std::shared_ptr<RefProtocolSide> protocol);
    // The meeting room of replica links: "/control/launch?op=link" starts one
    // from the identity's installation, "/control/room" tells its state.
    void setMeetingRoom(std::shared_ptr<RefMeetingRoom> room);
    // The room's state as "/control/room" tells it, read under the lock the
    // protocol's requests hold ("{}" without a room).
    std::string meetingRoomState() const;
    // Runs `change` under that lock: a change of the protocol side while a
    // request may be under way (one a killed client left) waits for it.
    void changeProtocolSide(const std::function<void()>& change);

    // A launch the server issues: fresh authId, binding identifier and launch
    // binding key, as a "kelmar://callback?..." text naming the endpoint and
    // as a link on the server itself (which names none). The protocol side
    // learns what the next run is.
    struct Launch {
        Bytes authId;
        Bytes bindingId;
        Bytes bindingKey;
        std::string callback;
        std::string link;
    };
    Launch newLaunch(RefProtocolSide::Run run, bool https);
    // A launch of a run named as on the control path ("op" and its values);
    // none when the protocol side has no run of that name.
    std::optional<Launch> newLaunch(std::string_view name, const RefProtocolSide::Values& values, bool https);
    // The authentication key the client holds after the last run, when known.
    OptBytes expectedAuthKey() const;
    void addFault(const RefFault& fault);
    void clearFaults();
    // Ends the wait of every request held by a "slow" fault.
    void releaseSlow();
    // The ping's answer; 200 "KELMAR reference server" by default.
    void setPingReply(std::int32_t status, std::string body);
    void scriptBinding(RefBindingSide::Kind kind, std::vector<RefBindingStep> steps);
    void registerLaunch(const Bytes& bindingId, const OptBytes& authId, const OptBytes& launchBindingKey);
    std::optional<RefBindingSide::Outcome> bindingOutcome(const Bytes& bindingId) const;
    std::vector<RefRequestRecord> requests() const;
    // Waits until at least `count` requests were seen; false when the limit passed.
    bool waitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Forgets requests, faults, binding scripts and the ping's answer.
    void reset();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vorn
