// LargeBuffer: memory for the large buffers of a run (a picture's pixels,
// the scan's column counts), in whole pages straight from the system.
//
// The first touch of fresh memory costs far more than writing it: each page
// is mapped and cleared by the system on first use, about 2.5 microseconds
// per 4 KiB page, so a 2.3 MB picture costs some 6 ms before a pixel is
// painted. A block of at least kHugePageBytes is therefore placed on 2 MiB
// boundaries and advised for transparent huge pages, so that one first touch
// maps 2 MiB; where the system offers no such pages or refuses the advice,
// the block silently works with ordinary pages. Fresh pages read as zero, so
// memory that must start cleared needs no clearing pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace zelvar {

/// Blocks of this size and more are advised for huge pages.
inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

class LargeBuffer {
 public:
  /// No memory.
  LargeBuffer() = default;

  /// `bytes` (at least 1) of memory that reads as zero, or an empty buffer
  /// when the system has no memory to give.
  static LargeBuffer Allocate(std::size_t bytes);

  /// Takes over `bytes` of heap memory (from new[]) with whatever it holds:
  /// for tests that hand out dirty memory.
  static LargeBuffer Adopt(std::unique_ptr<std::uint8_t[]> heap, std::size_t bytes);

  LargeBuffer(LargeBuffer&& other) noexcept;
  LargeBuffer& operator=(LargeBuffer&& other) noexcept;
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer();

  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }
  /// True for memory from Allocate: every byte reads as zero until the
  /// owner writes it (the buffer does not notice writes).
  bool zeroed() const { return zeroed_; }

 private:
  void Release();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  // The pages mapped for Allocate (data_ lies inside them), else null.
  void* mapping_ = nullptr;
  std::size_t mappingBytes_ = 0;
  std::unique_ptr<std::uint8_t[]> heap_;  // for Adopt
  bool zeroed_ = false;
};

}  // namespace zelvar
