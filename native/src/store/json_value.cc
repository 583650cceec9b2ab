#include "store/json_value.h"

#include <algorithm>
#include <limits>

#include "store/json_errors.h"

namespace quorvel {

JsonValue::JsonValue(std::uint64_t u) {
  if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    value_ = static_cast<std::int64_t>(u);
  } else {
    value_ = u;
  }
}

JsonValue::JsonValue(Object o) {
  auto strictly_ascending = [&o] {
    for (std::size_t i = 1; i < o.size(); ++i) {
      if (!(o[i - 1].key < o[i].key)) return false;
    }
    return true;
  };
  if (strictly_ascending()) {
    value_ = std::move(o);
    return;
  }
  // Stable, so equal keys keep their text order and the last one can win.
  std::stable_sort(o.begin(), o.end(),
                   [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; });
  Object unique;
  unique.reserve(o.size());
  for (JsonMember& m : o) {
    if (!unique.empty() && unique.back().key == m.key) {
      unique.back().value = std::move(m.value);
    } else {
      unique.push_back(std::move(m));
    }
  }
  value_ = std::move(unique);
}

double JsonValue::to_double() const {
  switch (kind()) {
    case Kind::kInt: return static_cast<double>(as_int());
    case Kind::kUint: return static_cast<double>(as_uint());
    case Kind::kDouble: return as_double();
    default: return 0;
  }
}

const JsonValue* JsonValue::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Object& members = as_object();
  auto it = std::lower_bound(members.begin(), members.end(), key,
                             [](const JsonMember& m, std::string_view k) { return m.key < k; });
  if (it == members.end() || it->key != key) return nullptr;
  return &it->value;
}

std::string describe_found(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::kNull: return found_null();
    case JsonValue::Kind::kBool: return found_bool(value.as_bool());
    case JsonValue::Kind::kInt: return found_integer(value.as_int());
    case JsonValue::Kind::kUint: return found_unsigned(value.as_uint());
    case JsonValue::Kind::kDouble: return found_float(value.as_double());
    case JsonValue::Kind::kString: return found_string(value.as_string());
    case JsonValue::Kind::kArray: return found_sequence();
    case JsonValue::Kind::kObject: return found_map();
  }
  return found_null();
}

}  // namespace quorvel
