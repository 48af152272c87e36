// The header listings of a numor.
// Uses: the numor records of this module, the run time's edit formats and units.
#pragma once
#include "library/instruments/numor_records.h"

namespace qv::instruments {

// The header of a powder numor on `unit`, one line each (edits in brackets;
// the labels right-aligned in 20 columns, then ": "):
//   a rule of 80 dashes
//   " ---  Header Information about the NUMOR: 001234 of instrument Y5R"  (a,i6.6,2a)
//   a rule of 80 dashes
//               HEADER: the header, trimmed
//                TITLE: the title, trimmed
//            INTRUMENT: the instrument name, trimmed
//            SCAN_TYPE: the scan type, trimmed
//           SCAN_START:    10.0000         (f12.4)
//            SCAN_STEP:     0.1000         (f12.4)
//              MONITOR:   100000.0         (f12.1)
//            TIME(seg):    60.0000         (f12.4)
//       TEMP_SET-POINT:     1.5000 Kelvin  (f12.4)
//      TEMP_REGULATION:     1.5000 Kelvin
//          TEMP_SAMPLE:     1.5000 Kelvin
//       Magnetic Field:     0.0000         (f12.4)
// Write errors are not reported.
void Write_Powder_Numor_Header(const Numor_Powder_Type& numor, int unit);

// The same kind of block for a single-crystal numor:
//   a rule, " ---  Information about the NUMOR: 001234 of instrument Y74", a rule,
//   HEADER, TITLE, INTRUMENT and SCAN_TYPE as above, then
//            HKL(Min.):     1.0000     0.0000     0.0000      (3f11.4)
//            HKL(Max.):     2.0000     0.0000     0.0000
//       SCAN (degrees):    10.0000     0.1000     5.0000      start, step, width (3f11.4);
//                                                             "SCAN (r.l.u.)" for a q-scan
//    ANGLES (G,O,C,P):    40.0000    20.0000     0.0000     0.0000   (4f11.4)
//           WAVELENGTH:     1.1800                            (f11.4)
//              MONITOR, TIME(seg), the three temperatures, as above (f11.4, f11.1 for the monitor)
//            VOLTMETER:     0.0000
//       Magnetic Field:     0.0000
//   then " UB orientation matrix:" and its three rows (3x,3f12.6).
void Write_SXTAL_Numor_Info(const Numor_SXTAL_Type& numor, int unit);

}  // namespace qv::instruments
