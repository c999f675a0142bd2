#pragma once

#include <memory>

#include <unicode/uversion.h>

#include "base/object.h"
#include "base/wstring.h"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

// A regular expression on ICU with the switches and the replacement rules of
// the scripting regular-expression component the system was written against:
// ignore case, multi-line anchors, replace all, and the references "$&" (the
// match), "$1".."$99" (groups), "$`" and "$'" (text before and after the
// match) and "$$" (a dollar sign) in replacements.
class CRegExpEngine {
 public:
  CRegExpEngine();
  ~CRegExpEngine();
  CRegExpEngine(const CRegExpEngine&) = delete;
  CRegExpEngine& operator=(const CRegExpEngine&) = delete;

  void SetIgnoreCase(bool on);
  void SetMultiline(bool on);
  void SetGlobal(bool on);
  void SetPattern(const CWString& pattern);
  bool IgnoreCase() const { return ignoreCase_; }
  bool Multiline() const { return multiline_; }
  bool Global() const { return global_; }
  const CWString& Pattern() const { return pattern_; }
  // Whether the pattern compiled.
  bool IsValid() const { return compiled_ != nullptr; }

  // Whether the text holds a match; false for an invalid pattern.
  bool Test(const CWString& text) const;
  // The source with the first match (every match when Global is on) replaced;
  // the source unchanged when the pattern is invalid.
  CWString Replace(const CWString& source, const CWString& replacement) const;

 private:
  void Compile();

  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  CWString pattern_;
  std::unique_ptr<icu::RegexPattern> compiled_;
};

// Holds a regular-expression engine: Create makes one with case ignored,
// multi-line anchors and replace-all on. Copies share the engine; an object
// equals only itself, and it streams as nothing.
class rg_CorvaneZhengZeBiaoDaShiLei : public CObjectOf<rg_CorvaneZhengZeBiaoDaShiLei> {
 public:
  using EngineHandle = CSharedRefObject<CRegExpEngine>;
  static constexpr const char* kClassName =
      "rg_CorvaneMingLingJi_ChangYongLei::rg_CorvaneZhengZeBiaoDaShiLei";
  static constexpr auto Fields() {
    using T = rg_CorvaneZhengZeBiaoDaShiLei;
    constexpr unsigned kShareByIdentity = fields::kCopy | fields::kCompareIdentity;
    return std::make_tuple(fields::With<kShareByIdentity>(&T::RegExp),
                           fields::With<kShareByIdentity>(&T::Reserved));
  }

  // Makes a new engine with IgnoreCase, Multiline and Global on and the
  // pattern set; false when the pattern does not compile (the engine is kept
  // and its Replace then leaves texts unchanged).
  bool Create(const CWString& pattern);
  // Shorthands for the held engine; without one Replace gives the source back
  // and Test gives false.
  CWString Replace(const CWString& source, const CWString& replacement) const;
  bool Test(const CWString& text) const;

  // The engine, empty until Create; open to callers.
  EngineHandle RegExp;
  // A second handle that nothing sets; copied like the first.
  EngineHandle Reserved;
};
