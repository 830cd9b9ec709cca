#include "gui/gtk/GtkWebHost.h"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "foundation/log/Log.h"
#include "foundation/log/LogRedact.h"
#include "foundation/text/RecordedUrl.h"
#include "gui/views/UserAgentHeader.h"
#include "gui/screens/VornDirectiveScheme.h"
#include "gui/navigation/WebAddress.h"
#include "gui/gtk/GtkUiThread.h"

namespace vorn {
namespace {

constexpr const char* TAG = "GtkWebHost";
constexpr const char* BLANK = "about:blank";
constexpr const char* WINDOW_TITLE = "Vorn";
constexpr const char* ICON_NAME = "vorn";
constexpr const char* IMPL_KEY = "vorn-web-host";
// The control page tells the host how tall its content is, from a world of
// its own that the page's scripts cannot reach.
constexpr const char* HEIGHT_WORLD = "vorn-layout";
constexpr const char* HEIGHT_HANDLER = "vornHeight";
constexpr const char* HEIGHT_SCRIPT = R"JS(
(function () {
    var last = -1;
    function post() {
        if (!document.body) { return; }
        var range = document.createRange();
        range.selectNodeContents(document.body);
        var style = getComputedStyle(document.body);
        var bottom = Math.ceil(range.getBoundingClientRect().bottom + window.scrollY +
                               parseFloat(style.paddingBottom) + parseFloat(style.marginBottom));
        if (bottom !== last) {
            last = bottom;
            window.webkit.messageHandlers.vornHeight.postMessage(bottom);
        }
    }
    if (!document.body || !window.ResizeObserver) { return; }
    var watch = new ResizeObserver(post);
    watch.observe(document.body);
    Array.prototype.forEach.call(document.body.children, function (child) { watch.observe(child); });
    post();
})();
)JS";

bool isLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

// An address with a login parameter (a return address with its key).
bool carriesKey(const std::string& url) { return RecordedUrl::strip(url) != url; }

// A script's result as text, none when it failed or gave undefined; takes both.
std::optional<std::string> takeText(JSCValue* value, GError* error) {
    std::optional<std::string> text;
    if (error != nullptr) {
        g_error_free(error);
    } else if (value != nullptr) {
        if (!jsc_value_is_undefined(value)) {
            char* chars = jsc_value_to_string(value);
            text = std::string(chars == nullptr ? "" : chars);
            g_free(chars);
        }
    }
    if (value != nullptr) {
        g_object_unref(value);
    }
    return text;
}

}  // namespace

class GtkWebHost::Impl : public std::enable_shared_from_this<GtkWebHost::Impl> {
public:
    struct View {
        WebKitWebView* widget = nullptr;
        bool failed = false;
        // loadHtml asked for the page: its blank address is not a navigation
        // to decide.
        bool htmlPending = false;
        // An address the navigation handler already let through (a new
        // window's, loaded in this view instead).
        std::optional<std::string> approved;
        std::vector<std::pair<std::string, WebEventListener>> listeners;
        bool messages = false;  // the message handler is registered
        // The engine view is on the memory-only session of keyed loads.
        bool keyed = false;
        // The failure of the last load; why the one under way fails.
        std::optional<LoadError> loadError;
        bool untrusted = false;
        bool timedOut = false;
        guint loadTimer = 0;
        // The address an error page stands in for while it loads; whether
        // one is shown (its title is not the page's).
        std::optional<std::string> errorPage;
        bool showingError = false;
        // A loopback page whose certificate was let through: loaded again
        // once this load is over.
        std::optional<std::string> loadAgain;
        // Counts the view's loads: a host asked after a load failed answers
        // for that load only.
        unsigned loads = 0;
        // The empty page that starts the engine process is loading; what
        // the program asked the view to load meanwhile, the last of it.
        bool warming = false;
        std::function<void(View&)> afterWarming;
    };

    // What a host told the program's own connection to it.
    struct Probe {
        std::weak_ptr<Impl> self;
        ViewId id;
        std::string url;
        unsigned load = 0;
        GError* reported = nullptr;  // what the engine said
        GTlsCertificate* certificate = nullptr;
        GTlsCertificateFlags errors{};
        ~Probe() {
            if (reported != nullptr) {
                g_error_free(reported);
            }
            if (certificate != nullptr) {
                g_object_unref(certificate);
            }
        }
    };

    explicit Impl(Options options) : options_(std::move(options)), layout_(options_.height) {}

    // ---- on the UI thread
    void build() {
        controlContext_ = webkit_web_context_new();
        controlSession_ = webkit_network_session_new_ephemeral();
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(controlContext_);
        const std::string scheme(SCHEME);
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
        webkit_web_context_register_uri_scheme(controlContext_, scheme.c_str(), &Impl::onSchemeRequest,
                                               new std::weak_ptr<Impl>(weak_from_this()), &Impl::deleteWeak);

        contentContext_ = webkit_web_context_new();
        if (options_.dataDirectory) {
            const std::string data = *options_.dataDirectory + "/data";
            const std::string cache = *options_.dataDirectory + "/cache";
            contentSession_ = webkit_network_session_new(data.c_str(), cache.c_str());
        } else {
            contentSession_ = webkit_network_session_new_ephemeral();
        }
        keyedSession_ = webkit_network_session_new_ephemeral();

        window_ = GTK_WINDOW(gtk_window_new());
        g_object_ref_sink(window_);
        gtk_window_set_title(window_, options_.title.value_or(WINDOW_TITLE).c_str());
        gtk_window_set_icon_name(window_, ICON_NAME);
        gtk_window_set_default_size(window_, options_.width, options_.height);
        gtk_widget_set_size_request(GTK_WIDGET(window_), options_.minimumWidth, options_.minimumHeight);
        box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        // The views' heights follow the window's; no size request holds it open.
        gtk_widget_set_layout_manager(
            box_, gtk_custom_layout_new(nullptr, &Impl::measureViews, &Impl::allocateViews));
        g_object_set_data(G_OBJECT(box_), IMPL_KEY, this);
        gtk_window_set_child(window_, box_);

        View control;
        control.widget = newView(controlContext_, controlSession_);
        // The program's screens are plain documents: painted by the processor
        // they show at once, where compositing them through GL (a software
        // one under a virtual display) held the first screen for seconds.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(control.widget),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        watchControlHeight(control.widget);
        control.warming = options_.startControlEngineEarly;
        g_signal_connect(control.widget, "context-menu", G_CALLBACK(&Impl::onControlContextMenu), nullptr);
        // The screens' copy buttons (a one-time password) copy from their
        // own script; only the program's own scripts run there.
        webkit_settings_set_javascript_can_access_clipboard(webkit_web_view_get_settings(control.widget), TRUE);
        views_[std::string(CONTROL_VIEW)] = control;
        ids_[control.widget] = std::string(CONTROL_VIEW);
        gtk_box_append(GTK_BOX(box_), GTK_WIDGET(control.widget));

        stack_ = gtk_stack_new();
        gtk_box_append(GTK_BOX(box_), stack_);
        // The keyboard starts in the screens: Tab goes through their controls.
        gtk_window_set_focus(window_, GTK_WIDGET(control.widget));
        applyLayout();
        // Before the window is shown: the process starts on other cores
        // while GTK sets up the window's first drawing, and the program
        // wires itself meanwhile.
        if (View* shown = find(std::string(CONTROL_VIEW)); shown != nullptr && shown->warming) {
            shown->htmlPending = true;
            webkit_web_view_load_html(shown->widget, "", nullptr);
        }
        if (options_.showWindow) {
            gtk_window_present(window_);
        }
    }

    void destroy() {
        if (View* control = find(std::string(CONTROL_VIEW))) {
            g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(control->widget), this);
        }
        for (auto& [id, view] : views_) {
            forgetMessages(view);
            stopLoadTimer(view);
        }
        for (auto& [widget, id] : ids_) {
            g_signal_handlers_disconnect_by_data(widget, this);
        }
        ids_.clear();
        views_.clear();
        closeExternal(false);
        if (box_ != nullptr) {
            g_object_set_data(G_OBJECT(box_), IMPL_KEY, nullptr);
        }
        if (window_ != nullptr) {
            gtk_window_destroy(window_);
            g_object_unref(window_);
            window_ = nullptr;
        }
        for (GTlsCertificate* authority : authorities_) {
            g_object_unref(authority);
        }
        authorities_.clear();
        for (GObject* object : {G_OBJECT(controlContext_), G_OBJECT(controlSession_), G_OBJECT(contentContext_),
                                G_OBJECT(contentSession_), G_OBJECT(keyedSession_)}) {
            if (object != nullptr) {
                g_object_unref(object);
            }
        }
    }

    WebKitWebView* newView(WebKitWebContext* context, WebKitNetworkSession* session) {
        auto* widget = WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "network-session", session, nullptr));
        gtk_widget_set_hexpand(GTK_WIDGET(widget), TRUE);
        // Painted by the processor, as the control view: composited through
        // GL (a software one under a virtual display) a page that a new web
        // process showed in a view kept the picture of the page before.
        webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(widget),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        g_signal_connect(widget, "decide-policy", G_CALLBACK(&Impl::onDecidePolicy), this);
        g_signal_connect(widget, "load-changed", G_CALLBACK(&Impl::onLoadChanged), this);
        g_signal_connect(widget, "load-failed", G_CALLBACK(&Impl::onLoadFailed), this);
        g_signal_connect(widget, "load-failed-with-tls-errors", G_CALLBACK(&Impl::onTlsErrors), this);
        g_signal_connect(widget, "notify::title", G_CALLBACK(&Impl::onTitleChanged), this);
        g_signal_connect(widget, "web-process-terminated", G_CALLBACK(&Impl::onWebProcessEnded), this);
        return widget;
    }

    // A load of the view, or, while its first empty page is still loading,
    // the one it makes once that page is there (a later one replaces it).
    static void navigate(View& view, std::function<void(View&)> go) {
        if (view.warming) {
            view.afterWarming = std::move(go);
            return;
        }
        go(view);
    }

    // The empty page is there (or its process went): what was asked for
    // meanwhile is loaded, from the loop, not inside the engine's signal.
    void endWarming(const ViewId& id, View& view) {
        view.warming = false;
        auto go = std::move(view.afterWarming);
        view.afterWarming = nullptr;
        if (go) {
            GtkUiThread::post([self = weak_from_this(), id, go = std::move(go)] {
                const auto impl = self.lock();
                if (View* target = impl ? impl->find(id) : nullptr) {
                    navigate(*target, go);
                }
            });
        }
    }

    // A view whose engine process ended shows nothing; the control page is
    // the program's own and is asked for again, so the screen comes back.
    static void onWebProcessEnded(WebKitWebView* widget, WebKitWebProcessTerminationReason reason, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        ViewId id;
        if (self->find(widget, &id) == nullptr) {
            return;
        }
        Log::e(TAG, "the web process of view " + id + " ended (" + std::to_string(static_cast<int>(reason)) + ")");
        if (View* view = self->find(id); view != nullptr && view->warming) {
            // Its page, when one was asked for, starts a new process.
            self->endWarming(id, *view);
            return;
        }
        // A page that ends its process each time is not asked for forever.
        if (id == CONTROL_VIEW && self->controlRestarts_ < MAX_CONTROL_RESTARTS) {
            ++self->controlRestarts_;
            webkit_web_view_reload(widget);
        }
    }

    // The program's own screens have no links or pictures to open, save or
    // copy elsewhere: no menu there, but a text field keeps its editing one.
    // Content pages keep theirs.
    static gboolean onControlContextMenu(WebKitWebView*, WebKitContextMenu*, WebKitHitTestResult* hit, gpointer) {
        return hit == nullptr || !webkit_hit_test_result_context_is_editable(hit);
    }

    void watchControlHeight(WebKitWebView* widget) {
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(widget);
        std::string signal = std::string("script-message-received::") + HEIGHT_HANDLER;
        g_signal_connect(manager, signal.c_str(), G_CALLBACK(&Impl::onControlHeight), this);
        webkit_user_content_manager_register_script_message_handler(manager, HEIGHT_HANDLER, HEIGHT_WORLD);
        WebKitUserScript* script =
            webkit_user_script_new_for_world(HEIGHT_SCRIPT, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, HEIGHT_WORLD, nullptr, nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }

    static void onControlHeight(WebKitUserContentManager*, JSCValue* value, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const View* control = self->find(std::string(CONTROL_VIEW));
        if (value == nullptr || !jsc_value_is_number(value) || (control != nullptr && control->warming)) {
            return;
        }
        const std::int32_t height = std::max<std::int32_t>(0, jsc_value_to_int32(value));
        if (height != self->controlPageHeight_) {
            self->controlPageHeight_ = height;
            if (self->box_ != nullptr) {
                gtk_widget_queue_allocate(self->box_);
            }
        }
    }

    void fire(const ViewId& id, std::string_view event, const std::string& detail) {
        View* view = find(id);
        if (view == nullptr) {
            return;
        }
        std::vector<WebEventListener> listeners;
        for (const auto& [name, listener] : view->listeners) {
            if (name == event) {
                listeners.push_back(listener);
            }
        }
        for (const auto& listener : listeners) {
            try {
                listener(id, detail);
            } catch (const std::exception& error) {
                Log::e(TAG, std::string("listener failed: ") + error.what());
            }
        }
    }

    void addListener(const ViewId& id, const std::string& event, WebEventListener listener) {
        View* view = find(id);
        if (view == nullptr) {
            return;
        }
        view->listeners.emplace_back(event, std::move(listener));
        if (event == ON_MESSAGE) {
            registerMessages(*view);
        }
    }

    void registerMessages(View& view) {
        if (view.messages) {
            return;
        }
        view.messages = true;
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view.widget);
        g_signal_connect(manager, "script-message-received::vorn", G_CALLBACK(&Impl::onScriptMessage), this);
        webkit_user_content_manager_register_script_message_handler(manager, "vorn", nullptr);
        managers_[manager] = view.widget;
    }

    static void onScriptMessage(WebKitUserContentManager* manager, JSCValue* value, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto it = self->managers_.find(manager);
        if (it == self->managers_.end()) {
            return;
        }
        ViewId id;
        if (self->find(it->second, &id) == nullptr) {
            return;
        }
        std::string text;
        if (value != nullptr && !jsc_value_is_undefined(value)) {
            char* chars = jsc_value_to_string(value);
            text = chars == nullptr ? "" : chars;
            g_free(chars);
        }
        self->fire(id, ON_MESSAGE, text);
    }

    void forgetMessages(View& view) {
        if (!view.messages) {
            return;
        }
        WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view.widget);
        g_signal_handlers_disconnect_by_data(manager, this);
        webkit_user_content_manager_unregister_script_message_handler(manager, "vorn", nullptr);
        managers_.erase(manager);
        view.messages = false;
    }

    View* find(const ViewId& id) {
        auto it = views_.find(id);
        return it == views_.end() ? nullptr : &it->second;
    }

    View* find(WebKitWebView* widget, ViewId* id) {
        auto it = ids_.find(widget);
        if (it == ids_.end()) {
            return nullptr;
        }
        *id = it->second;
        return find(it->second);
    }

    void addContent(const ViewId& tab) {
        if (find(tab) != nullptr || tab == CONTROL_VIEW) {
            return;
        }
        View view;
        view.widget = newView(contentContext_, contentSession_);
        gtk_widget_set_vexpand(GTK_WIDGET(view.widget), TRUE);
        views_[tab] = view;
        ids_[view.widget] = tab;
        gtk_stack_add_named(GTK_STACK(stack_), GTK_WIDGET(view.widget), tab.c_str());
    }

    // A content view's loads that carry a key go to a new engine view on the
    // memory-only session: no cache, cookie or history entry of the key
    // reaches the lasting session, and the earlier pages' history goes. The
    // first load without a key after them starts a new view on the lasting
    // session again, so the keyed view and its history go as well.
    void load(const ViewId& id, const std::string& url) {
        View* view = find(id);
        if (view == nullptr) {
            return;
        }
        const bool keyed = carriesKey(url);
        if (id != CONTROL_VIEW && (keyed || view->keyed)) {
            renew(id, *view, keyed);
        }
        navigate(*view, [url](View& shown) { webkit_web_view_load_uri(shown.widget, url.c_str()); });
    }

    // A content view's engine process ends with the view: the engine would
    // keep it for a later page of the same site (one more process, holding
    // what the page held, a key among it), and the next view starts its own.
    static void endEngine(WebKitWebView* widget) { webkit_web_view_terminate_web_process(widget); }

    // The tab's engine view is replaced by a new one on the chosen session;
    // its listeners and settings (the user agent) stay.
    void renew(const ViewId& id, View& view, bool keyed) {
        WebKitWebView* old = view.widget;
        const bool messages = view.messages;
        forgetMessages(view);
        g_signal_handlers_disconnect_by_data(old, this);
        endEngine(old);
        ids_.erase(old);
        WebKitWebView* fresh = newView(contentContext_, keyed ? keyedSession_ : contentSession_);
        webkit_web_view_set_settings(fresh, webkit_web_view_get_settings(old));
        gtk_widget_set_vexpand(GTK_WIDGET(fresh), TRUE);
        const bool shown = gtk_stack_get_visible_child(GTK_STACK(stack_)) == GTK_WIDGET(old);
        gtk_stack_remove(GTK_STACK(stack_), GTK_WIDGET(old));
        gtk_stack_add_named(GTK_STACK(stack_), GTK_WIDGET(fresh), id.c_str());
        if (shown) {
            gtk_stack_set_visible_child(GTK_STACK(stack_), GTK_WIDGET(fresh));
        }
        view.widget = fresh;
        view.keyed = keyed;
        view.failed = false;
        view.htmlPending = false;
        view.approved.reset();
        view.errorPage.reset();
        view.showingError = false;
        view.loadAgain.reset();
        ++view.loads;
        stopLoadTimer(view);
        ids_[fresh] = id;
        if (messages) {
            registerMessages(view);
        }
    }

    void selectContent(const ViewId& tab) {
        if (find(tab) != nullptr && tab != CONTROL_VIEW) {
            gtk_stack_set_visible_child_name(GTK_STACK(stack_), tab.c_str());
        }
    }

    void removeContent(const ViewId& tab) {
        View* view = tab == CONTROL_VIEW ? nullptr : find(tab);
        if (view == nullptr) {
            return;
        }
        forgetMessages(*view);
        stopLoadTimer(*view);
        g_signal_handlers_disconnect_by_data(view->widget, this);
        endEngine(view->widget);
        ids_.erase(view->widget);
        gtk_stack_remove(GTK_STACK(stack_), GTK_WIDGET(view->widget));
        views_.erase(tab);
    }

    void applyLayout() {
        const WebLayout layout = getLayout();
        gtk_widget_set_visible(GTK_WIDGET(controlWidget()), layout.controlVisible());
        gtk_widget_set_visible(stack_, layout.contentVisible());
        gtk_widget_queue_allocate(box_);
    }

    // The box's size: its views' together, so the window's own minimum counts.
    static void measureViews(GtkWidget* box, GtkOrientation orientation, int /*forSize*/, int* minimum,
                             int* natural, int* minimumBaseline, int* naturalBaseline) {
        *minimum = 0;
        *natural = 0;
        for (GtkWidget* child = gtk_widget_get_first_child(box); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
            if (!gtk_widget_should_layout(child)) {
                continue;
            }
            int childMinimum = 0;
            int childNatural = 0;
            gtk_widget_measure(child, orientation, -1, &childMinimum, &childNatural, nullptr, nullptr);
            if (orientation == GTK_ORIENTATION_VERTICAL) {
                *minimum += childMinimum;
                *natural += childNatural;
            } else {
                *minimum = std::max(*minimum, childMinimum);
                *natural = std::max(*natural, childNatural);
            }
        }
        *minimumBaseline = -1;
        *naturalBaseline = -1;
    }

    // The box's height is the form's: the control view on top, the content below.
    static void allocateViews(GtkWidget* box, int width, int height, int /*baseline*/) {
        auto* self = static_cast<Impl*>(g_object_get_data(G_OBJECT(box), IMPL_KEY));
        if (self == nullptr) {
            return;
        }
        WebLayout layout = self->getLayout();
        layout.refit(height);
        int top = 0;
        GtkWidget* control = GTK_WIDGET(self->controlWidget());
        const bool controlShown = control != nullptr && gtk_widget_should_layout(control);
        // Beside a content view the control view's height is the most it
        // takes: no taller than its page, so no empty band lies between its
        // bar and the content, which starts right under it.
        const bool hugsPage =
            controlShown && layout.contentVisible() && !layout.controlScrolls() && self->controlPageHeight_ > 0;
        if (controlShown) {
            int controlHeight = std::clamp(layout.controlHeight(), 0, height);
            if (hugsPage) {
                controlHeight = std::min(controlHeight, self->controlPageHeight_);
            }
            const GtkAllocation place{0, 0, width, fitted(control, width, controlHeight)};
            gtk_widget_size_allocate(control, &place, -1);
            top = place.height;
        }
        if (gtk_widget_should_layout(self->stack_)) {
            const int contentHeight = hugsPage ? std::max(0, height - top) : layout.shownContentHeight();
            const GtkAllocation place{0, top, width, fitted(self->stack_, width, contentHeight)};
            gtk_widget_size_allocate(self->stack_, &place, -1);
        }
    }

    // At least the widget's own minimum height, which GTK insists on.
    static int fitted(GtkWidget* widget, int width, int height) {
        int minimum = 0;
        gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, width, &minimum, nullptr, nullptr, nullptr);
        return std::max(minimum, height);
    }

    void openExternal(const std::string& url, std::function<void()> closed) {
        closeExternal(true);
        external_ = GTK_WINDOW(gtk_window_new());
        g_object_ref_sink(external_);
        gtk_window_set_default_size(external_, options_.width, options_.height);
        WebKitNetworkSession* session = carriesKey(url) ? keyedSession_ : contentSession_;
        auto* widget = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contentContext_,
                                                    "network-session", session, nullptr));
        gtk_window_set_child(external_, GTK_WIDGET(widget));
        externalClosed_ = std::move(closed);
        g_signal_connect(external_, "close-request", G_CALLBACK(&Impl::onExternalCloseRequest), this);
        if (options_.showWindow) {
            gtk_window_present(external_);
        }
        webkit_web_view_load_uri(widget, url.c_str());
    }

    // notify: run the closed callback (the user or the program closed it).
    void closeExternal(bool notify) {
        if (external_ == nullptr) {
            return;
        }
        GtkWindow* window = external_;
        external_ = nullptr;
        g_signal_handlers_disconnect_by_data(window, this);
        if (GtkWidget* shown = gtk_window_get_child(window); shown != nullptr && WEBKIT_IS_WEB_VIEW(shown)) {
            endEngine(WEBKIT_WEB_VIEW(shown));
        }
        gtk_window_destroy(window);
        g_object_unref(window);
        auto closed = std::move(externalClosed_);
        externalClosed_ = nullptr;
        if (notify && closed) {
            try {
                closed();
            } catch (const std::exception& error) {
                Log::e(TAG, std::string("external view callback failed: ") + error.what());
            }
        }
    }

    // ---- signal handlers, on the UI thread
    static gboolean onDecidePolicy(WebKitWebView* widget, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
            return FALSE;
        }
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const std::string url = uri == nullptr ? std::string() : std::string(uri);
        ViewId id;
        View* view = self->find(widget, &id);
        if (view == nullptr) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (view->warming) {
            // Only the empty page goes while it loads; nothing else is asked for yet.
            if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && url == BLANK) {
                view->htmlPending = false;
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
            if (view->errorPage && *view->errorPage == url) {
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            if (view->htmlPending && url == BLANK) {
                view->htmlPending = false;
                webkit_policy_decision_use(decision);
                return TRUE;
            }
            if (view->approved && *view->approved == url) {
                view->approved.reset();
                webkit_policy_decision_use(decision);
                return TRUE;
            }
        }
        // A frame's own load and a script's navigation carry no gesture. A
        // script's click() counts as a link click without a button; the
        // engine's click on a link, by the mouse or a key, has one.
        const bool gesture = webkit_navigation_action_is_user_gesture(action) != FALSE;
        const bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                             webkit_navigation_action_get_mouse_button(action) != 0;
        const bool allowed = self->decide(id, Navigation{url, gesture, gesture && clicked});
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            webkit_policy_decision_ignore(decision);
            if (allowed) {
                view->approved = url;
                webkit_web_view_load_uri(widget, url.c_str());
            }
            return TRUE;
        }
        if (allowed) {
            webkit_policy_decision_use(decision);
        } else {
            webkit_policy_decision_ignore(decision);
        }
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* widget, WebKitLoadEvent event, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        ViewId id;
        View* view = self->find(widget, &id);
        if (view == nullptr) {
            return;
        }
        if (view->warming) {
            if (event == WEBKIT_LOAD_FINISHED) {
                self->endWarming(id, *view);
            }
            return;
        }
        const char* uri = webkit_web_view_get_uri(widget);
        const std::string url = uri == nullptr ? std::string(BLANK) : std::string(uri);
        if (event == WEBKIT_LOAD_FINISHED && id == CONTROL_VIEW) {
            self->controlRestarts_ = 0;
            // Where no view has the keyboard (a new window), the screens take it.
            GtkWidget* focus = self->window_ == nullptr ? nullptr : gtk_window_get_focus(self->window_);
            if (focus == nullptr || !WEBKIT_IS_WEB_VIEW(focus)) {
                gtk_widget_grab_focus(GTK_WIDGET(widget));
            }
        }
        if (view->errorPage) {
            // The page that stands in for a failed address: no load of its own.
            if (event == WEBKIT_LOAD_FINISHED) {
                view->errorPage.reset();
                view->showingError = true;
            }
            return;
        }
        if (event == WEBKIT_LOAD_STARTED) {
            view->showingError = false;
        }
        if (event == WEBKIT_LOAD_STARTED) {
            view->failed = false;
            view->untrusted = false;
            view->timedOut = false;
            view->loadError.reset();
            ++view->loads;
            if (id != CONTROL_VIEW) {
                self->startLoadTimer(id, *view);
            }
            self->notify(self->handlers().started, id, url);
            self->fire(id, ON_START, url);
        } else if (event == WEBKIT_LOAD_FINISHED) {
            stopLoadTimer(*view);
            if (view->loadAgain) {
                g_object_ref(widget);
                GtkUiThread::post([widget, again = *view->loadAgain] {
                    webkit_web_view_load_uri(widget, again.c_str());
                    g_object_unref(widget);
                });
                view->loadAgain.reset();
                return;
            }
        }
        if (event == WEBKIT_LOAD_FINISHED && !view->failed) {
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->lastUrls_[id] = url;
            }
            self->notify(self->handlers().loaded, id, url);
            self->fire(id, ON_LOAD, url);
        }
    }

    // A content page of a loopback host whose certificate the trusted
    // authority issued for that host, where the system's only complaint is
    // the authority it does not know: that certificate is allowed for that
    // host and the page loads again. Anything else fails the load.
    static gboolean onTlsErrors(WebKitWebView* widget, gchar* failingUri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        ViewId id;
        View* view = self->find(widget, &id);
        if (view != nullptr) {
            // Unless let through below, the load fails for the certificate.
            view->untrusted = true;
        }
        if (view == nullptr || id == CONTROL_VIEW || failingUri == nullptr ||
            !self->letThrough(failingUri, certificate, errors)) {
            return FALSE;
        }
        // This load fails; once it is over the address loads again and shows the page.
        view->failed = true;
        view->untrusted = false;
        view->loadAgain = std::string(failingUri);
        return TRUE;
    }

    // Whether a loopback page's certificate is one the trusted authority
    // issued for its host; if so it is allowed for that host from now on.
    bool letThrough(const std::string& url, GTlsCertificate* certificate, GTlsCertificateFlags errors) {
        if (authorities_.empty() || certificate == nullptr || errors != G_TLS_CERTIFICATE_UNKNOWN_CA) {
            return false;
        }
        GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
        if (uri == nullptr) {
            return false;
        }
        const std::string host = g_uri_get_host(uri) == nullptr ? "" : g_uri_get_host(uri);
        const std::string scheme = g_uri_get_scheme(uri) == nullptr ? "" : g_uri_get_scheme(uri);
        const gint port = g_uri_get_port(uri);
        g_uri_unref(uri);
        if (scheme != "https" || !isLoopbackHost(host)) {
            return false;
        }
        // The host the page was asked from is the identity the certificate must name.
        GSocketConnectable* identity = g_network_address_new(host.c_str(), port < 0 ? 443 : port);
        bool issued = false;
        for (GTlsCertificate* authority : authorities_) {
            if (g_tls_certificate_verify(certificate, identity, authority) == 0) {
                issued = true;
                break;
            }
        }
        g_object_unref(identity);
        if (!issued) {
            return false;
        }
        // For both sessions: a later page of the host needs no second round.
        for (WebKitNetworkSession* session : {contentSession_, keyedSession_}) {
            webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
        }
        return true;
    }

    static void onTitleChanged(WebKitWebView* widget, GParamSpec*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        ViewId id;
        if (View* view = self->find(widget, &id);
            view != nullptr && !view->warming && !view->errorPage && !view->showingError) {
            const char* title = webkit_web_view_get_title(widget);
            self->fire(id, ON_TITLE, title == nullptr ? std::string() : std::string(title));
        }
    }

    static gboolean onLoadFailed(WebKitWebView* widget, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        ViewId id;
        if (View* view = self->find(widget, &id)) {
            if (view->warming) {
                self->endWarming(id, *view);
                return TRUE;
            }
            stopLoadTimer(*view);
            if (view->errorPage) {
                view->errorPage.reset();
                return TRUE;
            }
            if (view->loadAgain) {
                return TRUE;  // not a failure the user sees: the address loads again
            }
            const std::string address = uri == nullptr ? std::string() : std::string(uri);
            view->failed = true;
            // The engine's early connection to a host can be dropped by its own
            // certificate check while the page's request waits on it: the page
            // then fails as cancelled, without the certificate. The program
            // asks the host itself what it presents.
            if (id != CONTROL_VIEW && !view->timedOut && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) &&
                g_str_has_prefix(address.c_str(), "https:")) {
                self->probe(id, *view, address, error);
                return TRUE;
            }
            self->failed(id, *view, address, error);
        }
        // No page of the engine's own: the program shows one (showErrorPage)
        // or leaves the view as it was.
        return TRUE;
    }

    void failed(const ViewId& id, View& view, const std::string& address, const GError* error) {
        view.failed = true;
        if (id != CONTROL_VIEW) {
            view.loadError = failureOf(view, address, error);
        }
        fire(id, ON_ERROR, address);
    }

    void probe(const ViewId& id, const View& view, const std::string& url, const GError* reported) {
        const std::optional<std::string> host = WebAddress::host(url);
        GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
        const gint port = uri == nullptr ? -1 : g_uri_get_port(uri);
        if (uri != nullptr) {
            g_uri_unref(uri);
        }
        auto* asked = new Probe{weak_from_this(), id, url, view.loads, g_error_copy(reported)};
        GSocketClient* client = g_socket_client_new();
        g_socket_client_set_tls(client, TRUE);
        if (options_.loadTimeout.count() > 0) {
            g_socket_client_set_timeout(client, static_cast<guint>((options_.loadTimeout.count() + 999) / 1000));
        }
        g_signal_connect(client, "event", G_CALLBACK(&Impl::onProbeEvent), asked);
        g_socket_client_connect_to_host_async(client, host.value_or(std::string()).c_str(),
                                              static_cast<guint16>(port < 0 ? 443 : port), nullptr,
                                              &Impl::onProbed, asked);
        g_object_unref(client);
    }

    static void onProbeEvent(GSocketClient*, GSocketClientEvent event, GSocketConnectable*, GIOStream* connection,
                             gpointer data) {
        if (event == G_SOCKET_CLIENT_TLS_HANDSHAKING && G_IS_TLS_CONNECTION(connection)) {
            g_signal_connect(connection, "accept-certificate", G_CALLBACK(&Impl::onProbeCertificate), data);
        }
    }

    static gboolean onProbeCertificate(GTlsConnection*, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                                       gpointer data) {
        auto* asked = static_cast<Probe*>(data);
        g_set_object(&asked->certificate, certificate);
        asked->errors = errors;
        return FALSE;
    }

    static void onProbed(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Probe> asked(static_cast<Probe*>(data));
        GError* error = nullptr;
        GSocketConnection* connection = g_socket_client_connect_to_host_finish(G_SOCKET_CLIENT(source), result, &error);
        if (connection != nullptr) {
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            g_object_unref(connection);
        }
        auto self = asked->self.lock();
        View* view = self ? self->find(asked->id) : nullptr;
        if (view != nullptr && view->loads == asked->load) {
            if (asked->certificate != nullptr && self->letThrough(asked->url, asked->certificate, asked->errors)) {
                webkit_web_view_load_uri(view->widget, asked->url.c_str());
            } else {
                view->untrusted = asked->certificate != nullptr;
                self->failed(asked->id, *view, asked->url, error != nullptr ? error : asked->reported);
            }
        }
        if (error != nullptr) {
            g_error_free(error);
        }
    }

    // What a content view's failed load tells the user; none for a load that
    // was stopped or turned into a download.
    static std::optional<LoadError> failureOf(const View& view, const std::string& url, const GError* error) {
        LoadError failure;
        failure.url = url;
        failure.host = WebAddress::host(url).value_or(std::string());
        if (view.timedOut) {
            failure.failure = LoadFailure::TIMED_OUT;
            return failure;
        }
        if (view.untrusted) {
            failure.failure = LoadFailure::UNTRUSTED_CERTIFICATE;
            return failure;
        }
        // Only the view's own stop is a stop: the network layer's cancel is a failure.
        if (error == nullptr || error->domain == WEBKIT_POLICY_ERROR ||
            g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            error->domain == WEBKIT_DOWNLOAD_ERROR) {
            return std::nullopt;
        }
        failure.reason = error->message == nullptr ? std::string() : std::string(error->message);
        if (error->domain == G_RESOLVER_ERROR) {
            failure.failure = LoadFailure::NAME_NOT_FOUND;
        } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
            failure.failure = LoadFailure::CONNECTION_REFUSED;
        } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
            failure.failure = LoadFailure::TIMED_OUT;
        } else if (error->domain == G_TLS_ERROR) {
            failure.failure = LoadFailure::UNTRUSTED_CERTIFICATE;
        } else {
            failure.failure = LoadFailure::OTHER;
        }
        Log::d(TAG, std::string("load failed: ") + g_quark_to_string(error->domain) + " " +
                        std::to_string(error->code));
        return failure;
    }

    // A content load that has not finished within the time-out is stopped
    // and fails as timed out.
    void startLoadTimer(const ViewId& id, View& view) {
        stopLoadTimer(view);
        if (options_.loadTimeout.count() <= 0) {
            return;
        }
        auto* target = new std::pair<std::weak_ptr<Impl>, ViewId>(weak_from_this(), id);
        view.loadTimer = g_timeout_add_full(
            G_PRIORITY_DEFAULT, static_cast<guint>(options_.loadTimeout.count()),
            [](gpointer data) -> gboolean {
                auto* held = static_cast<std::pair<std::weak_ptr<Impl>, ViewId>*>(data);
                if (auto self = held->first.lock()) {
                    if (View* late = self->find(held->second)) {
                        late->loadTimer = 0;
                        late->timedOut = true;
                        webkit_web_view_stop_loading(late->widget);
                    }
                }
                return G_SOURCE_REMOVE;
            },
            target, [](gpointer data) { delete static_cast<std::pair<std::weak_ptr<Impl>, ViewId>*>(data); });
    }

    static void stopLoadTimer(View& view) {
        if (view.loadTimer != 0) {
            g_source_remove(view.loadTimer);
            view.loadTimer = 0;
        }
    }

    void showError(const ViewId& id, const std::string& failedUrl, const std::string& html) {
        View* view = id == CONTROL_VIEW ? nullptr : find(id);
        if (view == nullptr) {
            return;
        }
        view->errorPage = failedUrl;
        webkit_web_view_load_alternate_html(view->widget, html.c_str(), failedUrl.c_str(), nullptr);
    }

    static gboolean onExternalCloseRequest(GtkWindow*, gpointer data) {
        static_cast<Impl*>(data)->closeExternal(true);
        return TRUE;
    }

    static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer data) {
        std::shared_ptr<Impl> self = static_cast<std::weak_ptr<Impl>*>(data)->lock();
        GError* error = nullptr;
        if (!self || webkit_uri_scheme_request_get_web_view(request) != self->controlWidget()) {
            error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "refused");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        const char* uri = webkit_uri_scheme_request_get_uri(request);
        SchemeAnswer answer;
        answer.refused = true;
        SchemeHandler handler = self->handlers().scheme;
        if (handler) {
            try {
                answer = handler(std::string(CONTROL_VIEW), uri == nullptr ? std::string() : std::string(uri));
            } catch (const std::exception& failure) {
                Log::e(TAG, std::string("scheme handler failed: ") + failure.what());
                answer = SchemeAnswer{};
                answer.refused = true;
            }
        }
        if (answer.refused) {
            error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "refused");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
            return;
        }
        if (!answer.mimeType) {
            answer.body.clear();
        }
        GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
        GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
        WebKitURISchemeResponse* response =
            webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
        if (answer.mimeType) {
            webkit_uri_scheme_response_set_content_type(response, answer.mimeType->c_str());
        }
        if (answer.noStore) {
            SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
            soup_message_headers_append(headers, "Cache-Control", "no-store");
            webkit_uri_scheme_response_set_http_headers(response, headers);
        }
        webkit_uri_scheme_request_finish_with_response(request, response);
        g_object_unref(response);
        g_object_unref(stream);
        g_bytes_unref(bytes);
    }

    static void deleteWeak(gpointer data) { delete static_cast<std::weak_ptr<Impl>*>(data); }

    bool decide(const ViewId& id, const Navigation& navigation) {
        NavigationHandler handler = handlers().navigation;
        if (!handler) {
            return true;
        }
        try {
            return handler(id, navigation);
        } catch (const std::exception& error) {
            Log::e(TAG, std::string("navigation handler failed: ") + error.what());
        } catch (...) {
            Log::e(TAG, "navigation handler failed");
        }
        return false;
    }

    void notify(const PageHandler& handler, const ViewId& id, const std::string& url) {
        if (!handler) {
            return;
        }
        try {
            handler(id, url);
        } catch (const std::exception& error) {
            Log::e(TAG, std::string("page handler failed: ") + error.what());
        } catch (...) {
            Log::e(TAG, "page handler failed");
        }
    }

    WebKitWebView* controlWidget() {
        View* view = find(std::string(CONTROL_VIEW));
        return view == nullptr ? nullptr : view->widget;
    }

    struct Handlers {
        SchemeHandler scheme;
        NavigationHandler navigation;
        PageHandler started;
        PageHandler loaded;
    };

    Handlers handlers() {
        std::lock_guard<std::mutex> lock(mutex_);
        return handlers_;
    }

    WebLayout getLayout() {
        std::lock_guard<std::mutex> lock(mutex_);
        return layout_;
    }

    Options options_;
    std::mutex mutex_;  // handlers_, layout_, lastUrls_, current_, external_ flag
    Handlers handlers_;
    WebLayout layout_;
    std::map<ViewId, std::string> lastUrls_;
    std::optional<ViewId> current_;

    // UI thread only.
    std::map<ViewId, View> views_;
    std::map<WebKitWebView*, ViewId> ids_;
    std::map<WebKitUserContentManager*, WebKitWebView*> managers_;
    WebKitWebContext* controlContext_ = nullptr;
    WebKitNetworkSession* controlSession_ = nullptr;
    WebKitWebContext* contentContext_ = nullptr;
    WebKitNetworkSession* contentSession_ = nullptr;
    WebKitNetworkSession* keyedSession_ = nullptr;
    GtkWindow* window_ = nullptr;
    std::vector<GTlsCertificate*> authorities_;
    GtkWidget* box_ = nullptr;
    GtkWidget* stack_ = nullptr;
    // How tall the control view's page is, as it last said; 0 before it has.
    std::int32_t controlPageHeight_ = 0;
    // Reloads of the control page after its process ended, since it last loaded.
    int controlRestarts_ = 0;
    static constexpr int MAX_CONTROL_RESTARTS = 3;
    GtkWindow* external_ = nullptr;
    std::function<void()> externalClosed_;
};

GtkWebHost::GtkWebHost() : GtkWebHost(Options{}) {}

GtkWebHost::GtkWebHost(Options options) : impl_(std::make_shared<Impl>(std::move(options))) {
    GtkUiThread::ensureStarted();
    auto impl = impl_;
    GtkUiThread::runAndWait([impl] { impl->build(); });
}

GtkWebHost::~GtkWebHost() {
    auto impl = impl_;
    {
        // No callback reaches the owner once it is going.
        std::lock_guard<std::mutex> lock(impl->mutex_);
        impl->handlers_ = Impl::Handlers{};
    }
    try {
        GtkUiThread::runAndWait([impl] { impl->destroy(); });
    } catch (...) {
        Log::e(TAG, "closing the web views failed");
    }
}

void GtkWebHost::setSchemeHandler(SchemeHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->handlers_.scheme = std::move(handler);
}

void GtkWebHost::setNavigationHandler(NavigationHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->handlers_.navigation = std::move(handler);
}

void GtkWebHost::setPageStartedHandler(PageHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->handlers_.started = std::move(handler);
}

void GtkWebHost::setPageLoadedHandler(PageHandler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    impl_->handlers_.loaded = std::move(handler);
}

void GtkWebHost::addWebEventListener(const ViewId& view, std::string_view event, WebEventListener listener) {
    auto impl = impl_;
    GtkUiThread::post([impl, view, event = std::string(event), listener = std::move(listener)]() mutable {
        impl->addListener(view, event, std::move(listener));
    });
}

void GtkWebHost::setUserAgent(const ViewId& view, const std::string& userAgent) {
    auto impl = impl_;
    // The engine takes only a valid header value and keeps its own otherwise.
    GtkUiThread::post([impl, view, agent = UserAgentHeader::engineValue(userAgent)] {
        if (Impl::View* target = impl->find(view)) {
            WebKitSettings* settings = webkit_web_view_get_settings(target->widget);
            webkit_settings_set_user_agent(settings, agent.c_str());
            const char* taken = webkit_settings_get_user_agent(settings);
            if (taken == nullptr || agent != taken) {
                Log::e(TAG, "the engine refused the user agent of view " + view);
            }
        }
    });
}

void GtkWebHost::loadUrl(const ViewId& view, const std::string& url) {
    if (!VornDirectiveScheme::mayLoad(url)) {
        // Never handed to the engine: it would open files and other schemes.
        Log::e(TAG, "refused to load " + LogRedact::url(url));
        return;
    }
    auto impl = impl_;
    GtkUiThread::post([impl, view, url] { impl->load(view, url); });
}

void GtkWebHost::loadHtml(const ViewId& view, const std::string& html) {
    auto impl = impl_;
    GtkUiThread::post([impl, view, html] {
        if (Impl::View* target = impl->find(view)) {
            Impl::navigate(*target, [html](Impl::View& shown) {
                shown.htmlPending = true;
                webkit_web_view_load_html(shown.widget, html.c_str(), nullptr);
            });
        }
    });
}

void GtkWebHost::addContentView(const ViewId& tab) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex_);
        if (!impl_->current_ && tab != CONTROL_VIEW) {
            impl_->current_ = tab;
        }
    }
    auto impl = impl_;
    GtkUiThread::post([impl, tab] {
        impl->addContent(tab);
        std::optional<ViewId> current;
        {
            std::lock_guard<std::mutex> lock(impl->mutex_);
            current = impl->current_;
        }
        if (current == tab) {
            impl->selectContent(tab);
        }
    });
}

void GtkWebHost::selectContentView(const ViewId& tab) {
    if (tab == CONTROL_VIEW) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(impl_->mutex_);
        impl_->current_ = tab;
    }
    auto impl = impl_;
    GtkUiThread::post([impl, tab] { impl->selectContent(tab); });
}

void GtkWebHost::removeContentView(const ViewId& tab) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex_);
        if (impl_->current_ == tab) {
            impl_->current_.reset();
        }
        impl_->lastUrls_.erase(tab);
    }
    auto impl = impl_;
    GtkUiThread::post([impl, tab] { impl->removeContent(tab); });
}

std::optional<WebHost::ViewId> GtkWebHost::currentContentView() {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    return impl_->current_;
}

std::optional<std::string> GtkWebHost::getUrl(const ViewId& view) {
    std::lock_guard<std::mutex> lock(impl_->mutex_);
    auto it = impl_->lastUrls_.find(view);
    if (it == impl_->lastUrls_.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::optional<std::string> GtkWebHost::getTitle(const ViewId& view) {
    std::optional<std::string> title;
    auto impl = impl_;
    GtkUiThread::runAndWait([&] {
        if (Impl::View* target = impl->find(view)) {
            if (const char* text = webkit_web_view_get_title(target->widget)) {
                title = std::string(text);
            }
        }
    });
    return title;
}

OptBytes GtkWebHost::getCertificate(const ViewId& view) {
    OptBytes der;
    auto impl = impl_;
    GtkUiThread::runAndWait([&] {
        Impl::View* target = impl->find(view);
        if (target == nullptr) {
            return;
        }
        GTlsCertificate* certificate = nullptr;
        GTlsCertificateFlags errors{};
        if (!webkit_web_view_get_tls_info(target->widget, &certificate, &errors) || certificate == nullptr) {
            return;
        }
        GByteArray* bytes = nullptr;
        g_object_get(certificate, "certificate", &bytes, nullptr);
        if (bytes != nullptr) {
            der = Bytes(bytes->data, bytes->data + bytes->len);
            g_byte_array_unref(bytes);
        }
    });
    return der;
}

std::optional<WebHost::LoadError> GtkWebHost::getLoadError(const ViewId& view) {
    std::optional<LoadError> error;
    auto impl = impl_;
    GtkUiThread::runAndWait([&] {
        if (Impl::View* target = impl->find(view)) {
            error = target->loadError;
        }
    });
    return error;
}

void GtkWebHost::showErrorPage(const ViewId& view, const std::string& failedUrl, const std::string& html) {
    auto impl = impl_;
    GtkUiThread::post([impl, view, failedUrl, html] { impl->showError(view, failedUrl, html); });
}

void GtkWebHost::executeScript(const ViewId& view, const std::string& script) {
    auto impl = impl_;
    GtkUiThread::post([impl, view, script] {
        if (Impl::View* target = impl->find(view)) {
            webkit_web_view_evaluate_javascript(target->widget, script.c_str(), -1, nullptr, nullptr, nullptr,
                                                nullptr, nullptr);
        }
    });
}

void GtkWebHost::reload(const ViewId& view) {
    auto impl = impl_;
    GtkUiThread::post([impl, view] {
        if (Impl::View* target = impl->find(view)) {
            Impl::navigate(*target, [](Impl::View& shown) { webkit_web_view_reload(shown.widget); });
        }
    });
}

void GtkWebHost::clearCookiesAndCache() {
    auto impl = impl_;
    GtkUiThread::post([impl] {
        for (WebKitNetworkSession* session : {impl->contentSession_, impl->keyedSession_}) {
            WebKitWebsiteDataManager* data = webkit_network_session_get_website_data_manager(session);
            webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
        }
    });
}

void GtkWebHost::applyDisplayMode(DisplayMode mode) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex_);
        impl_->layout_.apply(mode);
    }
    auto impl = impl_;
    GtkUiThread::post([impl] { impl->applyLayout(); });
}

void GtkWebHost::setLayout(const WebLayout& layout) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex_);
        impl_->layout_ = layout;
    }
    auto impl = impl_;
    GtkUiThread::post([impl] { impl->applyLayout(); });
}

WebLayout GtkWebHost::getLayout() {
    return impl_->getLayout();
}

void GtkWebHost::openExternalView(const std::string& url, std::function<void()> closed) {
    auto impl = impl_;
    GtkUiThread::post([impl, url, closed = std::move(closed)]() mutable { impl->openExternal(url, std::move(closed)); });
}

bool GtkWebHost::isUiThread() {
    return GtkUiThread::isCurrent();
}

void GtkWebHost::runOnUiThread(std::function<void()> task) {
    GtkUiThread::post(std::move(task));
}

void GtkWebHost::runOnUiThreadAndWait(std::function<void()> task) {
    GtkUiThread::runAndWait(task);
}

std::optional<std::string> GtkWebHost::evaluate(const ViewId& view, const std::string& script,
                                                std::chrono::milliseconds limit) {
    if (GtkUiThread::isCurrent()) {
        throw std::logic_error("evaluate waits for the UI thread");
    }
    auto result = std::make_shared<std::promise<std::optional<std::string>>>();
    auto future = result->get_future();
    auto impl = impl_;
    GtkUiThread::post([impl, view, script, result] {
        Impl::View* target = impl->find(view);
        if (target == nullptr) {
            result->set_value(std::nullopt);
            return;
        }
        auto* holder = new std::shared_ptr<std::promise<std::optional<std::string>>>(result);
        webkit_web_view_evaluate_javascript(
            target->widget, script.c_str(), -1, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* outcome, gpointer data) {
                auto* promise = static_cast<std::shared_ptr<std::promise<std::optional<std::string>>>*>(data);
                GError* error = nullptr;
                JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
                (*promise)->set_value(takeText(value, error));
                delete promise;
            },
            holder);
    });
    if (future.wait_for(limit) != std::future_status::ready) {
        return std::nullopt;
    }
    return future.get();
}

void GtkWebHost::callAsync(const ViewId& view, const std::string& body,
                           std::function<void(std::optional<std::string>)> done) {
    auto impl = impl_;
    GtkUiThread::post([impl, view, body, done = std::move(done)]() mutable {
        Impl::View* target = impl->find(view);
        if (target == nullptr) {
            done(std::nullopt);
            return;
        }
        using Done = std::function<void(std::optional<std::string>)>;
        webkit_web_view_call_async_javascript_function(
            target->widget, body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
            [](GObject* source, GAsyncResult* outcome, gpointer data) {
                std::unique_ptr<Done> callback(static_cast<Done*>(data));
                GError* error = nullptr;
                JSCValue* value =
                    webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
                (*callback)(takeText(value, error));
            },
            new Done(std::move(done)));
    });
}

void GtkWebHost::allowCertificateForLoopbackHost(const std::string& pem, const std::string& host) {
    if (!isLoopbackHost(host)) {
        throw std::invalid_argument("only a loopback host may have a certificate of its own");
    }
    auto impl = impl_;
    GtkUiThread::runAndWait([&] {
        GError* error = nullptr;
        GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
        if (certificate == nullptr) {
            const std::string reason = error == nullptr ? "unreadable" : error->message;
            if (error != nullptr) {
                g_error_free(error);
            }
            throw std::invalid_argument("certificate not readable: " + reason);
        }
        for (WebKitNetworkSession* session : {impl->contentSession_, impl->keyedSession_}) {
            webkit_network_session_allow_tls_certificate_for_host(session, certificate, host.c_str());
        }
        g_object_unref(certificate);
    });
}

void GtkWebHost::trustAuthorityForLoopbackHosts(const std::string& pem) {
    auto impl = impl_;
    GtkUiThread::runAndWait([&] {
        GError* error = nullptr;
        GList* certificates = g_tls_certificate_list_new_from_file(pem.c_str(), &error);
        if (error != nullptr) {
            const std::string reason = error->message;
            g_error_free(error);
            throw std::invalid_argument("certificate authority not readable: " + reason);
        }
        if (certificates == nullptr) {
            throw std::invalid_argument("no certificate in " + pem);
        }
        for (GList* item = certificates; item != nullptr; item = item->next) {
            impl->authorities_.push_back(G_TLS_CERTIFICATE(item->data));
        }
        g_list_free(certificates);
    });
}

void GtkWebHost::closeExternalView() {
    auto impl = impl_;
    GtkUiThread::runAndWait([impl] { impl->closeExternal(true); });
}

bool GtkWebHost::externalViewOpen() {
    bool open = false;
    auto impl = impl_;
    GtkUiThread::runAndWait([&] { open = impl->external_ != nullptr; });
    return open;
}

std::int32_t GtkWebHost::windowCount() {
    std::int32_t count = 0;
    GtkUiThread::runAndWait([&] { count = static_cast<std::int32_t>(g_list_model_get_n_items(gtk_window_get_toplevels())); });
    return count;
}

bool GtkWebHost::saveSnapshot(const ViewId& view, const std::string& pngFile, std::chrono::milliseconds limit) {
    if (GtkUiThread::isCurrent()) {
        throw std::logic_error("saveSnapshot waits for the UI thread");
    }
    struct Job {
        std::string file;
        std::promise<bool> done;
    };
    auto job = std::make_shared<Job>();
    job->file = pngFile;
    auto future = job->done.get_future();
    auto impl = impl_;
    GtkUiThread::post([impl, view, job] {
        Impl::View* target = impl->find(view);
        if (target == nullptr) {
            job->done.set_value(false);
            return;
        }
        webkit_web_view_get_snapshot(
            target->widget, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* source, GAsyncResult* outcome, gpointer data) {
                auto* held = static_cast<std::shared_ptr<Job>*>(data);
                GError* error = nullptr;
                GdkTexture* texture = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), outcome, &error);
                bool saved = false;
                if (error != nullptr) {
                    g_error_free(error);
                } else if (texture != nullptr) {
                    saved = gdk_texture_save_to_png(texture, (*held)->file.c_str());
                    g_object_unref(texture);
                }
                (*held)->done.set_value(saved);
                delete held;
            },
            new std::shared_ptr<Job>(job));
    });
    if (future.wait_for(limit) != std::future_status::ready) {
        return false;
    }
    return future.get();
}

GtkWindow* GtkWebHost::window() { return impl_->window_; }

WebKitNetworkSession* GtkWebHost::contentSession() { return impl_->contentSession_; }

WebKitNetworkSession* GtkWebHost::keyedSession() { return impl_->keyedSession_; }

}  // namespace vorn
