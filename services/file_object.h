#pragma once

#include <memory>

#include "base/object.h"
#include "base/wstring.h"

// An open file descriptor, closed when the last copy of its file object goes.
class CFileBody {
 public:
  explicit CFileBody(int fd) : fd_(fd) {}
  ~CFileBody();
  CFileBody(const CFileBody&) = delete;
  CFileBody& operator=(const CFileBody&) = delete;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

// A file object whose copies share one open file. Equal objects share the
// same body; reset releases it.
class rg_WenJianDouXieLei : public CObjectOf<rg_WenJianDouXieLei> {
 public:
  static constexpr const char* kClassName = "rg_WenJianDouXieLei";
  static constexpr auto Fields() {
    return std::make_tuple(fields::Shared(&rg_WenJianDouXieLei::body_));
  }

  // Opens the file with open(2) flags and mode; false when it cannot be
  // opened (the object is then closed).
  bool Open(const CWString& path, int flags, int mode = 0600);
  bool IsOpen() const { return static_cast<bool>(body_); }
  // Releases this object's share of the file.
  void Close() { body_.ResetBody(); }
  // The descriptor, or -1 when closed.
  int Descriptor() const { return body_ ? body_->Descriptor() : -1; }

 private:
  CSharedRefObject<CFileBody> body_;
};

// The settings store's file object; it adds nothing to the platform's one.
class rg_CorvaneWenJianDouXieLei
    : public CObjectOf<rg_CorvaneWenJianDouXieLei, rg_WenJianDouXieLei> {
 public:
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongJiChengLei::rg_CorvaneWenJianDouXieLei";
  static constexpr auto Fields() { return std::make_tuple(); }
};
