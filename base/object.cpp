/*
 * Holds the comparison of class records and the root versions of the standard operations, which
 * deal only with m_flags and m_tag. CObjectOf overrides these operations to add the fields a class
 * lists.
 */
#include "base/object.h"

#include <functional>

CClassInfo::CClassInfo(const char* fullName, CreateFn create, const CClassInfo* base)
    : name_(fullName), hash_(std::hash<std::string>()(name_)), create_(create), base_(base) {}

bool CClassInfo::SameClass(const CClassInfo& other) const {
  // The hash only rules out different names quickly; equal hashes are still settled by comparing
  // the names.
  return this == &other || (hash_ == other.hash_ && name_ == other.name_);
}

bool CClassInfo::DerivesFrom(const CClassInfo& other) const {
  // The record of CBaseObject has a null base, which ends the walk.
  for (const CClassInfo* c = this; c; c = c->base_) {
    if (c->SameClass(other)) return true;
  }
  return false;
}

const CClassInfo& CBaseObject::ClassInfo() {
  static const CClassInfo info(
      "CBaseObject", [] { return new CBaseObject(); }, nullptr);
  return info;
}

bool CBaseObject::CopyFrom(const CBaseObject& other) {
  PrepareOverwrite();
  CopyFieldsFrom(other);
  return true;
}

void CBaseObject::Reset() {
  PrepareOverwrite();
  m_flags = 0;
  m_tag = 0;
}

bool CBaseObject::IsEqual(const CBaseObject& other) const {
  return other.GetClassInfo().SameClass(GetClassInfo()) && FieldsEqual(other);
}

CWString CBaseObject::DumpToText() const { return CWString::FromAscii(GetClassInfo().Name()); }

void CBaseObject::ReadFromStream(CDataStream*) {}
void CBaseObject::WriteToStream(CDataStream*) const {}
