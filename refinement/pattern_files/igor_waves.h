// The IGOR Pro text file of a pattern (Prf 2), on unit 17 under the profile
// file's name: the profile waves, one tick wave per phase, one wave per
// excluded region, and the commands that display them.
// Uses: the run tables and arrays, the pattern statistics, the date stamp,
// the edit formats, the files of this folder.
#pragma once

namespace qv::pattern_files {

// Pattern n with nref reflections, nph phases and npts points, written on
// unit 17, which the caller opened; closes it. Wave and tick numbers take
// two digits from 10 on, so that every wave of a job with ten or more
// phases has its own name.
void Write_Igor_Waves(int n, int nref, int nph, int npts);

}  // namespace qv::pattern_files
