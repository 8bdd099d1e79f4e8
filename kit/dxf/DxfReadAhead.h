// Tokenizing of a text DXF file ahead of the reader, on helper threads.
//
// The file is cut into runs of some hundred kilobytes, each starting at a
// line that looks like the group code 0 of an object ("  0" followed by a
// name). A helper tokenizes a run from its start as the reader's own
// tokenizer would from there, and parses the real numbers of its groups.
// The reader takes a run only when its own tokenizer stands exactly at the
// run's start and a helper has finished it, so a start guessed wrongly, a
// run cut short by damage or a helper behind costs time, never a different
// reading: the reader then tokenizes those bytes itself, and meets every error
// where one thread would.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "DxfTokenizer.h"

// The groups of a run the reader takes, from its start offset.
struct DxfReadyRun {
  const DxfReadyGroup* first = nullptr;
  const DxfReadyGroup* last = nullptr;
};

class DxfReadAhead {
 public:
  // Splits bytes[from, end) into runs of about runBytes and starts `helpers`
  // threads on them. With `wait`, take waits for a run not finished yet. Check running() before use: without a helper (none
  // could be started) no run is ever made.
  DxfReadAhead(std::string_view bytes, std::size_t from, std::size_t runBytes, std::size_t helpers, bool wait);
  ~DxfReadAhead();
  DxfReadAhead(const DxfReadAhead&) = delete;
  DxfReadAhead& operator=(const DxfReadAhead&) = delete;

  bool running() const { return !m_threads.empty(); }
  // The start of the next run not yet taken or passed; SIZE_MAX when none is left.
  std::size_t nextStart() const { return m_next < m_runs ? m_starts[m_next] : SIZE_MAX; }
  // The run that starts at `offset` when a helper has made it; runs that
  // start before `offset` are passed. An empty run when the next run starts
  // later or is not made yet (the reader reads it itself then). The groups
  // stay valid until the next call.
  DxfReadyRun take(std::size_t offset);

 private:
  struct Slot {
    std::vector<DxfReadyGroup> groups;
    std::size_t run = SIZE_MAX;  // the run it holds or is being filled with
    bool filling = false;
  };
  void work();
  void fill(std::size_t run, std::vector<DxfReadyGroup>& out) const;

  std::string_view m_bytes;
  std::vector<std::size_t> m_starts;  // run k spans [m_starts[k], m_starts[k + 1])
  std::size_t m_runs = 0;
  bool m_wait = false;
  std::size_t m_capacity = 0;  // groups a slot holds at most
  std::vector<Slot> m_slots;   // run k goes to slot k % size
  std::size_t m_next = 0;      // the reader's next run (the reader's thread only)

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_claimed = 0;  // runs before it are given to helpers
  std::size_t m_taken = 0;    // the reader's next run, as the helpers see it
  bool m_stop = false;
  std::vector<std::thread> m_threads;
};
