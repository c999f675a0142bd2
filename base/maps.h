/*
 * Wraps std::map as an object with the standard copy, compare and reset operations. MapClassName
 * supplies the class name for a key and value pair, so a new pair needs its own specialization
 * before it can be used.
 */
#pragma once

#include <cstdint>
#include <map>

#include "base/object.h"
#include "base/wstring.h"

template <class K, class V>
struct MapClassName;
template <>
struct MapClassName<CWString, CWString> {
  static constexpr const char* kName = "rg_WenBenDaoWenBenHaXiBiao";
};
template <>
struct MapClassName<CWString, int32_t> {
  static constexpr const char* kName = "rg_WenBenDaoZhengShuHaXiBiao";
};
template <>
struct MapClassName<int32_t, CWString> {
  static constexpr const char* kName = "rg_ZhengShuDaoWenBenHaXiBiao";
};

// A map ordered by key (texts by UTF-16 code units), iterated in that order.
template <class K, class V>
class COrderedMap : public CObjectOf<COrderedMap<K, V>> {
 public:
  static constexpr const char* kClassName = MapClassName<K, V>::kName;
  static constexpr auto Fields() {
    // The entries are copied and compared but not streamed, because fields::Read and fields::Write
    // have no branch for std::map. Writing a map to a stream stores none of its entries.
    return std::make_tuple(fields::DeepNoStream(&COrderedMap::map_));
  }

  int GetCount() const { return static_cast<int>(map_.size()); }
  bool IsEmpty() const { return map_.empty(); }
  void Set(const K& k, V v) { map_[k] = std::move(v); }
  bool Contains(const K& k) const { return map_.count(k) != 0; }
  // The value, or `fallback` when the key is absent.
  V Get(const K& k, V fallback = V()) const {
    auto it = map_.find(k);
    return it == map_.end() ? fallback : it->second;
  }
  // Unlike Get, this tells an absent key from a stored default value. The pointer leads into the
  // map and is valid until that entry is removed or the map is cleared or overwritten.
  const V* Find(const K& k) const {
    auto it = map_.find(k);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool Remove(const K& k) { return map_.erase(k) != 0; }
  void Clear() { map_.clear(); }
  const std::map<K, V>& Items() const { return map_; }
  std::map<K, V>& Items() { return map_; }
  auto begin() const { return map_.begin(); }
  auto end() const { return map_.end(); }

 private:
  std::map<K, V> map_;
};

using rg_WenBenDaoWenBenHaXiBiao = COrderedMap<CWString, CWString>;
using rg_WenBenDaoZhengShuHaXiBiao = COrderedMap<CWString, int32_t>;
using rg_ZhengShuDaoWenBenHaXiBiao = COrderedMap<int32_t, CWString>;
