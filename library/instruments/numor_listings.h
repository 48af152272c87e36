// The header listings of a numor.
// Uses: the numor records of this module, the run time's edit formats and units.
#pragma once
#include "library/instruments/numor_records.h"

namespace qv::instruments {

// The header of a powder numor on `unit`. Every labelled line is the label
// right-aligned in 20 columns, ": " and the value; texts are trimmed:
//
//   --------------------------------------------------------------------------------   80 dashes
//    ---  Header Information about the NUMOR: 001234 of instrument Y5R               (a,i6.6,2a)
//   --------------------------------------------------------------------------------
//                 HEADER: Y5R         userA       lcB         12-Mar-24 10:11:12
//                  TITLE: Na2Ca3Al2F14 at 1.5 K
//              INTRUMENT: Y5R
//              SCAN_TYPE: 2theta
//             SCAN_START:      10.0000                  (f12.4)
//              SCAN_STEP:       0.1000                  (f12.4)
//                MONITOR:     123456.0                  (f12.1)
//              TIME(seg):      60.0000                  (f12.4)
//         TEMP_SET-POINT:       1.5000 Kelvin           (f12.4, then " Kelvin")
//        TEMP_REGULATION:       1.6250 Kelvin
//            TEMP_SAMPLE:       1.7500 Kelvin
//         Magnetic Field:       0.5000                  (f12.4)
//
// Write errors are not reported.
void Write_Powder_Numor_Header(const Numor_Powder_Type& numor, int unit);

// The same kind of block for a single-crystal numor, its numbers with
// 11-column edits:
//
//   (80 dashes)
//    ---  Information about the NUMOR: 000056 of instrument Y74
//   (80 dashes)
//                 HEADER: ...   TITLE, INTRUMENT and SCAN_TYPE as above
//              HKL(Min.):      1.0000     0.0000    -0.5000         (3f11.4)
//              HKL(Max.):      1.0000     0.0000     0.5000
//          SCAN (r.l.u.):      0.0000     0.0100     1.0000         start, step, width (3f11.4);
//                                                                   "SCAN (degrees)" unless a q-scan
//       ANGLES (G,O,C,P):     40.0000    20.0000    10.0000     5.0000   (4f11.4)
//             WAVELENGTH:     1.17845                               (f11.5)
//                MONITOR:     50000.0                               (f11.1)
//              TIME(seg):      2.0000    and the three temperatures, VOLTMETER and
//                                        Magnetic Field (f11.4)
//    UB orientation matrix:
//          0.100000    0.020000   -0.030000                         (3x,3f12.6), row by row
//         -0.010000    0.150000    0.005000
//          0.040000   -0.020000    0.120000
void Write_SXTAL_Numor_Info(const Numor_SXTAL_Type& numor, int unit);

}  // namespace qv::instruments
