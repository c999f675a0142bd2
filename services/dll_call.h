#pragma once

#include <cstdint>

#include "base/object.h"
#include "base/wstring.h"

// Calls a function of a shared library that is loaded and looked up at run
// time: Load a library by name, GetProc a function by name together with the
// number of its arguments, then Call it with up to five pointer-sized
// arguments. Handles and addresses are plain numbers: a copy takes no
// reference on the library, and nothing here unloads it except Free.
class rg_Lei_DongTaiDiaoYongDLL : public CObjectOf<rg_Lei_DongTaiDiaoYongDLL> {
 public:
  static constexpr const char* kClassName = "rg_CorvaneMingLingJi_API::rg_Lei_DongTaiDiaoYongDLL";
  static constexpr auto Fields() {
    using T = rg_Lei_DongTaiDiaoYongDLL;
    return std::make_tuple(fields::Deep(&T::moduleHandle), fields::Deep(&T::procAddress),
                           fields::Deep(&T::dllName), fields::Deep(&T::procName),
                           fields::Deep(&T::argCount));
  }

  static constexpr int32_t kMaxArgs = 5;

  // Loads the library (dlopen) unless this object already holds one; a
  // library that cannot be loaded leaves moduleHandle 0.
  void Load(const CWString& name);
  // Looks the function up in the loaded library (0 when absent or when no
  // library is loaded) and records how many arguments Call passes.
  void GetProc(const CWString& name, int32_t count);
  // Calls the function with the first argCount arguments and returns its
  // result; 0 without a call when no function was found or argCount lies
  // outside 0 to 5. The function must take that many pointer-sized integer
  // or pointer arguments and return a pointer-sized integer or a pointer.
  intptr_t Call(intptr_t a1 = 0, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0,
                intptr_t a5 = 0) const;
  // Unloads the library this object loaded and forgets the function.
  void Free();

  intptr_t moduleHandle = 0;
  intptr_t procAddress = 0;
  CWString dllName;
  CWString procName;  // kept for the stored form; nothing sets it
  int32_t argCount = 0;
};
