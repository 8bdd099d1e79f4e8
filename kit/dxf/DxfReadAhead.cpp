#include "DxfReadAhead.h"

#include "DxfTokenizer.h"

#include <algorithm>
#include <system_error>

namespace {
// Where a line starts that is likely the group code 0 of an object: a line
// "0" (blanks before it allowed) followed by a line that starts with a
// letter. A value line "0" is followed by a code line, which holds digits.
// Looks from `from` up to `limit`; npos when there is none.
std::size_t objectStartNear(std::string_view bytes, std::size_t from, std::size_t limit) {
  limit = std::min(limit, bytes.size());
  std::size_t line = bytes.find('\n', from);
  while (line != std::string_view::npos && line + 1 < limit) {
    std::size_t p = line + 1;
    const std::size_t start = p;
    while (p < bytes.size() && bytes[p] == ' ') ++p;
    if (p < bytes.size() && bytes[p] == '0') {
      ++p;
      if (p < bytes.size() && bytes[p] == '\r') ++p;
      if (p + 1 < bytes.size() && bytes[p] == '\n') {
        const char c = bytes[p + 1];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return start;
      }
    }
    line = bytes.find('\n', start);
  }
  return std::string_view::npos;
}
}  // namespace

DxfReadAhead::DxfReadAhead(std::string_view bytes, std::size_t from, std::size_t runBytes, std::size_t helpers,
                           bool wait)
    : m_bytes(bytes), m_wait(wait) {
  runBytes = std::max<std::size_t>(runBytes, 64);
  if (helpers == 0 || from >= bytes.size() || bytes.size() - from < 2 * runBytes) return;
  // The reader tokenizes the first run's bytes itself while the helpers start.
  for (std::size_t at = from + runBytes; at < bytes.size(); at += runBytes) {
    if (!m_starts.empty() && at <= m_starts.back()) continue;
    const std::size_t start = objectStartNear(bytes, at, at + runBytes);
    if (start == std::string_view::npos) continue;
    m_starts.push_back(start);
    at = start;
  }
  m_runs = m_starts.size();
  if (m_runs == 0) return;
  m_starts.push_back(bytes.size());
  // A group takes at least three bytes, most take ten or more: a run denser
  // than a group in eight bytes stops early, and the reader tokenizes the
  // rest itself.
  m_capacity = runBytes / 8 + 16;
  m_slots.resize(std::min(m_runs, 2 * helpers + 2));
  for (Slot& s : m_slots) s.groups.reserve(m_capacity);
  m_threads.reserve(helpers);
  for (std::size_t t = 0; t < helpers; ++t) {
    try {
      m_threads.emplace_back([this] { work(); });
    } catch (const std::system_error&) { break; }  // the helpers started do every run
  }
}

DxfReadAhead::~DxfReadAhead() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void DxfReadAhead::work() {
  const std::size_t slots = m_slots.size();
  for (;;) {
    std::size_t run;
    Slot* slot;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      for (;;) {
        if (m_stop) return;
        // Runs the reader has come to are not worth making any more.
        run = std::max(m_claimed, m_taken);
        if (run >= m_runs) return;
        slot = &m_slots[run % slots];
        // A slot is free when no helper fills it and the reader is past the
        // run it holds (the reader may still be reading the last run it took).
        if (!slot->filling && (slot->run == SIZE_MAX || slot->run + 1 < m_taken)) break;
        m_changed.wait(lock);
      }
      m_claimed = run + 1;
      slot->run = run;
      slot->filling = true;
    }
    fill(run, slot->groups);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      slot->filling = false;
    }
    m_changed.notify_all();
  }
}

void DxfReadAhead::fill(std::size_t run, std::vector<DxfReadyGroup>& out) const {
  out.clear();
  const std::size_t end = m_starts[run + 1];
  DxfTokenizer tokens(m_bytes, m_starts[run]);
  DxfGroup g;
  try {
    while (tokens.offset() < end && out.size() < m_capacity) {
      if (!tokens.next(g)) break;
      // The run ends before a group too long to note here.
      const std::size_t advance = tokens.offset() - std::size_t(g.text.data() - m_bytes.data());
      if (g.text.size() > UINT32_MAX || g.position > UINT32_MAX || advance > UINT32_MAX) break;
      DxfReadyGroup r{g.text.data(),
                      std::uint32_t(g.text.size()),
                      std::int16_t(g.code),
                      false,
                      std::uint32_t(g.position),
                      std::uint32_t(advance),
                      0.0};
      if (dxfValueKind(g.code) == DxfValueKind::kDouble) r.parsedReal = dxfParseReal(g.text, r.real);
      out.push_back(r);
    }
  } catch (...) {
    // Damage: the reader meets it itself, where it reads on from.
  }
}

DxfReadyRun DxfReadAhead::take(std::size_t offset) {
  while (m_next < m_runs && m_starts[m_next] < offset) ++m_next;
  const bool here = m_next < m_runs && m_starts[m_next] == offset;
  const std::size_t run = m_next;
  if (here) ++m_next;
  DxfReadyRun taken;
  {
    std::unique_lock<std::mutex> lock(m_mutex);
    const Slot& slot = m_slots[run % m_slots.size()];
    if (here && m_wait) {
      // The helpers see the reader at the run, so that they make it.
      m_taken = run;
      m_changed.notify_all();
      m_changed.wait(lock, [&] { return slot.run == run && !slot.filling; });
    }
    m_taken = m_next;
    // A run not made yet is not waited for: the reader reads it itself
    // (on a busy machine the helpers may wait long for a core).
    if (here && slot.run == run && !slot.filling) taken = {slot.groups.data(), slot.groups.data() + slot.groups.size()};
  }
  m_changed.notify_all();
  return taken;
}
