#include <string>

#include "store/json_writer.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

// Writes records in either form. `level_` is the nesting level of the
// container being filled; `first_` is true until it holds an element.
template <bool kPretty>
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void write(const Node& v) {
    open('{');
    key("id"), int_value(v.id);
    key("parent_id"), optional_int(v.parent_id);
    key("order"), int_value(v.order);
    key("title"), string_value(v.title);
    key("roles"), write(v.roles);
    key("guesstimate_days");
    if (v.guesstimate_days) {
      append_json_double(out_, *v.guesstimate_days);
    } else {
      out_ += "null";
    }
    key("note"), optional_string(v.note);
    key("placed_at"), optional_string(v.placed_at);
    close('}');
  }

  void write(const Milestone& v) {
    open('{');
    key("id"), int_value(v.id);
    key("title"), string_value(v.title);
    key("date"), string_value(v.date);
    close('}');
  }

  void write(const DateRange& v) {
    open('{');
    key("from"), string_value(v.from);
    key("to"), string_value(v.to);
    close('}');
  }

  void write(const Person& v) {
    open('{');
    key("id"), int_value(v.id);
    key("name"), string_value(v.name);
    key("roles"), write(v.roles);
    key("blocks"), write(v.blocks);
    close('}');
  }

  void write(const Tier& v) {
    open('{');
    key("name"), string_value(v.name);
    key("short"), string_value(v.short_);
    key("note"), string_value(v.note);
    close('}');
  }

  void write(const PlanData& v) {
    open('{');
    key("nodes"), write(v.nodes);
    key("milestones"), write(v.milestones);
    key("people"), write(v.people);
    key("tiers"), write(v.tiers);
    key("respect_weekends"), bool_value(v.respect_weekends);
    key("note"), string_value(v.note);
    close('}');
  }

  void write(const Snapshot& v) {
    open('{');
    key("id"), int_value(v.id);
    key("taken_at"), int_value(v.taken_at);
    key("label"), optional_string(v.label);
    key("data"), write(v.data);
    close('}');
  }

  void write(const PrintSettings& v) {
    open('{');
    key("rows"), string_value(v.rows);
    key("layout"), string_value(v.layout);
    key("density"), string_value(v.density);
    key("tier"), string_value(v.tier);
    key("days"), string_value(v.days);
    key("page_per_phase"), bool_value(v.page_per_phase);
    key("roles"), bool_value(v.roles);
    key("dates"), bool_value(v.dates);
    key("notes"), bool_value(v.notes);
    key("ticks"), bool_value(v.ticks);
    key("milestones"), bool_value(v.milestones);
    key("plan_note"), bool_value(v.plan_note);
    key("part"), optional_int(v.part);
    key("stage"), optional_int(v.stage);
    key("who"), optional_string(v.who);
    close('}');
  }

  void write(const Contents& v) {
    open('{');
    key("next_id"), int_value(v.next_id);
    key("nodes"), write(v.nodes);
    key("milestones"), write(v.milestones);
    key("people"), write(v.people);
    key("snapshots"), write(v.snapshots);
    key("tiers"), write(v.tiers);
    key("respect_weekends"), bool_value(v.respect_weekends);
    key("note"), string_value(v.note);
    key("auto_snapshot_on_restore"), bool_value(v.auto_snapshot_on_restore);
    key("print"), write(v.print);
    key("schema_version"), append_json_uint(out_, v.schema_version);
    close('}');
  }

  void write(const std::string& s) { append_json_string(out_, s); }

  template <typename T>
  void write(const std::vector<T>& list) {
    open('[');
    for (const T& element : list) {
      separate();
      write(element);
    }
    close(']');
  }

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
    if constexpr (kPretty) {
      out_ += '\n';
      out_.append(2 * static_cast<std::size_t>(level_), ' ');
    }
  }

  // Field names are plain ASCII, so they need no escaping.
  void key(std::string_view name) {
    separate();
    out_ += '"';
    out_ += name;
    out_ += kPretty ? "\": " : "\":";
  }

  void open(char bracket) {
    out_ += bracket;
    ++level_;
    first_ = true;
  }

  void close(char bracket) {
    --level_;
    if (kPretty && !first_) {
      out_ += '\n';
      out_.append(2 * static_cast<std::size_t>(level_), ' ');
    }
    out_ += bracket;
    first_ = false;
  }

  void int_value(std::int64_t i) { append_json_int(out_, i); }
  void bool_value(bool b) { out_ += b ? "true" : "false"; }
  void string_value(const std::string& s) { append_json_string(out_, s); }
  void optional_int(const std::optional<std::int64_t>& i) {
    if (i) {
      append_json_int(out_, *i);
    } else {
      out_ += "null";
    }
  }
  void optional_string(const std::optional<std::string>& s) {
    if (s) {
      append_json_string(out_, *s);
    } else {
      out_ += "null";
    }
  }

  std::string& out_;
  int level_ = 0;
  bool first_ = true;
};

template <typename T>
std::string compact(const T& v) {
  std::string out;
  Writer<false>(out).write(v);
  return out;
}

}  // namespace

std::string write_contents_pretty(const Contents& contents) {
  std::string out;
  Writer<true>(out).write(contents);
  return out;
}

std::string to_compact_json(const Node& v) { return compact(v); }
std::string to_compact_json(const Milestone& v) { return compact(v); }
std::string to_compact_json(const Person& v) { return compact(v); }
std::string to_compact_json(const DateRange& v) { return compact(v); }
std::string to_compact_json(const Tier& v) { return compact(v); }
std::string to_compact_json(const Snapshot& v) { return compact(v); }
std::string to_compact_json(const PrintSettings& v) { return compact(v); }
std::string to_compact_json(const PlanData& v) { return compact(v); }
std::string to_compact_json(const Contents& v) { return compact(v); }
std::string to_compact_json(const std::vector<Node>& v) { return compact(v); }
std::string to_compact_json(const std::vector<Milestone>& v) { return compact(v); }
std::string to_compact_json(const std::vector<Person>& v) { return compact(v); }
std::string to_compact_json(const std::vector<DateRange>& v) { return compact(v); }
std::string to_compact_json(const std::vector<Tier>& v) { return compact(v); }
std::string to_compact_json(const std::vector<Snapshot>& v) { return compact(v); }
std::string to_compact_json(const std::vector<PrintSettings>& v) { return compact(v); }
std::string to_compact_json(const std::vector<PlanData>& v) { return compact(v); }
std::string to_compact_json(const std::vector<Contents>& v) { return compact(v); }
std::string to_compact_json(const std::vector<std::string>& v) { return compact(v); }
std::string to_compact_json(const std::string& v) { return compact(v); }
std::string to_compact_json(const char* v) { return compact(std::string(v)); }
std::string to_compact_json(bool v) { return v ? "true" : "false"; }
std::string compact_null() { return "null"; }

}  // namespace quorvel
