#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/object.h"
#include "base/wstring.h"

template <class T>
struct ArrayClassName;
template <>
struct ArrayClassName<CWString> {
  static constexpr const char* kName = "rg_WenBenShuZuLei";
};
template <>
struct ArrayClassName<int32_t> {
  static constexpr const char* kName = "rg_ZhengShuShuZuLei";
};
template <>
struct ArrayClassName<char16_t> {
  static constexpr const char* kName = "rg_ZiFuShuZuLei";
};
template <>
struct ArrayClassName<uint8_t> {
  static constexpr const char* kName = "rg_ZiJieShuZuLei";
};
template <>
struct ArrayClassName<bool> {
  static constexpr const char* kName = "rg_LuoJiShuZuLei";
};
template <>
struct ArrayClassName<intptr_t> {
  static constexpr const char* kName = "rg_ZhiZhenShuZuLei";
};
template <>
struct ArrayClassName<double> {
  static constexpr const char* kName = "rg_ShuangJingDuShuZuLei";
};

// A typed array with value semantics; streamed as a 32-bit count and the items.
template <class T>
class CTypedArray : public CObjectOf<CTypedArray<T>> {
 public:
  static constexpr const char* kClassName = ArrayClassName<T>::kName;
  static constexpr auto Fields() { return std::make_tuple(fields::Deep(&CTypedArray::items_)); }

  CTypedArray() = default;
  CTypedArray(std::initializer_list<T> init) : items_(init) {}
  explicit CTypedArray(std::vector<T> v) : items_(std::move(v)) {}

  int GetCount() const { return static_cast<int>(items_.size()); }
  bool IsEmpty() const { return items_.empty(); }
  void Add(T v) { items_.push_back(std::move(v)); }
  void Insert(int index, T v) {
    index = std::clamp(index, 0, GetCount());
    items_.insert(items_.begin() + index, std::move(v));
  }
  void RemoveAt(int index, int count = 1) {
    if (index < 0 || index >= GetCount() || count <= 0) return;
    count = std::min(count, GetCount() - index);
    items_.erase(items_.begin() + index, items_.begin() + index + count);
  }
  void Clear() { items_.clear(); }
  void Resize(int n) { items_.resize(n > 0 ? static_cast<size_t>(n) : 0); }
  void Reserve(int n) { items_.reserve(n > 0 ? static_cast<size_t>(n) : 0); }
  T& operator[](int i) { return items_[static_cast<size_t>(i)]; }
  const T& operator[](int i) const { return items_[static_cast<size_t>(i)]; }
  // -1 when absent.
  int IndexOf(const T& v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  std::vector<T>& Items() { return items_; }
  const std::vector<T>& Items() const { return items_; }
  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  friend bool operator==(const CTypedArray& a, const CTypedArray& b) {
    return a.items_ == b.items_;
  }

 private:
  std::vector<T> items_;
};

using rg_WenBenShuZuLei = CTypedArray<CWString>;
using rg_ZhengShuShuZuLei = CTypedArray<int32_t>;
using rg_ZiFuShuZuLei = CTypedArray<char16_t>;
using rg_ZiJieShuZuLei = CTypedArray<uint8_t>;
using rg_LuoJiShuZuLei = CTypedArray<bool>;
using rg_ZhiZhenShuZuLei = CTypedArray<intptr_t>;
using rg_ShuangJingDuShuZuLei = CTypedArray<double>;

// Splits at every occurrence of `delimiter`. With trim every piece loses the
// code units 0x00-0x20 at both ends; with skipEmpty empty pieces are dropped;
// without it a trailing delimiter yields a final empty piece. An empty text
// yields no piece; an empty delimiter yields the whole text.
rg_WenBenShuZuLei SplitText(const CWString& text, const CWString& delimiter, bool trim = false,
                            bool skipEmpty = false);
// The same with a set of single delimiter characters.
rg_WenBenShuZuLei SplitTextByChars(const CWString& text, const CWString& delimiters,
                                   bool trim = false, bool skipEmpty = false);
