// An open-addressed multimap of small keys and values: pairs in one block of
// slots, probed linearly from the key's hash, at most three quarters full; a
// key may hold several pairs. Filling it costs no allocation per pair, and it
// takes about half the memory of a table of linked entries. A pair leaves by
// moving the later pairs of its probe back (no tombstones), so lookups stay
// short after many erasures.
//
// Keys and values are plain data whose Value{} is all zero bits; a slot whose
// value equals Value{} is empty, so such a value is never stored.
// Hash gives 64 bits whose high ones are well mixed (the table takes them).
// Memory is never thrown for: reserve and add say false when the table cannot
// grow, and the table is then as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>

template <class Key, class Value, uint64_t (*Hash)(Key)>
class FlatMultimap {
 public:
  FlatMultimap() = default;
  FlatMultimap(const FlatMultimap &) = delete;
  FlatMultimap &operator=(const FlatMultimap &) = delete;
  FlatMultimap(FlatMultimap &&other) noexcept { swap(other); }
  FlatMultimap &operator=(FlatMultimap &&other) noexcept {
    swap(other);
    return *this;
  }
  ~FlatMultimap() { std::free(slots_); }

  size_t size() const { return used_; }

  // The table made at least `entries` * 4 / 3 slots large; false (the table
  // as it was) when memory is short.
  bool reserve(size_t entries) {
    uint32_t bits = 4;
    while ((size_t{3} << bits) / 4 < entries) bits++;
    if (slots_ && bits <= 64 - shift_) return true;
    Slot *old = slots_;
    const size_t oldCount = slots_ ? mask_ + 1 : 0;
    Slot *made = static_cast<Slot *>(std::calloc(size_t{1} << bits, sizeof(Slot)));
    if (!made) return false;
    slots_ = made;
    shift_ = 64 - bits;
    mask_ = (size_t{1} << bits) - 1;
    used_ = 0;
    for (size_t i = 0; i < oldCount; i++)
      if (!empty(old[i])) place(old[i].key, old[i].value);
    std::free(old);
    return true;
  }
  // Stores the pair in a table reserved for it (no growth).
  void place(Key key, Value value) {
    size_t i = home(key);
    while (!empty(slots_[i])) i = (i + 1) & mask_;
    slots_[i] = Slot{key, value};
    used_++;
  }
  // Stores the pair, growing the table when it is three quarters full; false
  // when it cannot grow (nothing stored).
  bool add(Key key, Value value) {
    if ((used_ + 1) * 4 > (mask_ + 1) * 3 && !reserve(used_ + 1)) return false;
    place(key, value);
    return true;
  }
  // Takes the pair out, moving later pairs of the probe back so that every
  // pair stays reachable from its home; false when there is no such pair.
  bool erase(Key key, const Value &value) {
    if (!slots_) return false;
    size_t i = home(key);
    while (!empty(slots_[i]) && !(slots_[i].key == key && slots_[i].value == value)) i = (i + 1) & mask_;
    if (empty(slots_[i])) return false;
    for (size_t j = (i + 1) & mask_; !empty(slots_[j]); j = (j + 1) & mask_) {
      const size_t k = home(slots_[j].key);
      // The pair at j may move back to i unless its home lies after i, up to j.
      const bool between = i <= j ? (i < k && k <= j) : (i < k || k <= j);
      if (between) continue;
      slots_[i] = slots_[j];
      i = j;
    }
    slots_[i] = Slot{};
    used_--;
    return true;
  }
  // Calls visit(value) for each pair under the key.
  template <class Visit>
  void each(Key key, Visit visit) const {
    if (!slots_) return;
    for (size_t i = home(key); !empty(slots_[i]); i = (i + 1) & mask_)
      if (slots_[i].key == key) visit(slots_[i].value);
  }
  // The value of a pair under the key, or null.
  const Value *find(Key key) const {
    if (!slots_) return nullptr;
    for (size_t i = home(key); !empty(slots_[i]); i = (i + 1) & mask_)
      if (slots_[i].key == key) return &slots_[i].value;
    return nullptr;
  }
  // Calls visit(key, value) for every pair, in no particular order.
  template <class Visit>
  void all(Visit visit) const {
    if (!slots_) return;
    for (size_t i = 0; i <= mask_; i++)
      if (!empty(slots_[i])) visit(slots_[i].key, slots_[i].value);
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
  };
  static bool empty(const Slot &slot) { return slot.value == Value{}; }
  size_t home(Key key) const { return static_cast<size_t>(Hash(key) >> shift_); }
  void swap(FlatMultimap &other) noexcept {
    std::swap(slots_, other.slots_);
    std::swap(shift_, other.shift_);
    std::swap(mask_, other.mask_);
    std::swap(used_, other.used_);
  }

  Slot *slots_ = nullptr;
  uint32_t shift_ = 64;  // 64 - log2 of the slot count
  size_t mask_ = 0;      // slot count - 1
  size_t used_ = 0;
};
