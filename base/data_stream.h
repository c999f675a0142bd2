#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/wstring.h"

// Where a data stream's bytes come from and go to.
class IStreamDevice {
 public:
  virtual ~IStreamDevice() = default;
  // Bytes actually read (0 at the end).
  virtual size_t Read(void* data, size_t count) = 0;
  // False when not every byte could be written.
  virtual bool Write(const void* data, size_t count) = 0;
  // Bytes still to be read, or SIZE_MAX when unknown.
  virtual size_t Remaining() const = 0;
};

class CMemoryStreamDevice : public IStreamDevice {
 public:
  CMemoryStreamDevice() = default;
  explicit CMemoryStreamDevice(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  size_t Read(void* data, size_t count) override;
  bool Write(const void* data, size_t count) override;
  size_t Remaining() const override { return bytes_.size() - pos_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  // Writes beyond this size fail, to test the write error.
  void SetWriteLimit(size_t limit) { limit_ = limit; }

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  size_t limit_ = SIZE_MAX;
};

// Little-endian binary stream of integers, doubles and texts with a small
// write buffer. Error codes: 0 fine, -3 short read, -4 failed write; once
// non-zero, reads deliver nothing and writes are dropped.
class CDataStream {
 public:
  static constexpr int kReadError = -3;
  static constexpr int kWriteError = -4;

  explicit CDataStream(IStreamDevice* device, size_t bufferSize = 256);
  ~CDataStream();
  CDataStream(const CDataStream&) = delete;
  CDataStream& operator=(const CDataStream&) = delete;

  int Error() const { return error_; }
  void SetError(int e) { error_ = e; }

  bool ReadBytes(void* data, size_t count);
  bool WriteBytes(const void* data, size_t count);
  bool Flush();

  bool Read(int32_t& v);
  bool Read(uint32_t& v);
  bool Read(int64_t& v);
  bool Read(double& v);
  bool Read(bool& v);  // stored as a 4-byte integer
  bool Read(CWString& v);
  void Write(int32_t v);
  void Write(uint32_t v);
  void Write(int64_t v);
  void Write(double v);
  void Write(bool v);
  void Write(const CWString& v);

 private:
  IStreamDevice* device_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
  int error_ = 0;
};
