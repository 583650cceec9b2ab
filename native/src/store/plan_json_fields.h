#ifndef QUORVEL_STORE_PLAN_JSON_FIELDS_H_
#define QUORVEL_STORE_PLAN_JSON_FIELDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "store/records.h"

// Each record's JSON form, written once: its fields in declared order with
// their keys and what a missing key gives. The plan reader, the argument
// readers and the writer all walk these tables.
namespace quorvel {

enum class Missing { kRequired, kNone, kDefault };

template <typename R, typename T>
struct Field {
  using Record = R;
  using Type = T;
  std::string_view name;
  T R::*member;
  Missing missing;
};

template <typename R, typename T>
constexpr Field<R, T> field(std::string_view name, T R::*member, Missing missing) {
  return {name, member, missing};
}

// A field that R holds in a base: named as R's own.
template <typename R, typename T, typename Base>
constexpr Field<R, T> field_of(std::string_view name, T Base::*member, Missing missing) {
  return {name, static_cast<T R::*>(member), missing};
}

// Specialised for each record below: kStruct names it in messages ("struct
// Node"), kFields holds its fields.
template <typename R>
struct Shape;

template <typename R>
inline constexpr bool kIsRecord = false;

#define QUORVEL_RECORD(R, ...)                                 \
  template <>                                                 \
  struct Shape<R> {                                           \
    static constexpr std::string_view kStruct = "struct " #R; \
    static constexpr auto kFields = std::make_tuple(__VA_ARGS__);\
  };                                                          \
  template <>                                                 \
  inline constexpr bool kIsRecord<R> = true;

constexpr Missing kReq = Missing::kRequired;
constexpr Missing kNone = Missing::kNone;
constexpr Missing kDef = Missing::kDefault;

QUORVEL_RECORD(DateRange, field("from", &DateRange::from, kReq), field("to", &DateRange::to, kReq))

QUORVEL_RECORD(Node, field("id", &Node::id, kReq), field("parent_id", &Node::parent_id, kNone),
               field("order", &Node::order, kReq), field("title", &Node::title, kReq),
               field("roles", &Node::roles, kReq), field("guesstimate_days", &Node::guesstimate_days, kNone),
               field("note", &Node::note, kNone), field("placed_at", &Node::placed_at, kNone))

QUORVEL_RECORD(Milestone, field("id", &Milestone::id, kReq), field("title", &Milestone::title, kReq),
               field("date", &Milestone::date, kReq))

QUORVEL_RECORD(Person, field("id", &Person::id, kReq), field("name", &Person::name, kReq),
               field("roles", &Person::roles, kReq), field("blocks", &Person::blocks, kReq))

QUORVEL_RECORD(Tier, field("name", &Tier::name, kDef), field("short", &Tier::short_, kDef),
               field("note", &Tier::note, kDef))

QUORVEL_RECORD(PlanData, field("nodes", &PlanData::nodes, kReq), field("milestones", &PlanData::milestones, kReq),
               field("people", &PlanData::people, kReq), field("tiers", &PlanData::tiers, kReq),
               field("respect_weekends", &PlanData::respect_weekends, kReq),
               field("note", &PlanData::note, kReq))

QUORVEL_RECORD(Snapshot, field("id", &Snapshot::id, kReq), field("taken_at", &Snapshot::taken_at, kReq),
               field("label", &Snapshot::label, kNone), field("data", &Snapshot::data, kReq))

QUORVEL_RECORD(PrintSettings, field("rows", &PrintSettings::rows, kDef),
               field("layout", &PrintSettings::layout, kDef), field("density", &PrintSettings::density, kDef),
               field("tier", &PrintSettings::tier, kDef), field("days", &PrintSettings::days, kDef),
               field("page_per_phase", &PrintSettings::page_per_phase, kDef),
               field("roles", &PrintSettings::roles, kDef), field("dates", &PrintSettings::dates, kDef),
               field("notes", &PrintSettings::notes, kDef), field("ticks", &PrintSettings::ticks, kDef),
               field("milestones", &PrintSettings::milestones, kDef),
               field("plan_note", &PrintSettings::plan_note, kDef), field("part", &PrintSettings::part, kDef),
               field("stage", &PrintSettings::stage, kDef), field("who", &PrintSettings::who, kDef))

QUORVEL_RECORD(Contents, field("next_id", &Contents::next_id, kDef),
               field_of<Contents>("nodes", &PlanData::nodes, kDef),
               field_of<Contents>("milestones", &PlanData::milestones, kDef),
               field_of<Contents>("people", &PlanData::people, kDef), field("snapshots", &Contents::snapshots, kDef),
               field_of<Contents>("tiers", &PlanData::tiers, kDef),
               field_of<Contents>("respect_weekends", &PlanData::respect_weekends, kDef),
               field_of<Contents>("note", &PlanData::note, kDef),
               field("auto_snapshot_on_restore", &Contents::auto_snapshot_on_restore, kDef),
               field("print", &Contents::print, kDef), field("schema_version", &Contents::schema_version, kDef))

#undef QUORVEL_RECORD

template <typename R>
inline constexpr std::size_t kFieldCount = std::tuple_size_v<decltype(Shape<R>::kFields)>;

// The keys of R's fields, in declared order.
template <typename R>
inline constexpr auto kFieldNames = std::apply(
    [](const auto&... f) { return std::array<std::string_view, sizeof...(f)>{f.name...}; }, Shape<R>::kFields);

// What a missing key gives for each of R's fields, in declared order.
template <typename R>
inline constexpr auto kFieldMissing = std::apply(
    [](const auto&... f) { return std::array<Missing, sizeof...(f)>{f.missing...}; }, Shape<R>::kFields);

// Whether an array form may end before R's last field: only when every
// missing field takes its default.
template <typename R>
constexpr bool short_array_takes_defaults() {
  for (Missing m : kFieldMissing<R>) {
    if (m != Missing::kDefault) return false;
  }
  return true;
}

// The first required field of R whose bit is clear in `seen`, or kFieldCount.
template <typename R>
std::size_t first_missing(std::uint32_t seen) {
  for (std::size_t i = 0; i < kFieldCount<R>; ++i) {
    if (kFieldMissing<R>[i] == Missing::kRequired && !(seen & (1u << i))) return i;
  }
  return kFieldCount<R>;
}

// One entry per field of R: `Entry::template at<I>` for field I, so that a
// field found at run time (by its key or position) is handled through one
// indirect call.
template <typename R, typename Entry>
inline constexpr auto kFieldTable = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array{&Entry::template at<I>...};
}(std::make_index_sequence<kFieldCount<R>>());

// The member of `record` that R's field I names.
template <std::size_t I, typename R>
auto& member(R& record) {
  return record.*(std::get<I>(Shape<std::remove_const_t<R>>::kFields).member);
}

// "struct Node with 8 elements": an array form that ends too early.
template <typename R>
std::string too_short_text() {
  return std::string(Shape<R>::kStruct) + " with " + std::to_string(kFieldCount<R>) + " elements";
}

}  // namespace quorvel

#endif  // QUORVEL_STORE_PLAN_JSON_FIELDS_H_
