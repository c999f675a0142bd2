/*
 * Moves integers, doubles and texts between memory and a device as little-endian bytes. Reads go
 * straight to the device, while writes gather in buffer_ and reach it on Flush, when the buffer
 * would overflow, or in the destructor, so the device must outlive the stream. A failed transfer
 * sets error_, which turns later reads and writes into no-ops; a caller can make many calls and
 * check Error once, after a Flush when writing.
 */
#include "base/data_stream.h"

#include <bit>
#include <cstring>

size_t CMemoryStreamDevice::Read(void* data, size_t count) {
  size_t n = std::min(count, bytes_.size() - pos_);
  if (n) std::memcpy(data, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

bool CMemoryStreamDevice::Write(const void* data, size_t count) {
  // All or nothing: a write that would cross the limit appends no byte. The limit also counts the
  // bytes the device was constructed with.
  if (bytes_.size() + count > limit_) return false;
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + count);
  return true;
}

CDataStream::CDataStream(IStreamDevice* device, size_t bufferSize)
    : device_(device), buffer_(bufferSize) {}

CDataStream::~CDataStream() { Flush(); }

bool CDataStream::ReadBytes(void* data, size_t count) {
  if (error_ != 0 || !device_) {
    if (error_ == 0 || error_ == kReadError) error_ = kReadError;
    return false;
  }
  if (count == 0) return true;
  if (device_->Read(data, count) != count) {
    error_ = kReadError;
    return false;
  }
  return true;
}

bool CDataStream::Flush() {
  if (used_ == 0) return error_ == 0;
  bool ok = device_ && device_->Write(buffer_.data(), used_);
  // Emptied even after a failed write, so the destructor does not send the same bytes again.
  used_ = 0;
  if (!ok) error_ = kWriteError;
  return ok;
}

bool CDataStream::WriteBytes(const void* data, size_t count) {
  if (error_ != 0) return false;
  if (used_ + count <= buffer_.size()) {
    std::memcpy(buffer_.data() + used_, data, count);
    used_ += count;
    return true;
  }
  // The gathered bytes must go out first to keep the order. With a 256-byte buffer holding 250, a
  // 10-byte write sends the 250 and leaves the 10 in the buffer.
  if (!Flush()) return false;
  if (count <= buffer_.size()) {
    std::memcpy(buffer_.data(), data, count);
    used_ = count;
    return true;
  }
  if (!device_ || !device_->Write(data, count)) {
    error_ = kWriteError;
    return false;
  }
  return true;
}

namespace {
template <class T>
T FromLE(const uint8_t* b) {
  uint64_t x = 0;
  // Starts at the highest byte: 01 02 00 00 gives 0x0201, which is 513.
  for (int i = sizeof(T) - 1; i >= 0; --i) x = (x << 8) | b[i];
  if constexpr (std::is_same_v<T, double>) {
    return std::bit_cast<double>(x);
  } else {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(x));
  }
}
template <class U>
void ToLE(U u, uint8_t* b) {
  for (size_t i = 0; i < sizeof(U); ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
}
}  // namespace

bool CDataStream::Read(int32_t& v) {
  uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  v = FromLE<int32_t>(b);
  return true;
}
bool CDataStream::Read(uint32_t& v) {
  uint8_t b[4];
  if (!ReadBytes(b, 4)) return false;
  v = FromLE<uint32_t>(b);
  return true;
}
bool CDataStream::Read(int64_t& v) {
  uint8_t b[8];
  if (!ReadBytes(b, 8)) return false;
  v = FromLE<int64_t>(b);
  return true;
}
bool CDataStream::Read(double& v) {
  uint8_t b[8];
  if (!ReadBytes(b, 8)) return false;
  v = FromLE<double>(b);
  return true;
}
bool CDataStream::Read(bool& v) {
  int32_t i = 0;
  if (!Read(i)) return false;
  v = i != 0;
  return true;
}
bool CDataStream::Read(CWString& v) {
  int32_t count = 0;
  // This also returns when device_ is null, so the check below can use it.
  if (!Read(count)) return false;
  // Check the count against what the stream holds before allocating.
  if (count < 0 || (count & 1) != 0 || static_cast<size_t>(count) > device_->Remaining()) {
    error_ = kReadError;
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(count));
  if (!ReadBytes(bytes.data(), bytes.size())) return false;
  v = CWString::FromUtf16LE(bytes.data(), bytes.size());
  return true;
}

void CDataStream::Write(int32_t v) { Write(static_cast<uint32_t>(v)); }
void CDataStream::Write(uint32_t v) {
  uint8_t b[4];
  ToLE(v, b);
  WriteBytes(b, 4);
}
void CDataStream::Write(int64_t v) {
  uint8_t b[8];
  ToLE(static_cast<uint64_t>(v), b);
  WriteBytes(b, 8);
}
void CDataStream::Write(double v) {
  uint8_t b[8];
  ToLE(std::bit_cast<uint64_t>(v), b);
  WriteBytes(b, 8);
}
void CDataStream::Write(bool v) { Write(static_cast<int32_t>(v ? 1 : 0)); }
void CDataStream::Write(const CWString& v) {
  std::string bytes = v.ToUtf16LE();
  // The prefix counts bytes, not code units: a text of two units stores 4. Read therefore refuses
  // an odd count.
  Write(static_cast<int32_t>(bytes.size()));
  WriteBytes(bytes.data(), bytes.size());
}
