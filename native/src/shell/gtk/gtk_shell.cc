// The desktop shell on GTK 3 and WebKitGTK 4.1.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lib/answer_parts.h"
#include "lib/app_page.h"
#include "lib/page_calls.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/gtk_dialogs.h"
#include "shell/shell.h"
#include "store/json_writer.h"

namespace quorvel::shell {
namespace {

constexpr char kShellName[] = "webkitgtk";
constexpr char kHandlerName[] = "quorvel";
constexpr int kIconSize = 32;
constexpr double kPrintMarginMm = 16;
constexpr char kPartGone[] = R"({"err":"the rest of the answer is no longer held"})";

// Carries an answer's text back through the script message's reply.
class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ScriptReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  // Made from the text's bytes, which the value takes over: the C-string
  // form converts through UTF-16 and holds the window four to five times as
  // long (a 27 MB snapshot list: ~230 ms against ~50 ms).
  void send(std::string text) {
    auto* owned = new std::string(std::move(text));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               +[](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    JSCValue* value = jsc_value_new_string_from_bytes(context_, bytes);
    g_bytes_unref(bytes);
    webkit_script_message_reply_return_value(reply_, value);
    g_object_unref(value);
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Whether the machine has a GPU that Mesa can render on: a DRM render node.
bool has_render_node() {
  GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
  if (dir == nullptr) return false;
  bool found = false;
  while (const char* name = g_dir_read_name(dir)) {
    if (g_str_has_prefix(name, "renderD")) found = true;
  }
  g_dir_close(dir);
  return found;
}

// Without a GPU, WebKit's default of painting through GL runs on Mesa's
// software rasteriser, which first compiles every shader the page's first
// frame needs: seconds before anything shows. WebKit's CPU painter shows the
// same page as fast as a bare one. Read by the web processes, which inherit
// the environment, so this must run before the first one starts; a choice
// already in the environment stands.
void paint_on_cpu_without_gpu() {
  if (!has_render_node()) g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
}

// A web address that no program could be started for: the page hears of it
// as a window event and shows it, where a click would otherwise do nothing.
void tell_page_open_failed(WebKitWebView* view, const char* uri, const char* message) {
  // JSON strings, which JavaScript reads alike.
  std::string script = "window.dispatchEvent(new CustomEvent(\"quorvel:open-failed\", {detail: {address: ";
  append_json_string(script, uri);
  script += ", message: ";
  append_json_string(script, message);
  script += "}}))";
  webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

// Hands a web address to the desktop's program for it. GTK's own call
// reports success once the launch has begun and drops a later failure, so
// the launch is made here and its end awaited; the view is held until then.
void open_outside(WebKitWebView* view, const char* uri) {
  struct Launch {
    WebKitWebView* view;
    std::string uri;
  };
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(GTK_WIDGET(view)));
  gdk_app_launch_context_set_timestamp(context, GDK_CURRENT_TIME);
  auto* launch = new Launch{WEBKIT_WEB_VIEW(g_object_ref(view)), uri};
  g_app_info_launch_default_for_uri_async(
      uri, G_APP_LAUNCH_CONTEXT(context), nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          tell_page_open_failed(launch->view, launch->uri.c_str(),
                                error != nullptr ? error->message : "no program could be started");
          g_clear_error(&error);
        }
        g_object_unref(launch->view);
      },
      launch);
  g_object_unref(context);
}

class GtkShell;

class GtkShellWindow : public Window {
 public:
  GtkShellWindow(std::string label, GtkWidget* window, WebKitWebView* view)
      : label_(std::move(label)), window_(window), view_(view) {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view_);
    g_signal_connect(inspector, "closed", G_CALLBACK(+[](WebKitWebInspector*, gpointer self) {
                       static_cast<GtkShellWindow*>(self)->devtools_open_ = false;
                     }),
                     this);
  }

  const std::string& label() const override { return label_; }

  Status set_title(const std::string& title) override {
    gtk_window_set_title(GTK_WINDOW(window_), title.c_str());
    return Status();
  }

  Result<bool> is_devtools_open() override { return devtools_open_; }

  void open_devtools() override {
    // Developer extras only from the first toggle on: no "Inspect Element" before.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
    webkit_web_inspector_show(webkit_web_view_get_inspector(view_));
    devtools_open_ = true;
  }

  void close_devtools() override {
    webkit_web_inspector_close(webkit_web_view_get_inspector(view_));
    devtools_open_ = false;
  }

  WebKitWebView* view() const { return view_; }
  GtkWidget* widget() const { return window_; }

 private:
  std::string label_;
  GtkWidget* window_;
  WebKitWebView* view_;
  bool devtools_open_ = false;
};

class GtkShell : public DesktopShell {
 public:
  explicit GtkShell(ShellConfig config) : config_(std::move(config)) {}

  ~GtkShell() override {
    if (window_ != nullptr) gtk_widget_destroy(window_->widget());
    if (content_manager_ != nullptr) g_object_unref(content_manager_);
    if (context_ != nullptr) g_object_unref(context_);
  }

  std::string_view name() const override { return kShellName; }

  void set_setup(SetupStep setup) override { setup_ = std::move(setup); }
  void set_page_call_handler(PageCallHandler handler) override { handler_ = std::move(handler); }

  Window* window(std::string_view label) override {
    return window_ != nullptr && window_->label() == label ? window_.get() : nullptr;
  }

  DialogFacility& dialogs() override { return dialogs_; }

  void post(std::function<void()> task) override {
    // An idle source, never run at once: tasks keep the order they were queued in.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        +[](gpointer task) {
          (*static_cast<std::function<void()>*>(task))();
          return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)), +[](gpointer task) { delete static_cast<std::function<void()>*>(task); });
  }

  Result<int> run() override {
    auto created = create_window();
    if (!created.ok()) return Result<int>::error(created.message());
    if (setup_) {
      Status status = setup_();
      if (!status.ok()) {
        gtk_widget_destroy(window_->widget());
        return Result<int>::error(status.message());
      }
    }
    setup_done_ = true;
    gtk_main();
    if (failure_) return Result<int>::error(*failure_);
    return 0;
  }

  void end_with_failure(std::string text) override {
    failure_ = std::move(text);
    if (window_ != nullptr) {
      gtk_widget_destroy(window_->widget());  // quits the loop
    } else {
      gtk_main_quit();
    }
  }

 private:
  Status create_window() {
    paint_on_cpu_without_gpu();
    WebKitWebsiteDataManager* data =
        config_.storage_dir.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", config_.storage_dir.c_str(), "base-cache-directory",
                                              (std::string(g_get_user_cache_dir()) + "/" + config_.identifier).c_str(),
                                              nullptr);
    context_ = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context_, kAppScheme, &GtkShell::serve_file, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
    if (config_.allow_automation) {
      webkit_web_context_set_automation_allowed(context_, TRUE);
      g_signal_connect(context_, "automation-started", G_CALLBACK(&GtkShell::on_automation_started), this);
    }

    content_manager_ = webkit_user_content_manager_new();
    const std::string pattern = app_address("*");
    const char* allow[] = {pattern.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(bridge_script(bridge_key_, name()).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content_manager_, script);
    webkit_user_script_unref(script);
    if (!config_.test_script.empty()) {
      script = webkit_user_script_new(config_.test_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
      webkit_user_content_manager_add_script(content_manager_, script);
      webkit_user_script_unref(script);
    }
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content_manager_, kHandlerName,
                                                                               nullptr)) {
      return Status::error("the page's message channel could not be registered");
    }
    g_signal_connect(content_manager_, "script-message-with-reply-received::quorvel",
                     G_CALLBACK(&GtkShell::on_page_call), this);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!config_.window.title.empty()) gtk_window_set_title(GTK_WINDOW(window), config_.window.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config_.window.width, config_.window.height);
    if (config_.window_icon_rgba != nullptr) {
      GdkPixbuf* icon = gdk_pixbuf_new_from_data(config_.window_icon_rgba, GDK_COLORSPACE_RGB, TRUE, 8, kIconSize,
                                                 kIconSize, kIconSize * 4, nullptr, nullptr);
      gtk_window_set_icon(GTK_WINDOW(window), icon);
      g_object_unref(icon);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                              content_manager_, "is-controlled-by-automation",
                                              config_.allow_automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // The page paints its own background; until its first frame is painted the
    // window's shows through, not a white one that flashes before a dark page.
    const GdkRGBA transparent = {0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &transparent);
    g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
    // A page that loads anew never asks for the rest of an earlier page's answers.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                       if (event == WEBKIT_LOAD_STARTED) static_cast<GtkShell*>(self)->parts_.clear();
                     }),
                     this);
    g_signal_connect(view, "print", G_CALLBACK(&GtkShell::on_print), nullptr);
    g_signal_connect(view, "create", G_CALLBACK(&GtkShell::on_create), nullptr);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    if (config_.allow_automation) {
      // A WebDriver session that ends closes its browsing context: end the program.
      g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    }

    window_ = std::make_unique<GtkShellWindow>(config_.window.label, window, view);
    dialogs_.set_parent(GTK_WINDOW(window));
    g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* shell = static_cast<GtkShell*>(self);
                       shell->window_.reset();
                       if (shell->setup_done_) gtk_main_quit();
                     }),
                     this);

    webkit_web_view_load_uri(view, app_address(config_.window.page).c_str());
    gtk_widget_show_all(window);
    return Status();
  }

  static void serve_file(WebKitURISchemeRequest* request, gpointer self) {
    const auto* shell = static_cast<const GtkShell*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const PackagedFile* file = nullptr;
    if (uri != nullptr && is_app_address(uri) && path != nullptr) {
      file = shell->config_.files.find(std::string_view(path) == "/" || *path == '\0' ? "/index.html" : path);
    }
    GInputStream* stream;
    WebKitURISchemeResponse* response;
    if (file != nullptr) {
      stream = g_memory_input_stream_new_from_data(file->data, static_cast<gssize>(file->size), nullptr);
      response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->size));
      const std::string type(file->content_type);
      webkit_uri_scheme_response_set_content_type(response, type.c_str());
      webkit_uri_scheme_response_set_status(response, 200, nullptr);
    } else {
      static constexpr char kNotFound[] = "not found";
      stream = g_memory_input_stream_new_from_data(kNotFound, sizeof kNotFound - 1, nullptr);
      response = webkit_uri_scheme_response_new(stream, sizeof kNotFound - 1);
      webkit_uri_scheme_response_set_content_type(response, "text/plain");
      webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    }
    // The type goes into the headers too, where the page's fetch() reads it.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Security-Policy", kContentSecurityPolicy);
    soup_message_headers_replace(headers, "Content-Type", file != nullptr ? std::string(file->content_type).c_str()
                                                                          : "text/plain");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // The text of a property of a posted object, or none.
  static std::optional<std::string> text_property(JSCValue* object, const char* name) {
    if (!jsc_value_is_object(object)) return std::nullopt;
    JSCValue* property = jsc_value_object_get_property(object, name);
    std::optional<std::string> text;
    if (jsc_value_is_string(property)) {
      gchar* chars = jsc_value_to_string(property);
      text = std::string(chars);
      g_free(chars);
    }
    g_object_unref(property);
    return text;
  }

  static gboolean on_page_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    auto responder = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
    GtkShellWindow* window = shell->window_.get();
    if (window == nullptr || !shell->handler_) return TRUE;  // being torn down
    const char* address = webkit_web_view_get_uri(window->view());
    // The bridge's key is known only to the bridge, which runs in the app page's main frame alone.
    const CallSource source{address != nullptr ? address : "", text_property(value, "key") == shell->bridge_key_};
    if (!refuse_caller(source)) {
      if (std::optional<std::string> token = text_property(value, "more")) {
        std::optional<std::string> part = shell->parts_.next(*token);
        responder->send(part ? std::move(*part) : std::string(kPartGone));
        return TRUE;
      }
    }
    Deliver deliver = [responder, shell](std::string text) { responder->send(shell->parts_.first(std::move(text))); };
    shell->handler_(*window, source, text_property(value, "request"), std::move(deliver));
    return TRUE;
  }

  static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* shell = static_cast<GtkShell*>(self);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string page = app_address(shell->config_.window.page);
    const Navigation navigation =
        decide_navigation(uri != nullptr ? uri : "", page, webkit_navigation_action_is_user_gesture(action));
    // No second window ever opens: a link that asks for one is decided like any other.
    if (navigation == Navigation::kLoad && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    if (navigation == Navigation::kOpenOutside && shell->config_.open_links) open_outside(view, uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // No second window: target=_blank links are decided in decide-policy.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

  static gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer) {
    GtkPageSetup* setup = webkit_print_operation_get_page_setup(operation);
    GtkPageSetup* copy = setup != nullptr ? gtk_page_setup_copy(setup) : gtk_page_setup_new();
    gtk_page_setup_set_top_margin(copy, kPrintMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(copy, kPrintMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(copy, kPrintMarginMm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(copy, kPrintMarginMm, GTK_UNIT_MM);
    webkit_print_operation_set_page_setup(operation, copy);
    g_object_unref(copy);
    return FALSE;
  }

  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, static_cast<GtkShell*>(self)->config_.identifier.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer self) {
                       auto* shell = static_cast<GtkShell*>(self);
                       return shell->window_ ? shell->window_->view() : nullptr;
                     }),
                     self);
  }

  ShellConfig config_;
  SetupStep setup_;
  PageCallHandler handler_;
  GtkDialogs dialogs_;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  const std::string bridge_key_ = new_bridge_key();
  AnswerParts parts_;
  std::unique_ptr<GtkShellWindow> window_;
  bool setup_done_ = false;
  std::optional<std::string> failure_;
};

}  // namespace

Result<std::unique_ptr<DesktopShell>> create_shell(ShellConfig config) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return Result<std::unique_ptr<DesktopShell>>::error("cannot open the display");
  }
  return std::unique_ptr<DesktopShell>(std::make_unique<GtkShell>(std::move(config)));
}

}  // namespace quorvel::shell
