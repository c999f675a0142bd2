/*
 * Ends the process through a replaceable function kept in a function-local static, or through
 * std::_Exit when that is empty.
 */
#include "app/shutdown.h"

#include <cstdlib>
#include <utility>

namespace {

EndProcessFunction& EndFunction() {
  static EndProcessFunction end;
  return end;
}

}  // namespace

void SetEndProcessFunction(EndProcessFunction end) { EndFunction() = std::move(end); }

void EndProcessNow() {
  if (EndFunction()) {
    EndFunction()();
    return;
  }
  std::_Exit(0);
}
