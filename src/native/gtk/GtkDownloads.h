#pragma once

#include <memory>
#include <string>

#include "platform/display/FolderPicker.h"

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace vorn {

// The web views' downloads: each asks the user for a folder, is written
// into a directory of its own made there (a new, unique name that only the
// owner may enter) and, once complete, moved to the server's suggested
// name made safe; where an entry has that name (a link included) it stays as
// it is and the download takes the first free name "name (1).ext", .... A cancelled folder cancels the download; a failed one leaves no
// file behind. GTK thread only; the session must outlive this object.
class GtkDownloads {
public:
    GtkDownloads(WebKitNetworkSession* session, std::shared_ptr<FolderPicker> picker);
    ~GtkDownloads();
    GtkDownloads(const GtkDownloads&) = delete;
    GtkDownloads& operator=(const GtkDownloads&) = delete;

    struct State;

private:
    WebKitNetworkSession* session_;
    std::shared_ptr<State> state_;
};

}  // namespace vorn
