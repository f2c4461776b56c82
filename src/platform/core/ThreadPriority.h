#pragma once

// Lets the calling thread give way to the window's thread: long background
// computations (sums over a big track, projections) call it when they start,
// so that on a machine with few cores the window still answers while they
// run. Only the calling thread is lowered; it cannot be raised again.
void LowerThreadPriority();
