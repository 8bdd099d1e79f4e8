// Helper threads for the series of parallel steps of DWG writing. Every
// piece writes only its own results, so what comes out does not depend on
// how many threads run or in which order they finish. Single steps use
// odParallelBlocks.
#pragma once
#include "OdParallelBlocks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

// Helper threads kept for a series of parallel steps, so that each step
// does not start and end threads of its own (and map and unmap their
// stacks). The threads start with the first step that has more than one
// block and end with this object. blocks() works as odParallelBlocks, one
// step at a time.
class DwgWorkers {
 public:
  DwgWorkers() = default;
  DwgWorkers(const DwgWorkers&) = delete;
  DwgWorkers& operator=(const DwgWorkers&) = delete;
  ~DwgWorkers() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
  }

  template <class Work> void blocks(std::size_t count, std::size_t block, Work&& work) {
    block = std::max<std::size_t>(block, 1);
    const std::size_t blocks = (count + block - 1) / block;
    if (blocks <= 1) {
      if (count > 0) work(std::size_t(0), count);
      return;
    }
    std::vector<std::exception_ptr> failed(blocks);
    std::atomic<std::size_t> next{0};
    std::function<void()> run = [&]() {
      for (std::size_t b; (b = next.fetch_add(1)) < blocks;) {
        try {
          work(b * block, std::min(count, (b + 1) * block));
        } catch (...) { failed[b] = std::current_exception(); }
      }
    };
    startHelpers();
    const std::size_t helpers = std::min(m_threads.size(), blocks - 1);
    {
      std::lock_guard lock(m_mutex);
      m_job = &run;
      m_wanted = helpers;
      m_running = helpers;
      ++m_round;
    }
    m_wake.notify_all();
    run();
    {
      std::unique_lock lock(m_mutex);
      m_done.wait(lock, [&] { return m_running == 0; });
      m_job = nullptr;
    }
    for (const std::exception_ptr& e : failed)
      if (e) std::rethrow_exception(e);
  }

 private:
  void startHelpers() {
    if (m_started) return;
    m_started = true;
    const std::size_t helpers = odParallelThreads() - 1;
    m_threads.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
      try {
        m_threads.emplace_back([this] { serve(); });
      } catch (const std::system_error&) { break; }  // the calling thread does the rest
    }
  }

  // Takes each step's job while the step wants more helpers.
  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::function<void()>* job = nullptr;
      {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_stop || (m_round != seen && m_wanted > 0); });
        if (m_stop) return;
        seen = m_round;
        --m_wanted;
        job = m_job;
      }
      (*job)();
      std::lock_guard lock(m_mutex);
      if (--m_running == 0) m_done.notify_one();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::function<void()>* m_job = nullptr;
  std::uint64_t m_round = 0;
  std::size_t m_wanted = 0, m_running = 0;
  bool m_stop = false;
  bool m_started = false;
  std::vector<std::thread> m_threads;
};
