// A list of int indices in 16 bytes that keeps up to three entries inline, so the triangles that
// make up most meshes cost no heap allocation of their own and a face record stays small: a
// model of millions of faces holds several such lists per face (corners, normal corners,
// texture corners).
//
// Layout: one word with the size (low 31 bits) and whether the entries live on the heap (top
// bit), then twelve bytes that hold either the entries or, on the heap, the block's address and
// capacity. The address is kept as bytes so that the record needs only the alignment of an int.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace cme {

class IndexList {
 public:
  static constexpr std::uint32_t kInline = 3;

  IndexList() = default;
  IndexList(std::initializer_list<int> values) { assign(values.begin(), values.size()); }
  IndexList(const int* values, std::size_t count) {
    if (count > kInline) {
      assign(values, count);
      return;
    }
    for (std::size_t i = 0; i < count; ++i) store_[i] = values[i];
    meta_ = static_cast<std::uint32_t>(count);
  }
  IndexList(const IndexList& other) {
    if (other.onHeap()) {
      assign(other.heap(), other.size());
    } else {
      copyBits(other);
    }
  }
  IndexList(IndexList&& other) noexcept { steal(other); }
  IndexList& operator=(const IndexList& other) {
    if (this == &other) return *this;
    if (!onHeap() && !other.onHeap()) {
      copyBits(other);
    } else {
      assign(other.data(), other.size());
    }
    return *this;
  }
  IndexList& operator=(IndexList&& other) noexcept {
    if (this != &other) {
      release();
      steal(other);
    }
    return *this;
  }
  ~IndexList() { release(); }

  std::size_t size() const { return meta_ & kSizeMask; }
  bool empty() const { return size() == 0; }
  int* data() { return onHeap() ? heap() : store_; }
  const int* data() const { return onHeap() ? heap() : store_; }
  int& operator[](std::size_t i) { return data()[i]; }
  const int& operator[](std::size_t i) const { return data()[i]; }
  int* begin() { return data(); }
  int* end() { return data() + size(); }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size(); }

  void clear() { setSize(0); }
  void reserve(std::size_t n) {
    if (n <= capacity()) return;
    int* grown = std::allocator<int>().allocate(n);
    const std::size_t count = size();
    if (count) std::memcpy(grown, data(), count * sizeof(int));
    release();
    std::memcpy(store_, &grown, sizeof grown);
    store_[2] = static_cast<int>(static_cast<std::uint32_t>(n));
    meta_ = kHeapBit | static_cast<std::uint32_t>(count);
  }
  void resize(std::size_t n, int value = 0) {
    reserve(n);
    int* d = data();
    for (std::size_t i = size(); i < n; ++i) d[i] = value;
    setSize(n);
  }
  void push_back(int value) {
    const std::size_t count = size();
    if (count == capacity()) reserve(count * 2);
    data()[count] = value;
    setSize(count + 1);
  }
  void erase(std::size_t index) {
    int* d = data();
    const std::size_t count = size();
    std::memmove(d + index, d + index + 1, (count - index - 1) * sizeof(int));
    setSize(count - 1);
  }

  friend bool operator==(const IndexList& a, const IndexList& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static constexpr std::uint32_t kHeapBit = std::uint32_t{1} << 31;
  static constexpr std::uint32_t kSizeMask = kHeapBit - 1;

  bool onHeap() const { return (meta_ & kHeapBit) != 0; }
  std::size_t capacity() const {
    return onHeap() ? static_cast<std::uint32_t>(store_[2]) : std::size_t{kInline};
  }
  int* heap() const {
    int* p;
    std::memcpy(&p, store_, sizeof p);
    return p;
  }
  void setSize(std::size_t n) { meta_ = (meta_ & kHeapBit) | static_cast<std::uint32_t>(n); }
  void copyBits(const IndexList& other) {
    meta_ = other.meta_;
    std::memcpy(store_, other.store_, sizeof store_);
  }
  void assign(const int* values, std::size_t count) {
    setSize(0);
    reserve(count);
    if (count) std::memmove(data(), values, count * sizeof(int));
    setSize(count);
  }
  void release() {
    if (onHeap()) std::allocator<int>().deallocate(heap(), capacity());
    meta_ = 0;
  }
  void steal(IndexList& other) {
    copyBits(other);
    other.meta_ = 0;
  }

  std::uint32_t meta_ = 0;
  int store_[kInline] = {};
};

static_assert(sizeof(IndexList) == 16);

}  // namespace cme
