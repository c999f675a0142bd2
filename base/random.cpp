#include "base/random.h"

#include <chrono>
#include <mutex>
#include <random>

std::atomic<int32_t> g_RandomSeeded{0};

namespace {

std::mutex g_randomMutex;

std::mt19937_64& Generator() {
  static std::mt19937_64 gen;
  if (g_RandomSeeded.load() == 0) {
    std::random_device rd;
    std::seed_seq seq{
        rd(), rd(), rd(),
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    gen.seed(seq);
    g_RandomSeeded = 1;
  }
  return gen;
}

}  // namespace

void SeedRandom(uint64_t seed) {
  std::lock_guard<std::mutex> g(g_randomMutex);
  std::random_device rd;
  // The caller's seed alone (a tick count) would repeat across runs that
  // start at the same tick; the device adds what a clock cannot.
  std::seed_seq seq{static_cast<unsigned>(seed), static_cast<unsigned>(seed >> 32), rd(), rd()};
  Generator().seed(seq);
  g_RandomSeeded = 1;
}

int64_t RandomInRange(int64_t lo, int64_t hi) {
  if (hi <= lo) return lo;
  std::lock_guard<std::mutex> g(g_randomMutex);
  std::uniform_int_distribution<int64_t> d(lo, hi);
  return d(Generator());
}

int32_t RandomValue() { return static_cast<int32_t>(RandomInRange(0, 32767)); }
