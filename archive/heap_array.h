// A block of the process heap that frees itself: the working memory of one call.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace pak {

// An array of `T` (a plain type: no constructor runs) from the process heap.
// Release() frees it early; the owner's end frees what is still held.
template <typename T>
class HeapArray {
 public:
  HeapArray() = default;
  ~HeapArray() { Release(); }
  HeapArray(const HeapArray&) = delete;
  HeapArray& operator=(const HeapArray&) = delete;
  HeapArray(HeapArray&& other) noexcept : data_(other.Take()) {}
  HeapArray& operator=(HeapArray&& other) noexcept {
    if (this != &other) {
      Release();
      data_ = other.Take();
    }
    return *this;
  }

  // Takes room for `count` elements (at least one), zeroed when asked. False,
  // holding nothing, when the size does not fit the address space or the
  // heap refuses.
  bool Allocate(std::uint64_t count, bool zeroed = false) {
    Release();
    if (count == 0) count = 1;
    if (count > static_cast<std::uint64_t>(static_cast<SIZE_T>(-1)) / sizeof(T)) return false;
    data_ = static_cast<T*>(HeapAlloc(GetProcessHeap(), zeroed ? HEAP_ZERO_MEMORY : 0,
                                      static_cast<SIZE_T>(count * sizeof(T))));
    return data_ != nullptr;
  }

  void Release() {
    if (data_ != nullptr) HeapFree(GetProcessHeap(), 0, data_);
    data_ = nullptr;
  }

  // Hands the block over to a new owner, which frees it with HeapFree.
  T* Take() {
    T* taken = data_;
    data_ = nullptr;
    return taken;
  }

  T* get() const { return data_; }
  T& operator[](std::size_t index) const { return data_[index]; }
  T* operator->() const { return data_; }

 private:
  T* data_ = nullptr;
};

}  // namespace pak
