/*
 * Loads a shared library at run time, looks up one function in it and calls that function with
 * pointer-sized arguments. The steps share a handle and an address kept as numbers, so Load comes
 * first, then GetProc, then Call. A step that fails leaves 0, which the next step tests before it
 * acts.
 */
#include "services/dll_call.h"

#include <dlfcn.h>

void rg_Lei_DongTaiDiaoYongDLL::Load(const CWString& name) {
  // While a library is held, a second Load changes neither the handle nor dllName; Free has to
  // come first.
  if (moduleHandle != 0) return;
  dllName = name;
  // An empty name would make dlopen hand out the program itself.
  if (name.IsEmpty()) return;
  moduleHandle = reinterpret_cast<intptr_t>(dlopen(name.ToUtf8().c_str(), RTLD_NOW | RTLD_LOCAL));
}

void rg_Lei_DongTaiDiaoYongDLL::GetProc(const CWString& name, int32_t count) {
  argCount = count;
  // Cleared before the lookup, so that a failed one cannot leave the previous function callable
  // with the new count.
  procAddress = 0;
  // A null handle would mean "search every loaded library" to dlsym.
  if (moduleHandle == 0 || name.IsEmpty()) return;
  procAddress = reinterpret_cast<intptr_t>(
      dlsym(reinterpret_cast<void*>(moduleHandle), name.ToUtf8().c_str()));
}

intptr_t rg_Lei_DongTaiDiaoYongDLL::Call(intptr_t a1, intptr_t a2, intptr_t a3, intptr_t a4,
                                         intptr_t a5) const {
  if (procAddress == 0) return 0;
  using F0 = intptr_t (*)();
  using F1 = intptr_t (*)(intptr_t);
  using F2 = intptr_t (*)(intptr_t, intptr_t);
  using F3 = intptr_t (*)(intptr_t, intptr_t, intptr_t);
  using F4 = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t);
  using F5 = intptr_t (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);
  switch (argCount) {
    case 0:
      return reinterpret_cast<F0>(procAddress)();
    case 1:
      return reinterpret_cast<F1>(procAddress)(a1);
    case 2:
      return reinterpret_cast<F2>(procAddress)(a1, a2);
    case 3:
      return reinterpret_cast<F3>(procAddress)(a1, a2, a3);
    case 4:
      return reinterpret_cast<F4>(procAddress)(a1, a2, a3, a4);
    case 5:
      return reinterpret_cast<F5>(procAddress)(a1, a2, a3, a4, a5);
    default:
      return 0;
  }
}

void rg_Lei_DongTaiDiaoYongDLL::Free() {
  if (moduleHandle != 0) dlclose(reinterpret_cast<void*>(moduleHandle));
  // Zeroing both keeps Call from jumping into unloaded code and lets Load work again.
  moduleHandle = 0;
  procAddress = 0;
}
