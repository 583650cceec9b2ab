#include "lib/router.h"

#include <memory>
#include <utility>

#include "lib/capability.h"
#include "lib/commands.h"
#include "store/json_errors.h"
#include "store/json_value.h"
#include "store/json_writer.h"

namespace quorvel {
namespace {

constexpr char kOpen[] = "open";
constexpr char kSave[] = "save";
constexpr char kMessage[] = "message";

// Reads the fields of one argument object; the first failure is kept and the
// rest of the reads are skipped.
class FieldReader {
 public:
  FieldReader(std::string_view command, std::string_view key, const JsonValue* object)
      : command_(command), key_(key), object_(object) {}

  void flag(std::string_view field, bool& out) {
    const JsonValue* v = present(field);
    if (v == nullptr) return;
    if (!v->is_bool()) return fail(invalid_type_message(describe_found(*v), "a boolean"));
    out = v->as_bool();
  }

  void text(std::string_view field, std::optional<std::string>& out) {
    const JsonValue* v = present(field);
    if (v == nullptr) return;
    if (!v->is_string()) return fail(invalid_type_message(describe_found(*v), "a string"));
    out = v->as_string();
  }

  void filters(std::string_view field, std::vector<FileFilter>& out) {
    const JsonValue* v = present(field);
    if (v == nullptr) return;
    if (!v->is_array()) return fail(invalid_type_message(describe_found(*v), "a sequence"));
    for (const JsonValue& f : v->as_array()) {
      if (!f.is_object()) return fail(invalid_type_message(describe_found(f), "struct DialogFilter"));
      const JsonValue* name = f.find("name");
      const JsonValue* extensions = f.find("extensions");
      if (name == nullptr) return fail(missing_field_message("name"));
      if (!name->is_string()) return fail(invalid_type_message(describe_found(*name), "a string"));
      if (extensions == nullptr) return fail(missing_field_message("extensions"));
      if (!extensions->is_array()) return fail(invalid_type_message(describe_found(*extensions), "a sequence"));
      FileFilter filter{name->as_string(), {}};
      for (const JsonValue& e : extensions->as_array()) {
        if (!e.is_string()) return fail(invalid_type_message(describe_found(e), "a string"));
        filter.extensions.push_back(e.as_string());
      }
      out.push_back(std::move(filter));
    }
  }

  bool ok() const { return !error_.has_value(); }
  std::string error() const { return invalid_args(key_, command_, *error_); }

 private:
  const JsonValue* present(std::string_view field) const {
    if (error_ || object_ == nullptr) return nullptr;
    const JsonValue* v = object_->find(field);
    return v == nullptr || v->is_null() ? nullptr : v;
  }
  void fail(std::string reason) { error_ = std::move(reason); }

  std::string_view command_;
  std::string_view key_;
  const JsonValue* object_;
  std::optional<std::string> error_;
};

// The `options` object of open and save: absent or null means defaults.
Result<const JsonValue*> options_object(const Payload& args, std::string_view command, std::string_view what) {
  if (args.json() == nullptr) {
    return Result<const JsonValue*>::error(invalid_args("options", command, bytes_payload(command, "options")));
  }
  const JsonValue* options = args.json()->find("options");
  if (options == nullptr || options->is_null()) return static_cast<const JsonValue*>(nullptr);
  if (!options->is_object()) {
    return Result<const JsonValue*>::error(
        invalid_args("options", command, invalid_type_message(describe_found(*options), what)));
  }
  return options;
}

}  // namespace

Result<OpenDialogOptions> decode_open_options(const Payload& args) {
  auto object = options_object(args, kOpen, "struct OpenDialogOptions");
  if (!object.ok()) return Result<OpenDialogOptions>::error(object.error());
  OpenDialogOptions options;
  FieldReader read(kOpen, "options", object.value());
  read.flag("multiple", options.multiple);
  read.flag("directory", options.directory);
  read.text("title", options.title);
  read.text("defaultPath", options.default_path);
  read.filters("filters", options.filters);
  if (!read.ok()) return Result<OpenDialogOptions>::error(read.error());
  return options;
}

Result<SaveDialogOptions> decode_save_options(const Payload& args) {
  auto object = options_object(args, kSave, "struct SaveDialogOptions");
  if (!object.ok()) return Result<SaveDialogOptions>::error(object.error());
  SaveDialogOptions options;
  FieldReader read(kSave, "options", object.value());
  read.text("title", options.title);
  read.text("defaultPath", options.default_path);
  read.filters("filters", options.filters);
  if (!read.ok()) return Result<SaveDialogOptions>::error(read.error());
  return options;
}

Result<MessageDialogOptions> decode_message_options(const Payload& args) {
  ArgReader reader(kMessage, args);
  auto message = reader.text("message");
  if (!message.ok()) return Result<MessageDialogOptions>::error(message.error());
  auto title = reader.optional_text("title");
  if (!title.ok()) return Result<MessageDialogOptions>::error(title.error());
  auto kind = reader.optional_text("kind");
  if (!kind.ok()) return Result<MessageDialogOptions>::error(kind.error());
  MessageDialogOptions options{message.value(), title.value(), MessageKind::kInfo};
  if (kind.value()) {
    const std::string& k = *kind.value();
    if (k == "warning") {
      options.kind = MessageKind::kWarning;
    } else if (k == "error") {
      options.kind = MessageKind::kError;
    } else if (k != "info") {
      return Result<MessageDialogOptions>::error(invalid_args(
          "kind", kMessage, "unknown variant `" + k + "`, expected one of `info`, `warning`, `error`"));
    }
  }
  return options;
}

Router::Router(CommandHandler commands, DialogFacility* dialogs)
    : commands_(std::move(commands)), dialogs_(dialogs) {}

void Router::route(std::string_view name, const Payload& args, const CommandContext& context,
                   Reply reply) const {
  if (is_builtin_operation(name)) {
    switch (capability_grant(name)) {
      case Grant::kNone: return reply(Answer::failure(not_allowed(name)));
      case Grant::kUnsupported: return reply(Answer::failure(not_supported(name)));
      case Grant::kDialog: return dialog(name, args, std::move(reply));
    }
  }
  if (auto answer = commands_(name, args, context)) return reply(*std::move(answer));
  reply(Answer::failure(command_not_found(name)));
}

Answer Router::route_now(std::string_view name, const Payload& args, const CommandContext& context) const {
  std::optional<Answer> out;
  route(name, args, context, [&out](Answer answer) { out = std::move(answer); });
  return *std::move(out);
}

void Router::dialog(std::string_view name, const Payload& args, Reply reply) const {
  const std::string_view operation = name.substr(name.find('|') + 1);
  if (operation == kOpen) {
    auto options = decode_open_options(args);
    if (!options.ok()) return reply(Answer::failure(options.error()));
    if (dialogs_ == nullptr) return reply(Answer::failure(not_supported(name)));
    const bool multiple = options.value().multiple;
    dialogs_->open(options.value(), [reply, multiple](DialogFacility::Chosen chosen) {
      if (!chosen || chosen->empty()) return reply(Answer::success("null"));
      std::string json;
      if (multiple) {
        json += '[';
        for (std::size_t i = 0; i < chosen->size(); ++i) {
          if (i > 0) json += ',';
          append_json_string(json, (*chosen)[i]);
        }
        json += ']';
      } else {
        append_json_string(json, chosen->front());
      }
      reply(Answer::success(std::move(json)));
    });
  } else if (operation == kSave) {
    auto options = decode_save_options(args);
    if (!options.ok()) return reply(Answer::failure(options.error()));
    if (dialogs_ == nullptr) return reply(Answer::failure(not_supported(name)));
    dialogs_->save(options.value(), [reply](std::optional<std::string> path) {
      if (!path) return reply(Answer::success("null"));
      std::string json;
      append_json_string(json, *path);
      reply(Answer::success(std::move(json)));
    });
  } else {
    auto options = decode_message_options(args);
    if (!options.ok()) return reply(Answer::failure(options.error()));
    if (dialogs_ == nullptr) return reply(Answer::failure(not_supported(name)));
    dialogs_->message(options.value(), [reply] { reply(Answer::success("null")); });
  }
}

}  // namespace quorvel
