#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

#include "store/json_writer.h"
#include "store/plan_json.h"

namespace quorvel {
namespace {

// Where a writer's bytes go: into a string, or only counted, so that a large
// plan's text is written into one buffer of about the right size instead of
// one that grows (and faults in fresh pages) again and again.
class StringSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void operator+=(char c) { out_ += c; }
  void operator+=(std::string_view s) { out_ += s; }
  void append(const char* s, std::size_t n) { out_.append(s, n); }
  void append(std::size_t n, char c) { out_.append(n, c); }
  void string(std::string_view s) { append_json_string(out_, s); }
  void number(double d) { append_json_double(out_, d); }
  void number(std::int64_t i) { append_json_int(out_, i); }
  void number(std::uint64_t u) { append_json_uint(out_, u); }

 private:
  std::string& out_;
};

// Counts exactly, except that escapes are not counted and numbers are
// counted at their longest.
class CountingSink {
 public:
  void operator+=(char) { ++size_; }
  void operator+=(std::string_view s) { size_ += s.size(); }
  void append(const char*, std::size_t n) { size_ += n; }
  void append(std::size_t n, char) { size_ += n; }
  void string(std::string_view s) { size_ += s.size() + 2; }
  void number(double) { size_ += 24; }
  void number(std::int64_t) { size_ += 20; }
  void number(std::uint64_t) { size_ += 20; }
  std::size_t size() const { return size_; }

 private:
  std::size_t size_ = 0;
};

// Writes records in either form. `level_` is the nesting level of the
// container being filled; `first_` is true until it holds an element.
template <bool kPretty, typename Sink>
class Writer {
 public:
  explicit Writer(Sink& out) : out_(out) {}

  void write(const Node& v) {
    open('{');
    key("id"), int_value(v.id);
    key("parent_id"), optional_value(v.parent_id);
    key("order"), int_value(v.order);
    key("title"), string_value(v.title);
    key("roles"), write(v.roles);
    key("guesstimate_days"), optional_value(v.guesstimate_days);
    key("note"), optional_value(v.note);
    key("placed_at"), optional_value(v.placed_at);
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
    key("label"), optional_value(v.label);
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
    key("part"), optional_value(v.part);
    key("stage"), optional_value(v.stage);
    key("who"), optional_value(v.who);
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
    key("schema_version"), out_.number(std::uint64_t{v.schema_version});
    close('}');
  }

  void write(const std::string& s) { out_.string(s); }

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
    if constexpr (kPretty) new_line();
  }

  void new_line() {
    // Records nest seven levels at most, so the one line break and indent
    // comes from a fixed buffer.
    static constexpr std::string_view kBreak =
        "\n                                                                ";
    std::size_t width = 1 + 2 * static_cast<std::size_t>(level_);
    if (width <= kBreak.size()) {
      out_.append(kBreak.data(), width);
    } else {
      out_ += '\n';
      out_.append(width - 1, ' ');
    }
  }

  // Field names are plain ASCII, so they need no escaping.
  template <std::size_t N>
  void key(const char (&name)[N]) {
    separate();
    char buf[N + 3];
    buf[0] = '"';
    std::memcpy(buf + 1, name, N - 1);
    buf[N] = '"';
    buf[N + 1] = ':';
    buf[N + 2] = ' ';
    out_.append(buf, kPretty ? N + 3 : N + 2);
  }

  void open(char bracket) {
    out_ += bracket;
    ++level_;
    first_ = true;
  }

  void close(char bracket) {
    --level_;
    if (kPretty && !first_) new_line();
    out_ += bracket;
    first_ = false;
  }

  void int_value(std::int64_t i) { out_.number(i); }
  void bool_value(bool b) { out_ += b ? "true" : "false"; }
  void string_value(const std::string& s) { out_.string(s); }
  template <typename T>
  void optional_value(const std::optional<T>& v) {
    if (!v) {
      out_ += "null";
    } else if constexpr (std::is_same_v<T, std::string>) {
      out_.string(*v);
    } else {
      out_.number(*v);
    }
  }

  Sink& out_;
  int level_ = 0;
  bool first_ = true;
};

template <bool kPretty, typename T>
std::string write(const T& v) {
  CountingSink counter;
  Writer<kPretty, CountingSink>(counter).write(v);
  std::string out;
  out.reserve(counter.size());
  StringSink sink(out);
  Writer<kPretty, StringSink>(sink).write(v);
  return out;
}

template <typename T>
std::string compact(const T& v) {
  return write<false>(v);
}

}  // namespace

std::string write_contents_pretty(const Contents& contents) { return write<true>(contents); }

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
std::string to_compact_json(const std::vector<std::string>& v) { return compact(v); }
std::string to_compact_json(const std::string& v) { return compact(v); }
std::string to_compact_json(const char* v) { return compact(std::string(v)); }
std::string to_compact_json(bool v) { return v ? "true" : "false"; }
std::string compact_null() { return "null"; }

}  // namespace quorvel
