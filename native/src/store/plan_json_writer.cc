#include <array>
#include <cstddef>
#include <utility>
#include <optional>
#include <string>
#include <type_traits>

#include "store/json_writer.h"
#include "store/plan_json.h"
#include "store/plan_json_fields.h"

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

// A field's key as written, quoted and followed by ": " (the compact form
// leaves the space out); made at compile time, so that writing it is one
// copy of a known length. Field names are plain ASCII and need no escaping.
template <typename R, std::size_t I>
struct KeyText {
  static constexpr std::string_view kName = kFieldNames<R>[I];
  static constexpr auto kText = [] {
    std::array<char, kName.size() + 4> text{};
    text[0] = '"';
    for (std::size_t i = 0; i < kName.size(); ++i) text[i + 1] = kName[i];
    text[kName.size() + 1] = '"';
    text[kName.size() + 2] = ':';
    text[kName.size() + 3] = ' ';
    return text;
  }();
};

// Writes records in either form. `level_` is the nesting level of the
// container being filled; `first_` is true until it holds an element.
template <bool kPretty, typename Sink>
class Writer {
 public:
  explicit Writer(Sink& out) : out_(out) {}

  template <typename R>
    requires kIsRecord<R>
  void write(const R& v) {
    open('{');
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((key(KeyText<R, I>::kText), value(member<I>(v))), ...);
    }(std::make_index_sequence<kFieldCount<R>>());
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

  // `text` is the quoted key followed by ": ". Out of line: inlined into
  // every record's writer, GCC calls the general string append for each key
  // instead of the short copy it makes here.
  template <std::size_t N>
  [[gnu::noinline]] void key(const std::array<char, N>& text) {
    separate();
    out_.append(text.data(), kPretty ? N : N - 1);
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

  void value(std::int64_t i) { out_.number(i); }
  void value(std::int32_t i) { out_.number(std::int64_t{i}); }
  void value(std::uint32_t u) { out_.number(std::uint64_t{u}); }
  void value(double d) { out_.number(d); }
  void value(bool b) { out_ += b ? "true" : "false"; }
  void value(const std::string& s) { out_.string(s); }
  template <typename T>
  void value(const std::optional<T>& v) {
    if (v) {
      value(*v);
    } else {
      out_ += "null";
    }
  }
  template <typename T>
  void value(const std::vector<T>& list) {
    write(list);
  }
  template <typename R>
    requires kIsRecord<R>
  void value(const R& v) {
    write(v);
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
