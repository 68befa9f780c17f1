#pragma once

namespace vesk {

// Hands the free memory of the C library's heap back to the system. glibc keeps what was freed
// in its arenas (one per thread that allocated) for later allocations, and gives back only what
// lies at the very top of each; a dropped speech model or a dictation's buffers would stay in the
// resident size while Vesk waits in the tray. Costs a walk over the heap's free lists: call it
// when a large amount was just freed, never in a loop. Does nothing with another C library.
void trimHeap();

} // namespace vesk
