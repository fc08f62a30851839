/*
 * Packs changes into one byte string in which a record leaves out much of what it has in common
 * with the record before. push_back writes a record against body_->tail, and read undoes it with a
 * Context that must pass through the same states, so both must take the fields in the same order.
 * Codes and refs live in side tables, and records carry their indexes. At every kStride-th change
 * the context starts afresh and the offset is marked, so operator[] can decode from a mark while
 * the iterator walks straight on.
 */
#include "kavrin_model/contract/change_list.hpp"

#include <bit>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "kavrin_model/fit.hpp"

namespace kavrin_model::contract {
namespace {

// The first byte of a record.
enum Flag : std::uint8_t {
  // A set kHas bit means that the part is in the record.
  kHasId = 1,
  kHasBoxA = 2,
  kHasBoxB = 4,
  // A set kSame bit means the opposite: the index is left out, and the reader keeps what it has.
  kSameKind = 8,
  kSameConfidence = 16,
  kSameRefs = 32,
  kSameUnitAndSeverity = 64,
};

// The second byte: the states of the values, before in the low half, after in the high one.
enum State : std::uint8_t { kFalse, kTrue, kNumber, kText, kUnknown, kEmpty };

// Where each number stands in Context::numbers.
constexpr std::size_t kBefore = 0, kAfter = 1, kBoxA = 2, kBoxB = 6;

constexpr std::size_t kIdDigits = 26;  // after the "f_", 17 bytes

using Bytes = std::vector<std::uint8_t>;

// Seven bits a byte, lowest first, with the top bit set on all but the last. 300 gives AC 02: 300
// & 127 is 44, plus 80 hex, then 300 >> 7 is 2.
void put_count(Bytes& out, std::uint64_t count) {
  for (; count >= 0x80; count >>= 7) out.push_back(static_cast<std::uint8_t>(count | 0x80));
  out.push_back(static_cast<std::uint8_t>(count));
}

std::uint64_t get_count(const std::uint8_t*& p) {
  std::uint64_t count = 0;
  for (int shift = 0;; shift += 7) {
    const std::uint8_t byte = *p++;
    count |= std::uint64_t{byte & 0x7Fu} << shift;
    if (byte < 0x80) return count;
  }
}

// A mask of the bytes in which the number's bits differ from `last`, then those bytes.
void put_number(Bytes& out, std::uint64_t& last, double number) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(number);
  const std::uint64_t differ = bits ^ last;
  last = bits;
  // The mask's place is taken first and filled in once the differing bytes are known. With last at
  // 0, 1.0 has the bits 3FF0000000000000, so bytes 6 and 7 differ: mask C0, then F0 and 3F. A
  // number equal to the last takes the single byte 0. Working on bits keeps NaN and -0.0 exact.
  const std::size_t at = out.size();
  out.push_back(0);
  std::uint8_t mask = 0;
  for (int k = 0; k < 8; ++k) {
    const auto byte = static_cast<std::uint8_t>(differ >> (8 * k));
    if (byte == 0) continue;
    mask |= static_cast<std::uint8_t>(1u << k);
    out.push_back(byte);
  }
  out[at] = mask;
}

double get_number(const std::uint8_t*& p, std::uint64_t& last) {
  std::uint64_t differ = 0;
  // mask & (mask - 1) clears the lowest set bit, so the bytes are taken in the order in which
  // put_number wrote them.
  for (unsigned mask = *p++; mask != 0; mask &= mask - 1) {
    differ |= std::uint64_t{*p++} << (8 * std::countr_zero(mask));
  }
  last ^= differ;
  return std::bit_cast<double>(last);
}

void put_text(Bytes& out, std::string_view text) {
  put_count(out, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

std::string_view get_text(const std::uint8_t*& p) {
  const auto size = static_cast<std::size_t>(get_count(p));
  const std::string_view text(reinterpret_cast<const char*>(p), size);
  p += size;
  return text;
}

// An id's base-32 characters, five bits each, the first in the highest bits.
void put_id(Bytes& out, std::string_view digits) {
  std::uint32_t pending = 0;
  int bits = 0;
  for (const char c : digits) {
    // a to z stand for 0 to 25 and 2 to 7 for 26 to 31; other characters must not get here.
    const auto digit = static_cast<std::uint32_t>(c >= 'a' ? c - 'a' : c - '2' + 26);
    pending = pending << 5 | digit;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(pending >> bits));
      pending &= (1u << bits) - 1;
    }
  }
  // 26 digits make 130 bits: 16 full bytes and 2 bits over, which go to the top of a 17th byte.
  if (bits > 0) out.push_back(static_cast<std::uint8_t>(pending << (8 - bits)));
}

ChangeId get_id(const std::uint8_t*& p) {
  char text[2 + kIdDigits] = {'f', '_'};
  std::uint32_t pending = 0;
  int bits = 0;
  for (std::size_t i = 0; i < kIdDigits; ++i) {
    if (bits < 5) {
      // Bits already used are shifted upwards and not cleared; the & 31 below picks out the five
      // that count.
      pending = pending << 8 | *p++;
      bits += 8;
    }
    bits -= 5;
    const std::uint32_t digit = pending >> bits & 31;
    text[2 + i] = static_cast<char>(digit < 26 ? 'a' + digit : '2' + digit - 26);
  }
  return ChangeId::made_again(std::string_view(text, sizeof text));
}

// The pointers are tested, not the values, so a number 0.0 is still kNumber.
State state_of(const CompactValue& value) {
  if (const bool* truth = value.truth()) return *truth ? kTrue : kFalse;
  if (value.number()) return kNumber;
  if (value.text()) return kText;
  return value.unknown() ? kUnknown : kEmpty;
}

void put_value(Bytes& out, std::uint64_t& last, const CompactValue& value) {
  // A truth value needs no bytes, as the state already tells true from false; unknown and empty
  // write nothing either.
  if (const double* number = value.number()) put_number(out, last, *number);
  else if (const std::string* text = value.text()) put_text(out, *text);
}

CompactValue get_value(const std::uint8_t*& p, std::uint64_t& last, unsigned state) {
  switch (state) {
    case kFalse: return Value{Value::Known{Scalar{false}}};
    case kTrue: return Value{Value::Known{Scalar{true}}};
    case kNumber: return Value{Value::Known{Scalar{get_number(p, last)}}};
    case kText: return Value{Value::Known{Scalar{std::string(get_text(p))}}};
    case kUnknown: return Value{Value::Unknown{}};
    default: break;
  }
  return Value{Value::Empty{}};
}

void put_box(Bytes& out, std::uint64_t* last, const OptionalBox& box) {
  if (box) {
    // Each coordinate is compared with the same coordinate of the last box present. An absent box
    // leaves the numbers untouched on both sides, writing and reading.
    for (std::size_t i = 0; i < 4; ++i) put_number(out, last[i], (*box)[i]);
  }
}

OptionalBox get_box(const std::uint8_t*& p, std::uint64_t* last, bool present) {
  if (!present) return std::nullopt;
  Box box;
  for (std::size_t i = 0; i < 4; ++i) box[i] = get_number(p, last[i]);
  return box;
}

}  // namespace

ChangeList::ChangeList(std::initializer_list<Change> changes) {
  for (const Change& change : changes) push_back(change);
}

ChangeList::ChangeList(const std::vector<Change>& changes) {
  for (const Change& change : changes) push_back(change);
}

ChangeList::const_iterator::const_iterator(const ChangeList* list, std::size_t index)
    : list_(list), index_(index) {
  read();
}

void ChangeList::const_iterator::read() {
  // The end iterator stops here, and so does begin() of an empty list, before body_ is used, which
  // is null until something is pushed.
  if (index_ >= list_->size_) return;
  // change_ is kept while the context is cleared, just as push_back clears its tail at the same
  // index.
  if (index_ % kStride == 0) context_ = Context{};
  list_->read(offset_, context_, change_);
}

ChangeList::const_iterator ChangeList::end() const { return {this, size_}; }

const Change ChangeList::operator[](std::size_t index) const {
  std::size_t offset = mark(index);
  Context context;
  Change change;
  // Rounds down to the start of the group and replays it up to the index, since a record means
  // nothing without those before it. Were kStride 32, index 40 would decode records 32 to 40. For
  // walking the whole list the iterator is cheaper.
  for (std::size_t i = index / kStride * kStride; i <= index; ++i) read(offset, context, change);
  return change;
}

std::uint32_t ChangeList::code_index(const Code& code) {
  std::vector<Code>& codes = body_->codes;
  // Kinds and confidence reasons share this table. Entries are only appended, so the indexes in
  // older records stay valid; the search is linear in the number of distinct codes.
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == code) return static_cast<std::uint32_t>(i);
  }
  codes.push_back(code);
  return static_cast<std::uint32_t>(codes.size() - 1);
}

std::uint32_t ChangeList::refs_index(const SourceRefs& refs) {
  std::vector<SourceRefs>& held = body_->refs;
  // Only the last entry is compared, so refs that come back after others are held a second time.
  if (held.empty() || !held.back().shares(refs)) held.push_back(refs);
  return static_cast<std::uint32_t>(held.size() - 1);
}

void ChangeList::push_back(const Change& change) {
  if (!body_) body_ = std::make_unique<Body>();
  Bytes& out = body_->bytes;
  if (size_ % kStride == 0) {
    // The first group starts at offset 0 and gets no mark, so marks[0] belongs to the second
    // group.
    if (size_ > 0) body_->marks.push_back(out.size());
    body_->tail = Context{};
  }
  Context& c = body_->tail;
  const std::uint32_t kind = code_index(change.kind);
  const std::uint32_t confidence = code_index(change.confidence_reason);
  const std::uint32_t refs = refs_index(change.source_refs);
  // Unit takes the low four bits and must stay below 16. Unit 4 with severity 2 gives 4 | 32 = 36,
  // and read gets back 36 & 15 = 4 and 36 >> 4 = 2.
  const auto unit_and_severity = static_cast<std::uint32_t>(change.unit) |
                                 static_cast<std::uint32_t>(change.severity) << 4;
  std::uint8_t flags = 0;
  if (!change.id.text().empty()) flags |= kHasId;
  if (change.bbox_a) flags |= kHasBoxA;
  if (change.bbox_b) flags |= kHasBoxB;
  // At the start of a group c is a fresh Context. operator[] begins there with a default Change,
  // so a kSame bit set on that record leaves the field at its default; the defaults of Context and
  // Change have to agree.
  if (kind == c.kind) flags |= kSameKind;
  if (confidence == c.confidence) flags |= kSameConfidence;
  if (refs == c.refs) flags |= kSameRefs;
  if (unit_and_severity == c.unit_and_severity) flags |= kSameUnitAndSeverity;
  out.push_back(flags);
  out.push_back(static_cast<std::uint8_t>(state_of(change.before_value) |
                                          state_of(change.after_value) << 4));
  // The assignment inside the argument also moves the tail on, ready for the next record.
  if (!(flags & kSameKind)) put_count(out, c.kind = kind);
  if (!(flags & kSameConfidence)) put_count(out, c.confidence = confidence);
  if (!(flags & kSameRefs)) put_count(out, c.refs = refs);
  if (!(flags & kSameUnitAndSeverity)) put_count(out, c.unit_and_severity = unit_and_severity);
  // The "f_" is dropped here and put back by get_id.
  if (flags & kHasId) put_id(out, change.id.text().substr(2));
  put_value(out, c.numbers[kBefore], change.before_value);
  put_value(out, c.numbers[kAfter], change.after_value);
  put_box(out, &c.numbers[kBoxA], change.bbox_a);
  put_box(out, &c.numbers[kBoxB], change.bbox_b);
  ++size_;
}

// `out` holds the change before, when there is one since the last mark: what a record has the
// same as that one is left as it stands.
void ChangeList::read(std::size_t& offset, Context& c, Change& out) const {
  const std::vector<Code>& codes = body_->codes;
  const std::vector<SourceRefs>& refs = body_->refs;
  const std::uint8_t* p = body_->bytes.data() + offset;
  const std::uint8_t flags = *p++;
  const std::uint8_t states = *p++;
  if (!(flags & kSameKind)) out.kind = codes[c.kind = static_cast<std::uint32_t>(get_count(p))];
  if (!(flags & kSameConfidence)) {
    out.confidence_reason = codes[c.confidence = static_cast<std::uint32_t>(get_count(p))];
  }
  if (!(flags & kSameRefs)) out.source_refs = refs[c.refs = static_cast<std::uint32_t>(get_count(p))];
  if (!(flags & kSameUnitAndSeverity)) {
    c.unit_and_severity = static_cast<std::uint32_t>(get_count(p));
    out.unit = static_cast<Unit>(c.unit_and_severity & 15u);
    out.severity = static_cast<Severity>(c.unit_and_severity >> 4);
  }
  // Unlike the kSame fields, the id, the values and the boxes are set anew for each record, so
  // nothing of the change before remains in them.
  out.id = flags & kHasId ? get_id(p) : ChangeId();
  out.before_value = get_value(p, c.numbers[kBefore], states & 15u);
  out.after_value = get_value(p, c.numbers[kAfter], states >> 4);
  out.bbox_a = get_box(p, &c.numbers[kBoxA], flags & kHasBoxA);
  out.bbox_b = get_box(p, &c.numbers[kBoxB], flags & kHasBoxB);
  offset = static_cast<std::size_t>(p - body_->bytes.data());
}

void ChangeList::append(const ChangeList& other) {
  // Changes are decoded and encoded again, because the bytes refer to the other list's tables and
  // to its own preceding records.
  for (const Change& change : other) push_back(change);
}

void ChangeList::replace(std::size_t index, const Change& change) {
  // Later records build on the one replaced, so the whole list is written again, at a cost that
  // grows with its length. An index past the end changes nothing.
  ChangeList out;
  std::size_t i = 0;
  for (const Change& held : *this) out.push_back(i++ == index ? change : held);
  *this = std::move(out);
}

void ChangeList::shrink_to_fit() {
  if (!body_) return;
  fit(body_->bytes);
  fit(body_->marks);
  fit(body_->codes);
  fit(body_->refs);
}

std::size_t ChangeList::held_bytes() const {
  if (!body_) return 0;
  // Counts capacity, not size, and leaves out heap memory that the codes and refs themselves may
  // own.
  return sizeof(Body) + body_->bytes.capacity() + body_->marks.capacity() * sizeof(std::size_t) +
         body_->codes.capacity() * sizeof(Code) + body_->refs.capacity() * sizeof(SourceRefs);
}

bool operator==(const ChangeList& a, const ChangeList& b) {
  // With the sizes equal, other cannot run past its end. The changes are compared and not the
  // bytes, since 0.0 and -0.0 are stored differently yet are equal as doubles.
  if (a.size() != b.size()) return false;
  auto other = b.begin();
  for (const Change& change : a) {
    if (!(change == *other)) return false;
    ++other;
  }
  return true;
}

}  // namespace kavrin_model::contract
