// The programs' side of bench/turns.js: the sides of one row timed in turns, round after round, each keeping its
// fastest round, so that a slow moment of a busy machine costs one sample of one side and decides nothing.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <vector>

namespace mirn::bench {

/// Microseconds that `work` took.
inline double microseconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

/// The fastest of `runs` runs of `work`, in microseconds: one sample of a side, short enough to take in turns.
inline double fastest_of(int runs, const std::function<void()>& work) {
  double best = std::numeric_limits<double>::infinity();
  for (int run = 0; run < runs; ++run) best = std::min(best, microseconds_of(work));
  return best;
}

/// Takes one sample of each side per round, the sides in turns, and gives each side's lowest, in their order.
inline std::vector<double> lowest_in_turns(int rounds, const std::vector<std::function<double()>>& sides) {
  std::vector<double> lowest(sides.size(), std::numeric_limits<double>::infinity());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t side = 0; side < sides.size(); ++side) lowest[side] = std::min(lowest[side], sides[side]());
  }
  return lowest;
}

}  // namespace mirn::bench
