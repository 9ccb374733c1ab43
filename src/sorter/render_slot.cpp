/*
 * Limits concurrent renders with a process-wide semaphore and counts the holders, so the one that
 * leaves none running trims the heap before it gives its slot back.
 */
#include "sorter/render_slot.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <semaphore>
#include <thread>

namespace quell::sorter {

namespace {
std::counting_semaphore<kRendersAtOnce> free_slots(kRendersAtOnce);
std::atomic<int> running{0};
}  // namespace

RenderSlot::RenderSlot() {
  free_slots.acquire();
  running.fetch_add(1, std::memory_order_relaxed);
}

RenderSlot::~RenderSlot() {
  if (running.fetch_sub(1, std::memory_order_acq_rel) == 1) ::malloc_trim(0);
  free_slots.release();
}

void bound_allocator_arenas() { ::mallopt(M_ARENA_MAX, kRendersAtOnce); }

int render_workers() {
  int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 16 cores over 4 slots give 4 workers each; 2 cores divide to 0, which the floor lifts to 1.
  return std::max(1, cores / kRendersAtOnce);
}

}  // namespace quell::sorter
