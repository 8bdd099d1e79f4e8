// Runs independent pieces of work on the cores the process may use.
// Every piece writes only its own results, so what comes out does not
// depend on how many threads run or in which order they finish.
#pragma once
#include "OdUsableCores.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The threads parallel work runs on: the cores this process may use, at
// most 8.
inline std::size_t odParallelThreads() { return std::clamp<std::size_t>(odUsableCores(), 1, 8); }

// Calls work(begin, end) over [0, count) in blocks of `block` items, on
// helper threads when there is more than one block. A block that throws
// keeps its exception; the first in block order is thrown once all are done.
template <class Work> void odParallelBlocks(std::size_t count, std::size_t block, Work&& work) {
  block = std::max<std::size_t>(block, 1);
  const std::size_t blocks = (count + block - 1) / block;
  if (blocks <= 1) {
    if (count > 0) work(std::size_t(0), count);
    return;
  }
  std::vector<std::exception_ptr> failed(blocks);
  std::atomic<std::size_t> next{0};
  auto run = [&]() {
    for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
      try {
        work(b * block, std::min(count, (b + 1) * block));
      } catch (...) { failed[b] = std::current_exception(); }
    }
  };
  const std::size_t helpers = std::min(blocks, odParallelThreads()) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      threads.emplace_back(run);
    } catch (const std::system_error&) { break; }  // the calling thread does the rest
  }
  run();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed)
    if (e) std::rethrow_exception(e);
}
