/*
 * Gives classes cloning, copying, comparing, resetting and streaming from one list of fields. The
 * overrides in CObjectOf walk the tuple returned by Fields(); each entry is a Desc holding a
 * member pointer and, in its type, the bits that decide at compile time which operations touch the
 * member. The base part is handled first, so inherited fields precede a class's own in a stream.
 * CClassInfo records link a class to its base, and the downcasts in CopyFrom and IsEqual rely on
 * checks against them. m_flags and m_tag are copied and compared but not streamed.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/data_stream.h"
#include "base/wstring.h"

class CBaseObject;

// Per-class record built on first use: the create-new function, the full
// "namespace::class" name, its length and hash, and the base class's record.
class CClassInfo {
 public:
  using CreateFn = CBaseObject* (*)();
  // Keeps the base pointer, so the base record must outlive this one. The static records made by
  // ClassInfo meet this, since the base's is built first.
  CClassInfo(const char* fullName, CreateFn create, const CClassInfo* base);
  const std::string& Name() const { return name_; }
  size_t NameLength() const { return name_.size(); }
  size_t Hash() const { return hash_; }
  CreateFn Creator() const { return create_; }
  const CClassInfo* Base() const { return base_; }
  // Same record, or equal hash, length and name.
  bool SameClass(const CClassInfo& other) const;
  // This class or one of its bases is `other`.
  bool DerivesFrom(const CClassInfo& other) const;

 private:
  std::string name_;
  size_t hash_;
  CreateFn create_;
  const CClassInfo* base_;
};

// The base of every plain class: a flags word (bit 0 marks a null object) and
// a tag word, both copied and compared with the object, and the standard
// operations. Classes get the operations from CObjectOf below.
class CBaseObject {
 public:
  static constexpr uint32_t kNullFlag = 1;
  CBaseObject() = default;
  CBaseObject(const CBaseObject&) = default;
  CBaseObject& operator=(const CBaseObject&) = default;
  virtual ~CBaseObject() = default;

  static const CClassInfo& ClassInfo();
  virtual const CClassInfo& GetClassInfo() const { return ClassInfo(); }
  virtual bool IsKindOf(const CClassInfo& info) const { return GetClassInfo().DerivesFrom(info); }
  virtual CBaseObject* CreateNew() const { return new CBaseObject(); }
  virtual CBaseObject* Clone() const { return new CBaseObject(*this); }
  virtual bool CopyFrom(const CBaseObject& other);
  virtual void Reset();
  virtual bool IsEqual(const CBaseObject& other) const;
  virtual CWString DumpToText() const;
  virtual void ReadFromStream(CDataStream* stream);
  virtual void WriteToStream(CDataStream* stream) const;
  // Called before the object is overwritten by CopyFrom or Reset.
  virtual void PrepareOverwrite() {}

  bool IsNull() const { return (m_flags & kNullFlag) != 0; }
  void SetNull(bool null) { m_flags = null ? (m_flags | kNullFlag) : (m_flags & ~kNullFlag); }

  uint32_t m_flags = 0;
  int32_t m_tag = 0;

 protected:
  void CopyFieldsFrom(const CBaseObject& o) {
    m_flags = o.m_flags;
    m_tag = o.m_tag;
  }
  bool FieldsEqual(const CBaseObject& o) const { return m_flags == o.m_flags && m_tag == o.m_tag; }
  void ReadFields(CDataStream&) {}
  void WriteFields(CDataStream&) const {}
};

// A null object for optional object arguments.
template <class T>
T NullObject() {
  // The flag is copied and compared like the rest of the object, so a null object differs from a
  // default one even when their fields are equal.
  T t;
  t.SetNull(true);
  return t;
}

namespace fields {

// What the generated operations do with a field.
enum : unsigned {
  kCopy = 1,             // copied by CopyFrom, Clone and Reset
  kCompareValue = 2,     // compared by value (doubles within 1e-6)
  kCompareIdentity = 4,  // equal only within the very same object
  kComparePointee = 8,   // shared holders compare by what they point to
  kStream = 16,          // read and written by the stream operations
};
inline constexpr unsigned kDeep = kCopy | kCompareValue | kStream;
// Without kStream, such a field is left out of streams and keeps its value when the object is
// read.
inline constexpr unsigned kShared = kCopy | kComparePointee;
inline constexpr unsigned kIdentity = kCopy | kCompareIdentity | kStream;
// CopyFrom and Reset leave such a field as it was, and a clone has the value its default
// constructor gives.
inline constexpr unsigned kSkip = 0;

// K is part of the type, so an operation can drop its branch at compile time for a field whose
// type does not support it.
template <unsigned K, class C, class T>
struct Desc {
  T C::*member;
};

template <class C, class T>
constexpr Desc<kDeep, C, T> Deep(T C::*m) {
  return {m};
}
// Clears one bit of kDeep: 19 & ~16 leaves 3, which is copy and compare by value.
template <class C, class T>
constexpr Desc<kDeep & ~kStream, C, T> DeepNoStream(T C::*m) {
  return {m};
}
template <class C, class T>
constexpr Desc<kShared, C, T> Shared(T C::*m) {
  return {m};
}
template <class C, class T>
constexpr Desc<kIdentity, C, T> Identity(T C::*m) {
  return {m};
}
template <class C, class T>
constexpr Desc<kSkip, C, T> Skip(T C::*m) {
  return {m};
}
// For combinations the helpers above do not offer, with K written out, as in
// With<fields::kCopy>(&rg_X::a).
template <unsigned K, class C, class T>
constexpr Desc<K, C, T> With(T C::*m) {
  return {m};
}

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
bool Equal(const T& a, const T& b) {
  if constexpr (std::is_floating_point_v<T>) {
    // The tolerance is absolute: 1.0 equals 1.0000005 but not 1.00001. NaN equals nothing, itself
    // included.
    return std::fabs(a - b) <= 1e-6;
  } else if constexpr (std::is_base_of_v<CBaseObject, T>) {
    return a.IsEqual(b);
  } else if constexpr (IsVector<T>::value) {
    // Compares item by item instead of with ==, so doubles in a vector get the same tolerance and
    // objects go through IsEqual.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!Equal(a[i], b[i])) return false;
    }
    return true;
  } else {
    return a == b;
  }
}

template <class T>
bool SamePointee(const T& a, const T& b) {
  // The branch follows from what the type offers. CSharedRefObject has both get and SameBody and
  // takes the first branch.
  if constexpr (requires { a.get(); }) {
    return a.get() == b.get();
  } else if constexpr (requires { a.SameBody(b); }) {
    return a.SameBody(b);
  } else {
    return a == b;
  }
}

template <class T>
void Read(CDataStream& s, T& v) {
  if constexpr (std::is_base_of_v<CBaseObject, T>) {
    v.ReadFromStream(&s);
  } else if constexpr (IsVector<T>::value) {
    int32_t n = 0;
    if (!s.Read(n)) return;
    if (n < 0) {
      s.SetError(CDataStream::kReadError);
      return;
    }
    // Items gather in a separate vector, so a failed read leaves v untouched. No space is reserved
    // from n, so a count larger than the stream can supply stops at the first item that fails to
    // read.
    T out;
    for (int32_t i = 0; i < n && s.Error() == 0; ++i) {
      typename T::value_type item{};
      Read(s, item);
      if (s.Error() == 0) out.push_back(std::move(item));
    }
    if (s.Error() == 0) v = std::move(out);
  } else if constexpr (std::is_enum_v<T>) {
    int32_t i = 0;
    if (s.Read(i)) v = static_cast<T>(i);
  } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) < 4) {
    // CDataStream::Read takes references of exact types, so a 1-byte or 2-byte integer has to pass
    // through an int32_t. It occupies 4 bytes in the stream, as an enum does.
    int32_t i = 0;
    if (s.Read(i)) v = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    int64_t i = 0;
    if (s.Read(i)) v = static_cast<uint64_t>(i);
  } else {
    s.Read(v);
  }
}

template <class T>
void Write(CDataStream& s, const T& v) {
  // Mirrors Read branch for branch. A width changed on one side only would make every later field
  // start at the wrong offset.
  if constexpr (std::is_base_of_v<CBaseObject, T>) {
    v.WriteToStream(&s);
  } else if constexpr (IsVector<T>::value) {
    s.Write(static_cast<int32_t>(v.size()));
    for (const auto& item : v) Write(s, item);
  } else if constexpr (std::is_enum_v<T> ||
                       (std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) < 4)) {
    s.Write(static_cast<int32_t>(v));
  } else if constexpr (std::is_same_v<T, uint64_t>) {
    s.Write(static_cast<int64_t>(v));
  } else {
    s.Write(v);
  }
}

}  // namespace fields

// The one mechanism behind the standard operations. A class derives from
// CObjectOf<Itself, Base>, names itself in kClassName and lists its fields in
// stream order:
//
//   class rg_X : public CObjectOf<rg_X> {
//    public:
//     static constexpr const char* kClassName = "ns::rg_X";
//     static constexpr auto Fields() {
//       return std::make_tuple(fields::Deep(&rg_X::a), fields::Skip(&rg_X::onEvent));
//     }
//     int32_t a = 1; ...
//   };
template <class Derived, class Base = CBaseObject>
class CObjectOf : public Base {
 public:
  using Base::Base;
  using BaseType = Base;

  // Returns null for a class that is abstract or has no default constructor, and CreateNew and
  // Clone pass that null on. Otherwise the caller owns the new object.
  static CBaseObject* CreateInstance() {
    if constexpr (std::is_abstract_v<Derived> || !std::is_default_constructible_v<Derived>) {
      return nullptr;
    } else {
      return new Derived();
    }
  }
  static const CClassInfo& ClassInfo() {
    static const CClassInfo info(Derived::kClassName, &CreateInstance, &Base::ClassInfo());
    return info;
  }
  const CClassInfo& GetClassInfo() const override { return ClassInfo(); }
  CBaseObject* CreateNew() const override { return CreateInstance(); }
  CBaseObject* Clone() const override {
    CBaseObject* c = CreateInstance();
    // The clone is default-constructed and then filled from the field list, so a member missing
    // from Fields() keeps its default.
    if (c) static_cast<Derived*>(c)->CopyFieldsFrom(self());
    return c;
  }
  bool CopyFrom(const CBaseObject& other) override {
    // Copying onto itself must end before PrepareOverwrite, which an override may use to drop what
    // the copy would still read.
    if (&other == this) return true;
    // Accepts the same class or one derived from it, and then copies only the fields known here. A
    // base object offered to a derived one is refused, and the target stays unchanged.
    if (!other.IsKindOf(ClassInfo())) return false;
    this->PrepareOverwrite();
    CopyFieldsFrom(static_cast<const Derived&>(other));
    return true;
  }
  void Reset() override {
    if constexpr (std::is_default_constructible_v<Derived>) {
      this->PrepareOverwrite();
      // The defaults come from a newly constructed object, so initial values live only in the
      // class itself. Without a default constructor Reset does nothing.
      Derived fresh;
      CopyFieldsFrom(fresh);
    }
  }
  bool IsEqual(const CBaseObject& other) const override {
    // Asks for exactly this class, unlike CopyFrom: an object of a derived class is unequal even
    // when the shared fields match.
    if (!other.GetClassInfo().SameClass(ClassInfo())) return false;
    return FieldsEqual(static_cast<const Derived&>(other));
  }
  CWString DumpToText() const override { return CWString::FromAscii(Derived::kClassName); }
  void ReadFromStream(CDataStream* stream) override {
    if (!stream || stream->Error() != 0) return;
    ReadFields(*stream);
  }
  void WriteToStream(CDataStream* stream) const override {
    if (!stream || stream->Error() != 0) return;
    WriteFields(*stream);
  }

 protected:
  void CopyFieldsFrom(const Derived& o) {
    Base::CopyFieldsFrom(o);
    ForEachField([&](auto desc) {
      using D = decltype(desc);
      if constexpr ((KindOf<D>() & fields::kCopy) != 0) self().*desc.member = o.*desc.member;
    });
  }
  bool FieldsEqual(const Derived& o) const {
    if (!Base::FieldsEqual(o)) return false;
    bool eq = true;
    ForEachField([&](auto desc) {
      using D = decltype(desc);
      // The walk cannot be broken off, so this return skips the comparisons that follow the first
      // difference.
      if (!eq) return;
      constexpr unsigned k = KindOf<D>();
      if constexpr ((k & fields::kCompareValue) != 0) {
        eq = fields::Equal(self().*desc.member, o.*desc.member);
      } else if constexpr ((k & fields::kCompareIdentity) != 0) {
        // Compares the addresses of the members, not their values, so a clone of an object with
        // such a field is never equal to its original.
        eq = &(self().*desc.member) == &(o.*desc.member);
      } else if constexpr ((k & fields::kComparePointee) != 0) {
        eq = fields::SamePointee(self().*desc.member, o.*desc.member);
      }
    });
    return eq;
  }
  void ReadFields(CDataStream& s) {
    Base::ReadFields(s);
    ForEachField([&](auto desc) {
      using D = decltype(desc);
      if constexpr ((KindOf<D>() & fields::kStream) != 0) {
        // After a failure the fields already read keep their new values and the rest their old
        // ones, so a caller must check Error before using the object.
        if (s.Error() == 0) fields::Read(s, self().*desc.member);
      }
    });
  }
  void WriteFields(CDataStream& s) const {
    Base::WriteFields(s);
    ForEachField([&](auto desc) {
      using D = decltype(desc);
      if constexpr ((KindOf<D>() & fields::kStream) != 0) {
        if (s.Error() == 0) fields::Write(s, self().*desc.member);
      }
    });
  }

 private:
  friend Derived;
  template <class D>
  static constexpr unsigned KindOf() {
    // The null pointer only carries the type and is never dereferenced. Overload deduction takes K
    // from it: Desc<19, rg_X, int32_t> gives 19.
    return KindOfImpl(static_cast<D*>(nullptr));
  }
  template <unsigned K, class C, class T>
  static constexpr unsigned KindOfImpl(fields::Desc<K, C, T>*) {
    return K;
  }
  template <class F>
  static void ForEachField(F&& f) {
    // The comma fold runs from left to right, so the order in Fields() is the stream layout.
    // Reordering the entries makes data written earlier unreadable.
    std::apply([&](auto... d) { (f(d), ...); }, Derived::Fields());
  }
  // Valid only because a class passes itself as Derived; naming another class there would make
  // this cast undefined.
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }
};

// An object whose copies share one reference-counted body.
template <class Body>
class CSharedRefObject {
 public:
  CSharedRefObject() = default;
  explicit CSharedRefObject(std::shared_ptr<Body> body) : body_(std::move(body)) {}
  // The pointer is borrowed: it is null without a body and valid only while some holder keeps the
  // body alive.
  Body* get() const { return body_.get(); }
  Body* operator->() const { return body_.get(); }
  explicit operator bool() const { return body_ != nullptr; }
  // Compares identity, not content: two bodies with equal values are different, and two empty
  // holders are the same.
  bool SameBody(const CSharedRefObject& o) const { return body_ == o.body_; }
  long UseCount() const { return body_.use_count(); }
  // Changes this holder only. Other copies keep the old body, which is released when its last
  // holder lets go.
  void ResetBody(std::shared_ptr<Body> b = nullptr) { body_ = std::move(b); }
  const std::shared_ptr<Body>& Ptr() const { return body_; }
  friend bool operator==(const CSharedRefObject& a, const CSharedRefObject& b) {
    return a.body_ == b.body_;
  }

 private:
  std::shared_ptr<Body> body_;
};
