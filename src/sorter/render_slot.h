#pragma once
// Previews render a few at a time. Each render holds a decoded picture and
// a team of library workers; a burst of previews (a sorter full of
// thumbnails) queues here instead of holding every picture and a team each,
// so memory and threads level off however many previews are asked for.
namespace quell::sorter {

inline constexpr int kRendersAtOnce = 4;

// Held for the whole of one render; waits while kRendersAtOnce others run.
// The last render of a burst hands the memory freed meanwhile back to the
// system (the allocator keeps it in per-thread arenas otherwise).
class RenderSlot {
 public:
  RenderSlot();
  ~RenderSlot();
  RenderSlot(const RenderSlot&) = delete;
  RenderSlot& operator=(const RenderSlot&) = delete;
};

// Caps the allocator's arenas for the whole process: without a cap each of
// the many threads that render (and free) previews keeps memory of its own.
// Called by the program first thing, before any thread allocates.
void bound_allocator_arenas();

// The library's workers per render: the machine's cores shared among the
// renders that may run at once.
int render_workers();

}  // namespace quell::sorter
