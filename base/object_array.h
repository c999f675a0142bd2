#pragma once

#include <array>
#include <string_view>
#include <type_traits>

#include "base/arrays.h"
#include "base/object.h"

// Class name of an array of objects: "CObjectArray<" element class ">", so that
// arrays of different element classes never count as the same class.
template <class T>
requires std::is_base_of_v<CBaseObject, T>
struct ArrayClassName<T> {
 private:
  static constexpr std::string_view kPrefix = "CObjectArray<";
  static constexpr std::string_view kElement = T::kClassName;
  static constexpr auto Build() {
    std::array<char, kPrefix.size() + kElement.size() + 2> a{};
    size_t n = 0;
    for (char c : kPrefix) a[n++] = c;
    for (char c : kElement) a[n++] = c;
    a[n++] = '>';
    a[n] = '\0';
    return a;
  }
  static constexpr auto kStorage = Build();

 public:
  static constexpr const char* kName = kStorage.data();
};

// An array of objects held by value: copying the array clones every element,
// clearing it destroys them; equality compares element by element and the
// stream form is a 32-bit count followed by the elements' own stream forms.
template <class T>
using CObjectArray = CTypedArray<T>;
