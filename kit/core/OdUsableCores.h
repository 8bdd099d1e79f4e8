// The processors this process may run on: those of its affinity mask where
// the system gives one (so that a run kept to some cores by taskset uses as
// many threads), else every processor of the machine; at least 1.
#pragma once
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

inline unsigned odUsableCores() {
  unsigned cores = 0;
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) cores = unsigned(CPU_COUNT(&set));
#endif
  if (cores == 0) cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}
