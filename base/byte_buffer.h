#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/object.h"

// A growable byte buffer with a growth step.
class CByteBuffer : public CObjectOf<CByteBuffer> {
 public:
  static constexpr const char* kClassName = "CByteBuffer";
  static constexpr auto Fields() { return std::make_tuple(fields::Deep(&CByteBuffer::bytes_)); }

  CByteBuffer() = default;
  explicit CByteBuffer(std::vector<uint8_t> b) : bytes_(std::move(b)) {}
  explicit CByteBuffer(std::string_view s) : bytes_(s.begin(), s.end()) {}
  CByteBuffer(const void* data, size_t n)
      : bytes_(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + n) {}

  size_t Size() const { return bytes_.size(); }
  bool IsEmpty() const { return bytes_.empty(); }
  const uint8_t* Data() const { return bytes_.data(); }
  uint8_t* Data() { return bytes_.data(); }
  size_t Capacity() const { return bytes_.capacity(); }
  void SetGrowthStep(size_t step) { step_ = step; }
  size_t GrowthStep() const { return step_; }
  void Append(const void* data, size_t n) {
    if (bytes_.size() + n > bytes_.capacity() && step_ > 0)
      bytes_.reserve(bytes_.size() + n + step_);
    auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Append(std::string_view s) { Append(s.data(), s.size()); }
  void AppendByte(uint8_t b) { bytes_.push_back(b); }
  void Resize(size_t n) { bytes_.resize(n); }
  void Clear() { bytes_.clear(); }
  std::string ToString() const { return std::string(bytes_.begin(), bytes_.end()); }
  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());
  }
  // The platform's 31-bit content hash: h starts as the size, then
  // h = h * 5 + each little-endian 32-bit word, then h = h * 5 + each
  // remaining byte, modulo 2^32; 0 for an empty buffer.
  int32_t Hash() const {
    const size_t n = bytes_.size();
    if (n == 0) return 0;
    uint32_t h = static_cast<uint32_t>(n);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
      uint32_t word = static_cast<uint32_t>(bytes_[i]) | static_cast<uint32_t>(bytes_[i + 1]) << 8 |
                      static_cast<uint32_t>(bytes_[i + 2]) << 16 |
                      static_cast<uint32_t>(bytes_[i + 3]) << 24;
      h = h * 5 + word;
    }
    for (; i < n; ++i) h = h * 5 + bytes_[i];
    return static_cast<int32_t>(h & 0x7FFFFFFFu);
  }
  // The first position at or after `from` where `n` bytes equal to
  // `pattern` begin, or -1. An empty pattern is found nowhere.
  int64_t Find(const void* pattern, size_t n, size_t from = 0) const {
    if (n == 0 || from >= bytes_.size() || bytes_.size() - from < n) return -1;
    const void* hit = memmem(bytes_.data() + from, bytes_.size() - from, pattern, n);
    return hit ? static_cast<const uint8_t*>(hit) - bytes_.data() : -1;
  }
  // The last position where the pattern begins and ends at or before `end`
  // (the buffer's size for a larger one), or -1.
  int64_t FindLast(const void* pattern, size_t n, size_t end = SIZE_MAX) const {
    if (end > bytes_.size()) end = bytes_.size();
    if (n == 0 || end < n) return -1;
    const auto* p = static_cast<const uint8_t*>(pattern);
    for (size_t i = end - n + 1; i-- > 0;)
      if (bytes_[i] == p[0] && std::memcmp(bytes_.data() + i, p, n) == 0)
        return static_cast<int64_t>(i);
    return -1;
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  friend bool operator==(const CByteBuffer& a, const CByteBuffer& b) {
    return a.bytes_ == b.bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t step_ = 0;
};
