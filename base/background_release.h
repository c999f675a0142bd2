#pragma once

#include <cstddef>
#include <system_error>
#include <thread>
#include <utility>

// Empties a container. A long one is freed on a thread of its own: a
// hundred thousand entries take the caller (the UI thread) milliseconds to
// free, which it need not wait for.
template <class Container>
void ClearFreeingInBackground(Container& items) {
  constexpr size_t kFreedAtOnce = 4096;
  if (items.size() <= kFreedAtOnce) {
    items.clear();
    return;
  }
  Container doomed;
  doomed.swap(items);
  try {
    std::thread([gone = std::move(doomed)] {}).detach();
  } catch (const std::system_error&) {
    // No thread: `doomed`, not moved from, goes here.
  }
}
