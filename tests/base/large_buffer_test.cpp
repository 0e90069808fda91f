// LargeBuffer: fresh memory reads as zero, large blocks sit on huge-page
// boundaries, and the buffer owns its memory through moves.
#include "base/large_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

namespace zelvar {
namespace {

TEST(LargeBuffer, FreshMemoryReadsAsZeroAndCanBeWritten) {
  for (std::size_t bytes :
       {std::size_t{1}, std::size_t{4095}, std::size_t{4097}, kHugePageBytes - 1, kHugePageBytes,
        kHugePageBytes + 1, std::size_t{2363392}, 3 * kHugePageBytes + 12345}) {
    SCOPED_TRACE(bytes);
    LargeBuffer buffer = LargeBuffer::Allocate(bytes);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer.size(), bytes);
    EXPECT_TRUE(buffer.zeroed());
    const std::uint8_t* p = buffer.data();
    EXPECT_TRUE(std::all_of(p, p + bytes, [](std::uint8_t b) { return b == 0; }));
    std::memset(buffer.data(), 0x5A, bytes);
    EXPECT_EQ(buffer.data()[bytes - 1], 0x5A);
    // A huge page can back a block only from a 2 MiB boundary on.
    if (bytes >= kHugePageBytes) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % kHugePageBytes, 0u);
    }
  }
}

TEST(LargeBuffer, EmptyWhenNothingIsAskedOrNothingCanBeHad) {
  EXPECT_FALSE(LargeBuffer());
  EXPECT_FALSE(LargeBuffer::Allocate(0));
  // More than any address space holds.
  EXPECT_FALSE(LargeBuffer::Allocate(~std::size_t{0} - 4096));
  EXPECT_FALSE(LargeBuffer::Adopt(nullptr, 10));
}

TEST(LargeBuffer, MovesHandOverTheMemory) {
  LargeBuffer a = LargeBuffer::Allocate(3 * kHugePageBytes);
  ASSERT_TRUE(a);
  std::uint8_t* memory = a.data();
  memory[0] = 7;
  LargeBuffer b = std::move(a);
  EXPECT_FALSE(a);  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(b.data(), memory);
  EXPECT_EQ(b.size(), 3 * kHugePageBytes);
  b = LargeBuffer::Allocate(100);  // the old block is given back
  EXPECT_EQ(b.size(), 100u);

  std::unique_ptr<std::uint8_t[]> heap(new std::uint8_t[16]);
  heap[3] = 9;
  LargeBuffer adopted = LargeBuffer::Adopt(std::move(heap), 16);
  EXPECT_FALSE(adopted.zeroed());
  EXPECT_EQ(adopted.data()[3], 9);
}

}  // namespace
}  // namespace zelvar
