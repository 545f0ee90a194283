// A hash map from 64-bit keys (pairs of 32-bit numbers, or pointers) to
// small values, kept in one array with open addressing: no allocation per
// entry, so the solid booleans can number edges, points and crossings by the
// ten thousand on every operation without the cost of node-based maps.
// Iteration order is not defined: callers only look up and insert. The key
// with all bits set marks an empty slot and cannot be stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The key of two 32-bit numbers in their order, and of the edge between two
// numbered points, either way.
inline uint64_t kwPairKey(uint32_t a, uint32_t b) { return static_cast<uint64_t>(a) << 32 | b; }
inline uint64_t kwEdgeKey(uint32_t a, uint32_t b) { return a < b ? kwPairKey(a, b) : kwPairKey(b, a); }

template <typename Value>
class FlatMap {
 public:
  explicit FlatMap(size_t expected = 0) { reserve(expected); }

  // Room for `expected` entries without growing.
  void reserve(size_t expected) {
    const size_t capacity = fitted(expected);
    if (capacity > slots_.size()) rehash(capacity);
  }

  // The value under the key, inserted as `fresh` when missing; second is
  // true when it was inserted. The pointer is valid until the next insertion.
  std::pair<Value*, bool> emplace(uint64_t key, const Value& fresh) {
    if (2 * (count_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
    size_t i = slot(key);
    while (slots_[i].key != kEmpty) {
      if (slots_[i].key == key) return {&slots_[i].value, false};
      i = (i + 1) & (slots_.size() - 1);
    }
    slots_[i] = Slot{key, fresh};
    ++count_;
    return {&slots_[i].value, true};
  }

  // The value under the key, inserted as Value() when missing.
  Value& operator[](uint64_t key) { return *emplace(key, Value()).first; }

  // The value under the key, or null.
  const Value* find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = slot(key); slots_[i].key != kEmpty; i = (i + 1) & (slots_.size() - 1))
      if (slots_[i].key == key) return &slots_[i].value;
    return nullptr;
  }
  Value* find(uint64_t key) { return const_cast<Value*>(static_cast<const FlatMap*>(this)->find(key)); }

  bool contains(uint64_t key) const { return find(key) != nullptr; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // No entries, the room kept.
  void clear() {
    if (count_ == 0) return;
    for (Slot& s : slots_) s = Slot{};
    count_ = 0;
  }

  // No entries and no room when the room takes more than `bytes`.
  void letGoIfLarge(size_t bytes) {
    if (slots_.capacity() * sizeof(Slot) <= bytes) return;
    std::vector<Slot>().swap(slots_);
    count_ = 0;
  }

  // No entries, with room for `expected`. The array is kept (no allocation
  // when it has the room), but only the part needed is used and cleared: a
  // map reused for many small sets after a large one stays cheap to clear.
  void reset(size_t expected) {
    slots_.assign(fitted(expected), Slot{});
    count_ = 0;
  }

 private:
  static size_t fitted(size_t expected) {
    size_t capacity = 16;
    while (capacity < 2 * expected) capacity *= 2;
    return capacity;
  }
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  struct Slot {
    uint64_t key = kEmpty;
    Value value{};
  };
  // A mix of all the key's bits (the finaliser of MurmurHash3), so that keys
  // differing only in their high half or in aligned pointer bits spread.
  size_t slot(uint64_t key) const {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    key *= 0xc4ceb9fe1a85ec53ULL;
    key ^= key >> 33;
    return static_cast<size_t>(key) & (slots_.size() - 1);
  }
  void rehash(size_t capacity) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(capacity, Slot{});
    count_ = 0;
    for (const Slot& s : old)
      if (s.key != kEmpty) emplace(s.key, s.value);
  }
  std::vector<Slot> slots_;
  size_t count_ = 0;
};
