// A team of threads kept for the length of the run, for the heavy loops
// that cut one evaluation's work into parts (the peak fitter's sweep over
// the points of its model and Jacobian): a fit makes hundreds of them, far
// too many to start threads for each.
// Uses: the standard library's threads.
#pragma once

namespace qv::runtime {

// The threads a share-out uses, the calling thread among them: the
// processors this process may run on, at most 8 (at least 1).
int Team_Size();

// Makes every later share-out use at most `n` threads (at least 1); 0 goes
// back to the processors' count. For the tests that compare one thread's
// results with the team's.
void Set_Team_Size(int n);

// Runs work(ctx, p) once for each p = 0 .. parts - 1, on the team's threads
// and the calling one; every part has finished on return. Parts may run in
// any order and side by side: they must not write what another part reads
// or writes. A call made while another thread's share-out runs, or from
// within a part, runs its parts on its own thread.
void Run_Parts(int parts, void (*work)(void* ctx, int part), void* ctx);

// The same for any callable f(int part).
template <class F>
void Run_On_Threads(int parts, F& f) {
  Run_Parts(parts, [](void* c, int p) { (*static_cast<F*>(c))(p); }, &f);
}

}  // namespace qv::runtime
