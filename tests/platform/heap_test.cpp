// Conformance tests of GetProcessHeap, HeapAlloc and HeapFree.
#include <gtest/gtest.h>

#include "tests/platform/platform_test_support.h"

namespace platform_test {
namespace {

TEST(Heap, AllocatesEvenZeroBytesAndZeroesOnRequest) {
  HANDLE heap = GetProcessHeap();
  ASSERT_NE(heap, nullptr);
  // Even a request for 0 bytes gives a pointer, so null always means failure here, and the block
  // has to be freed like any other.
  void* empty = HeapAlloc(heap, 0, 0);
  EXPECT_NE(empty, nullptr) << GetLastError();
  EXPECT_TRUE(HeapFree(heap, 0, empty)) << GetLastError();
  unsigned char* zeroed = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 4096));
  ASSERT_NE(zeroed, nullptr) << GetLastError();
  // ASSERT stops at the first wrong byte instead of reporting up to 4096.
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(zeroed[i], 0) << "byte " << i;
  EXPECT_TRUE(HeapFree(heap, 0, zeroed)) << GetLastError();
  EXPECT_TRUE(HeapFree(heap, 0, nullptr)) << "freeing null";
}

}  // namespace
}  // namespace platform_test
