#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VornPeer.h"

namespace vorn {

// The runs the reference server's control path can start: one row per name of
// "/control/launch?op=NAME&...", each preparing the test peer for what the
// client's next run meets. A row reads the launch's query values; the second
// server, when one runs beside this one, is reached only through `second`,
// whose work runs under that server's own lock before its next request.
class RefRunCatalogue {
public:
    using Values = std::map<std::string, std::string, std::less<>>;
    using PeerWork = std::function<void(VornPeer&)>;

    struct Context {
        VornPeer& peer;
        const Values& values;
        // None without a second server; else hands it work for its peer.
        std::function<void(PeerWork)> second;
        // The second server's name, when one runs.
        std::optional<std::string> secondSpid;
        // The page an erase returns the user to, when the server has one.
        std::optional<std::string> erasedPage;
    };

    struct Row {
        std::string name;
        // One line for the usage text and the README: what the client meets.
        std::string summary;
        // False when the query's values do not fit; nothing is prepared then.
        std::function<bool(Context&)> prepare;
    };

    // Every row, in the order of the usage text.
    static std::vector<Row> rows();
    static std::optional<Row> find(std::string_view name);
    // A row of another file; called before the server takes requests.
    static void add(Row row);

    // What one run's row leaves in the setup is taken back before the next
    // row: the extended use, the erase's and the secondary exchange's
    // parameters and the one-time switches. What the server keeps between
    // runs stays (its identities, the factor references, the final
    // acknowledgement's pushed commands).
    static void endRun(PeerSetup& setup);

    // The reference id under which the server keeps the user's personal code.
    static constexpr std::int32_t PERSONAL_CODE_REFERENCE = 7;
};

}  // namespace vorn
