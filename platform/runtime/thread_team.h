// A team of threads for work cut in equal shares, for the few loops whose
// memory traffic one thread cannot carry alone.
// Uses: the standard library's threads.
#pragma once

#include <functional>

namespace qv::runtime {

// The threads a share-out may use: `most`, bounded by the machine's cores
// (at least 1).
int Team_Size(int most);

// Runs work(t) for t = 0 .. n - 1, each on a thread of its own, the calling
// thread taking t = 0; a thread the system refuses has its share run on the
// calling thread after its own. Every share has finished on return. Shares
// must not touch each other's data.
void Run_On_Threads(int n, const std::function<void(int)>& work);

}  // namespace qv::runtime
