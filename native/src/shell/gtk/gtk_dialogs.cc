#include "shell/gtk/gtk_dialogs.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/gtk/file_patterns.h"

namespace quorvel::shell {
namespace {

// Paths from GTK are in the file-name encoding; the page gets UTF-8.
std::string path_as_utf8(const char* filename) {
  gchar* utf8 = g_filename_to_utf8(filename, -1, nullptr, nullptr, nullptr);
  if (utf8 == nullptr) utf8 = g_filename_display_name(filename);
  std::string out(utf8);
  g_free(utf8);
  return out;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& ext : f.extensions) {
      gtk_file_filter_add_pattern(filter, ext == "*" ? "*" : any_case_pattern(ext).c_str());
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

void set_default_path(GtkFileChooser* chooser, const std::optional<std::string>& path, bool saving) {
  if (!path || path->empty()) return;
  gchar* local = g_filename_from_utf8(path->c_str(), -1, nullptr, nullptr, nullptr);
  if (local == nullptr) return;
  if (g_file_test(local, G_FILE_TEST_IS_DIR)) {
    gtk_file_chooser_set_current_folder(chooser, local);
  } else if (saving) {
    gchar* dir = g_path_get_dirname(local);
    gchar* base = g_path_get_basename(local);
    if (g_path_is_absolute(local) && g_file_test(dir, G_FILE_TEST_IS_DIR)) {
      gtk_file_chooser_set_current_folder(chooser, dir);
    }
    gchar* name = g_filename_to_utf8(base, -1, nullptr, nullptr, nullptr);
    if (name != nullptr) gtk_file_chooser_set_current_name(chooser, name);
    g_free(name);
    g_free(dir);
    g_free(base);
  } else if (g_file_test(local, G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(chooser, local);
  }
  g_free(local);
}

// One native chooser in flight; freed when the user has answered.
struct ChooserCall {
  std::function<void(std::optional<std::vector<std::string>>)> done;
};

void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* call = static_cast<ChooserCall*>(data);
  std::optional<std::vector<std::string>> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f != nullptr; f = f->next) {
      paths.push_back(path_as_utf8(static_cast<const char*>(f->data)));
      g_free(f->data);
    }
    g_slist_free(files);
    if (!paths.empty()) chosen = std::move(paths);
  }
  auto done = std::move(call->done);
  delete call;
  g_object_unref(dialog);
  done(std::move(chosen));
}

void run_chooser(GtkFileChooserNative* native, std::function<void(std::optional<std::vector<std::string>>)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
  auto* call = new ChooserCall{std::move(done)};
  g_signal_connect(native, "response", G_CALLBACK(on_chooser_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

}  // namespace

void GtkDialogs::open(const OpenDialogOptions& options, std::function<void(Chosen)> done) {
  const GtkFileChooserAction action =
      options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* fallback = options.directory ? "Open Folder" : "Open File";
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      options.title ? options.title->c_str() : fallback, parent_, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  add_filters(chooser, options.filters);
  set_default_path(chooser, options.default_path, false);
  run_chooser(native, std::move(done));
}

void GtkDialogs::save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) {
  GtkFileChooserNative* native = gtk_file_chooser_native_new(
      options.title ? options.title->c_str() : "Save File", parent_, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  add_filters(chooser, options.filters);
  set_default_path(chooser, options.default_path, true);
  run_chooser(native, [done = std::move(done)](Chosen chosen) {
    done(chosen ? std::optional<std::string>(chosen->front()) : std::nullopt);
  });
}

void GtkDialogs::message(const MessageDialogOptions& options, std::function<void()> done) {
  const GtkMessageType type = options.kind == MessageKind::kError     ? GTK_MESSAGE_ERROR
                              : options.kind == MessageKind::kWarning ? GTK_MESSAGE_WARNING
                                                                      : GTK_MESSAGE_INFO;
  const auto flags = static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT);
  GtkWidget* dialog =
      gtk_message_dialog_new(parent_, flags, type, GTK_BUTTONS_OK, "%s", options.message.c_str());
  // Untitled messages carry the window's title, the product name.
  const char* title = options.title ? options.title->c_str()
                      : parent_ != nullptr ? gtk_window_get_title(parent_)
                                           : nullptr;
  if (title != nullptr) gtk_window_set_title(GTK_WINDOW(dialog), title);
  auto* call = new std::function<void()>(std::move(done));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer data) {
                     auto* done = static_cast<std::function<void()>*>(data);
                     gtk_widget_destroy(GTK_WIDGET(d));
                     (*done)();
                     delete done;
                   }),
                   call);
  gtk_widget_show(dialog);
}

}  // namespace quorvel::shell
