/*
 * Stores JSON objects as vectors of members and turns values into compact JSON text or into
 * phrases for error messages. An object is in one of two states, told apart by document_order_:
 * sorted by key with each key once, or in document order with repeats kept. Lookup and insertion
 * choose bisection or a front-to-back scan by that flag.
 */
#include "kavrin_model/json/value.hpp"

#include <algorithm>

#include "kavrin_model/json/quoted.hpp"
#include "kavrin_model/json/write.hpp"

namespace kavrin_model::json {

Object Object::from_members(std::vector<Member> members) {
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.key < b.key; });
  // Of equal keys, the stable sort keeps document order; the last one stays.
  Object out;
  out.members_.reserve(members.size());
  for (auto& m : members) {
    if (!out.members_.empty() && out.members_.back().key == m.key) {
      // For b:1, a:2, b:3 the sort gives a:2, b:1, b:3, and here 3 replaces 1.
      out.members_.back().value = std::move(m.value);
    } else {
      out.members_.push_back(std::move(m));
    }
  }
  return out;
}

Object Object::in_document_order(std::vector<Member> members) {
  Object out;
  out.members_ = std::move(members);
  // Without this flag find would bisect an unsorted vector and miss members.
  out.document_order_ = true;
  return out;
}

// The answer points into the member vector, so a later insert_or_assign may leave it dangling.
const Value* Object::find(std::string_view key) const {
  if (document_order_) {
    for (const Member& m : members_) {
      if (m.key == key) return &m.value;
    }
    return nullptr;
  }
  auto it = std::lower_bound(members_.begin(), members_.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  // lower_bound gives the first key not less than the one sought, which may be a different key or
  // the end.
  return it != members_.end() && it->key == key ? &it->value : nullptr;
}

void Object::insert_or_assign(std::string key, Value value) {
  if (document_order_) {
    for (Member& m : members_) {
      if (m.key == key) {
        // Only the first of repeated keys changes, the same one find answers; later repeats stay.
        m.value = std::move(value);
        return;
      }
    }
    members_.push_back(Member{std::move(key), std::move(value)});
    return;
  }
  auto it = std::lower_bound(members_.begin(), members_.end(), key,
                             [](const Member& m, std::string_view k) { return m.key < k; });
  if (it != members_.end() && it->key == key) {
    it->value = std::move(value);
  } else {
    // Inserting at the bound keeps the keys sorted, as the next bisection needs.
    members_.insert(it, Member{std::move(key), std::move(value)});
  }
}

// Appends to `out` and calls itself for each nested value, so stack use grows with depth. Members
// go out in stored order, repeats included.
void write_value(std::string& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += *value.as_bool() ? "true" : "false"; return;
    case Value::Kind::Number: {
      const Number& n = *value.as_number();
      if (n.kind == Number::Kind::Unsigned) write_u64(out, n.u);
      else if (n.kind == Number::Kind::Signed) write_i64(out, n.i);
      else write_f64(out, n.f);
      return;
    }
    case Value::Kind::String: write_string(out, *value.as_string()); return;
    case Value::Kind::Array: {
      out += '[';
      bool first = true;
      for (const Value& item : *value.as_array()) {
        if (!first) out += ',';
        first = false;
        write_value(out, item);
      }
      out += ']';
      return;
    }
    case Value::Kind::Object: {
      out += '{';
      bool first = true;
      for (const Member& m : *value.as_object()) {
        if (!first) out += ',';
        first = false;
        write_string(out, m.key);
        out += ':';
        write_value(out, m.value);
      }
      out += '}';
      return;
    }
  }
}

std::string describe_number(const Number& number) {
  std::string out;
  switch (number.kind) {
    case Number::Kind::Unsigned: out = "integer `"; write_u64(out, number.u); break;
    case Number::Kind::Signed: out = "integer `"; write_i64(out, number.i); break;
    // Unlike write_f64, which writes null for them, display_f64 names NaN and infinities; a whole
    // float keeps its point, as in `2.0`.
    case Number::Kind::Float: out = "floating point `" + display_f64(number.f); break;
  }
  out += '`';
  return out;
}

std::string describe(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return *value.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Kind::Number: return describe_number(*value.as_number());
    case Value::Kind::String: return "string " + quoted(*value.as_string());
    case Value::Kind::Array: return "sequence";
    case Value::Kind::Object: return "map";
  }
  return "null";
}

}  // namespace kavrin_model::json
