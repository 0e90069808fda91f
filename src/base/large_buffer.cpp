#include "base/large_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace zelvar {

LargeBuffer LargeBuffer::Allocate(std::size_t bytes) {
  LargeBuffer buffer;
  if (bytes == 0) return buffer;
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const bool huge = bytes >= kHugePageBytes;
  // A huge page is used only where a whole aligned 2 MiB range lies inside
  // the mapping: round the block up to whole huge pages and map one more, so
  // that an aligned start lies within the first 2 MiB; the unused ends are
  // given back at once.
  const std::size_t align = huge ? kHugePageBytes : page;
  const std::size_t rounded = (bytes + align - 1) / align * align;
  const std::size_t mapped = huge ? rounded + kHugePageBytes : rounded;
  if (mapped < bytes) return buffer;  // the rounding overflowed
  void* base = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return buffer;
  auto* start = static_cast<std::uint8_t*>(base);
  if (huge) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(start);
    auto* aligned = reinterpret_cast<std::uint8_t*>((address + align - 1) & ~(align - 1));
    const std::size_t head = static_cast<std::size_t>(aligned - start);
    const std::size_t tail = mapped - head - rounded;
    if (head > 0) ::munmap(start, head);
    if (tail > 0) ::munmap(aligned + rounded, tail);
    start = aligned;
#if defined(MADV_HUGEPAGE)
    // Only advice: a system without transparent huge pages (or with them
    // switched off) refuses it, and the block keeps ordinary pages.
    ::madvise(start, rounded, MADV_HUGEPAGE);
#endif
  }
  buffer.mapping_ = start;
  buffer.mappingBytes_ = rounded;
  buffer.data_ = start;
  buffer.size_ = bytes;
  buffer.zeroed_ = true;
  return buffer;
}

LargeBuffer LargeBuffer::Adopt(std::unique_ptr<std::uint8_t[]> heap, std::size_t bytes) {
  LargeBuffer buffer;
  if (!heap) return buffer;
  buffer.data_ = heap.get();
  buffer.size_ = bytes;
  buffer.heap_ = std::move(heap);
  return buffer;
}

LargeBuffer::LargeBuffer(LargeBuffer&& other) noexcept {
  *this = std::move(other);
}

LargeBuffer& LargeBuffer::operator=(LargeBuffer&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapping_ = std::exchange(other.mapping_, nullptr);
    mappingBytes_ = std::exchange(other.mappingBytes_, 0);
    heap_ = std::move(other.heap_);
    zeroed_ = std::exchange(other.zeroed_, false);
  }
  return *this;
}

LargeBuffer::~LargeBuffer() {
  Release();
}

void LargeBuffer::Release() {
  if (mapping_ != nullptr) ::munmap(mapping_, mappingBytes_);
  mapping_ = nullptr;
  mappingBytes_ = 0;
  heap_.reset();
  data_ = nullptr;
  size_ = 0;
  zeroed_ = false;
}

}  // namespace zelvar
