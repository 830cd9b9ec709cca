#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <webkit/webkit.h>

#include "gui/views/WebLayout.h"
#include "gui/gtk/GtkWebHost.h"

namespace vorn::test {

// Input from the X server (xdotool), as a user's mouse and keys give it: the
// engine takes it as the user's own, where a script's click() is none. The
// content view is shown alone, so that its page's coordinates are the
// window's (a window without a manager has no frame).
class RealInput {
public:
    RealInput(GtkWebHost& host, std::string view) : host_(host), view_(std::move(view)) {}

    // Shows the content view alone; true once its page is at least that large.
    bool showContentAlone(int width, int height) {
        WebLayout layout(host_.getLayout().formHeight());
        layout.setSmallControl();
        layout.hideBrowserControl();
        layout.displayBrowserContent();
        host_.selectContentView(view_);
        host_.setLayout(layout);
        const std::string sized = "innerWidth >= " + std::to_string(width) + " && innerHeight >= " +
                                  std::to_string(height);
        for (int look = 0; look < 200; ++look) {
            if (host_.evaluate(view_, sized) == std::optional<std::string>("true") && drawnAtOrigin(width, height)) {
                return true;
            }
        }
        return false;
    }
    // A click of the first button at a point of the page.
    bool click(int x, int y) {
        return xdotool("mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // A key (by its X name, "Return") to the window.
    bool key(const std::string& name) { return xdotool("windowfocus --sync %1 key " + name); }

private:
    // The window's point (width - 1, height - 1) is this view's, laid out
    // from the window's corner: a layout or a screen posted before has been
    // drawn, so that a click goes where the test means it.
    bool drawnAtOrigin(int width, int height) {
        const std::optional<std::string> url = host_.getUrl(view_);
        bool drawn = false;
        host_.runOnUiThreadAndWait([&] {
            GtkWidget* window = GTK_WIDGET(host_.window());
            GtkWidget* picked = window == nullptr ? nullptr
                                                  : gtk_widget_pick(window, width - 1, height - 1, GTK_PICK_DEFAULT);
            GtkWidget* web = picked == nullptr ? nullptr : gtk_widget_get_ancestor(picked, WEBKIT_TYPE_WEB_VIEW);
            if (web == nullptr || !gtk_widget_get_mapped(web)) {
                return;
            }
            const char* shown = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(web));
            graphene_point_t origin;
            const graphene_point_t corner = GRAPHENE_POINT_INIT(0, 0);
            drawn = shown != nullptr && url == std::optional<std::string>(shown) &&
                    gtk_widget_compute_point(web, window, &corner, &origin) && origin.x == 0 && origin.y == 0;
        });
        return drawn;
    }
    bool xdotool(const std::string& action) {
        const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) +
                                    " --name '^Vorn$' " + action;
        return std::system(command.c_str()) == 0;
    }

    GtkWebHost& host_;
    std::string view_;
};

}  // namespace vorn::test
