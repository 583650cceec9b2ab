#ifndef QUORVEL_SHELL_GTK_GTK_DIALOGS_H_
#define QUORVEL_SHELL_GTK_GTK_DIALOGS_H_

#include <gtk/gtk.h>

#include "lib/dialogs.h"

namespace quorvel::shell {

// Native dialogs on GTK: file choosers through GtkFileChooserNative (the
// desktop's portal where there is one), answered from their response signal,
// so the window stays live and no nested main loop runs.
class GtkDialogs : public DialogFacility {
 public:
  // The window the dialogs belong to; may change, may be null.
  void set_parent(GtkWindow* parent) { parent_ = parent; }

  void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) override;
  void save(const SaveDialogOptions& options, std::function<void(std::optional<std::string>)> done) override;
  void message(const MessageDialogOptions& options, std::function<void()> done) override;

 private:
  GtkWindow* parent_ = nullptr;
};

}  // namespace quorvel::shell

#endif  // QUORVEL_SHELL_GTK_GTK_DIALOGS_H_
