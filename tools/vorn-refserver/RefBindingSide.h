#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RefBindingStep.h"
#include "protocol/messages/soap/SOAPElement.h"
#include "vocabulary/base/Bytes.h"

namespace vorn {

// The server side of the proxy binding: reads binding, wait and stop
// requests, answers them from scripts, sends the session secret encrypted to
// the client's key, signs the answers and derives the binding key and auth
// key the way the client must. Not thread-safe: the server calls it under
// its one lock.
class RefBindingSide {
public:
    enum class Kind { BIND, WAIT, STOP };

    struct Module {
        std::string technology, name, version, status;
    };

    struct Request {
        Kind kind = Kind::BIND;
        OptBytes bindingId;
        std::optional<std::string> version;
        std::optional<std::string> inputType;
        OptBytes publicKey;
        std::vector<Module> modules;
    };

    // What the server holds about one binding identifier.
    struct Outcome {
        OptBytes sessionSecret;
        OptBytes clientPublicKey;
        std::string verdict;              // of the last binding answer
        std::optional<std::string> returnUri;
        OptBytes bindingKey;              // derived for that verdict
        OptBytes authKey;                 // of a QR phase: digest of secret and public key
    };

    // Reads the request out of a whole envelope; none when it is no binding.
    static std::optional<Request> read(const SOAPElement& envelope);

    // Appends to the script of that kind. When a script is used up the
    // default answers are: binding "SLP", wait "OK", stop "NTD". Once a stop
    // for a binding identifier came, its waits answer "STO" with the return
    // status "NTD" (the user refused the QR code).
    void script(Kind kind, std::vector<RefBindingStep> steps);
    void clearScripts();
    // The launch values a binding key draws on, for binding identifier `id`.
    void registerLaunch(const Bytes& id, const OptBytes& authId, const OptBytes& launchBindingKey);

    // The answer's envelope text. `serverCertificate` is the certificate of
    // the connection (none over plain http).
    std::string answer(const Request& request, const OptBytes& serverCertificate);

    std::optional<Outcome> outcome(const Bytes& id) const;

private:
    struct Launch {
        OptBytes authId;
        OptBytes bindingKey;
    };

    RefBindingStep next(Kind kind);
    OptBytes deriveBindingKey(const RefBindingStep& step, const Outcome& state, const Launch& launch,
                              const OptBytes& serverCertificate) const;

    std::map<Kind, std::deque<RefBindingStep>> scripts_;
    std::map<Bytes, Launch> launches_;
    std::map<Bytes, Outcome> outcomes_;
    std::map<Bytes, bool> stopped_;
};

}  // namespace vorn
