#ifndef QUORVEL_LIB_DIALOGS_H_
#define QUORVEL_LIB_DIALOGS_H_

#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the page may ask of the shell's native dialogs, and the facility a
// desktop backend implements. Paths are UTF-8.
namespace quorvel {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; matched in any letter case
};

struct OpenDialogOptions {
  bool multiple = false;
  bool directory = false;
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
};

struct SaveDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;  // a proposed name, or a path
  std::vector<FileFilter> filters;
};

enum class MessageKind { kInfo, kWarning, kError };

struct MessageDialogOptions {
  std::string message;
  std::optional<std::string> title;
  MessageKind kind = MessageKind::kInfo;
};

// Each call shows its dialog and returns at once; `done` runs once, later,
// on the event loop's thread, when the user has answered.
class DialogFacility {
 public:
  // None when cancelled; otherwise one path, or several with `multiple`.
  using Chosen = std::optional<std::vector<std::string>>;

  virtual ~DialogFacility() = default;
  virtual void open(const OpenDialogOptions& options, std::function<void(Chosen)> done) = 0;
  // A path the dialog answers has been confirmed for overwriting.
  virtual void save(const SaveDialogOptions& options,
                    std::function<void(std::optional<std::string>)> done) = 0;
  virtual void message(const MessageDialogOptions& options, std::function<void()> done) = 0;
};

}  // namespace quorvel

#endif  // QUORVEL_LIB_DIALOGS_H_
