// A list of int indices that keeps up to four entries inline, so the triangles and quads that
// make up almost every mesh cost no heap allocation of their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace cme {

// Stores its entries either in inline_ or in a heap array, which share the same bytes in a union.
// cap_ alone tells which is in use: kInline means inline, more means heap_ is valid and owned.
// Code that changes storage must therefore update cap_ and the union together. Copies duplicate
// the entries, while moves take over the heap block and leave the source empty.
class IndexList {
 public:
  static constexpr std::uint32_t kInline = 4;

  IndexList() = default;
  IndexList(std::initializer_list<int> values) { assign(values.begin(), values.size()); }
  IndexList(const int* values, std::size_t count) { assign(values, count); }
  IndexList(const IndexList& other) { assign(other.data(), other.size_); }
  // Being noexcept lets std::vector move its lists instead of copying them when it grows.
  IndexList(IndexList&& other) noexcept { steal(other); }
  IndexList& operator=(const IndexList& other) {
    if (this != &other) assign(other.data(), other.size_);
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

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int* data() { return onHeap() ? heap_ : inline_; }
  const int* data() const { return onHeap() ? heap_ : inline_; }
  int& operator[](std::size_t i) { return data()[i]; }
  const int& operator[](std::size_t i) const { return data()[i]; }
  int* begin() { return data(); }
  int* end() { return data() + size_; }
  const int* begin() const { return data(); }
  const int* end() const { return data() + size_; }

  // Keeps the capacity, so refilling a heap list needs no new allocation up to that size.
  void clear() { size_ = 0; }
  void reserve(std::size_t n) {
    if (n <= cap_) return;
    int* grown = new int[n];
    // The copy must come before heap_ is set, because that write overlays the inline entries.
    std::memcpy(grown, data(), size_ * sizeof(int));
    release();
    heap_ = grown;
    cap_ = static_cast<std::uint32_t>(n);
  }
  void resize(std::size_t n, int value = 0) {
    reserve(n);
    for (std::size_t i = size_; i < n; ++i) data()[i] = value;
    size_ = static_cast<std::uint32_t>(n);
  }
  void push_back(int value) {
    // Doubling from 4 to 8 to 16 keeps the number of reallocations low in a long run of appends.
    if (size_ == cap_) reserve(std::size_t{cap_} * 2);
    data()[size_++] = value;
  }
  // Needs index < size(), or the unsigned count below wraps around. Erasing index 1 of {7, 8, 9}
  // moves one int and leaves {7, 9}.
  void erase(std::size_t index) {
    int* d = data();
    std::memmove(d + index, d + index + 1, (size_ - index - 1) * sizeof(int));
    --size_;
  }

  friend bool operator==(const IndexList& a, const IndexList& b) {
    return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  bool onHeap() const { return cap_ > kInline; }
  void assign(const int* values, std::size_t count) {
    // With the size at 0, reserve() does not copy old entries that are about to be replaced.
    size_ = 0;
    reserve(count);
    if (count) std::memmove(data(), values, count * sizeof(int));
    size_ = static_cast<std::uint32_t>(count);
  }
  // Leaves size_ alone and the union without valid entries; the caller sets both afterwards,
  // unless the list is being destroyed.
  void release() {
    if (onHeap()) delete[] heap_;
    cap_ = kInline;
  }
  // This list must hold no heap block on entry, or it would leak. Resetting other's cap_ stops its
  // destructor from freeing the block taken here.
  void steal(IndexList& other) {
    size_ = other.size_;
    cap_ = other.cap_;
    if (other.onHeap()) {
      heap_ = other.heap_;
    } else {
      std::memcpy(inline_, other.inline_, sizeof(inline_));
    }
    other.size_ = 0;
    other.cap_ = kInline;
  }

  std::uint32_t size_ = 0;
  std::uint32_t cap_ = kInline;
  union {
    int inline_[kInline] = {};
    int* heap_;
  };
};

}  // namespace cme
