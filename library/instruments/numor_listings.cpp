/*
 * Prints the header fields of one numor record as fixed-column text on a unit. Each public writer
 * opens its own Record_Writer, then emits the banner and text fields through common_lines, the
 * lines peculiar to its kind, and the monitor, time and temperatures through conditions. The
 * record is only read, and the order of the calls is the order of the printed lines.
 */
#include "library/instruments/numor_listings.h"

#include <string>

#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

const std::string Rule(80, '-');

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Serves both record types because it touches only fields they share by name. The i6.6 edit pads
// with zeros, so numor 1234 prints as 001234.
template <class Numor>
void common_lines(runtime::Record_Writer& w, const Numor& r, const char* banner) {
  w.line(Rule);
  w.formatted("(a,i6.6,2a)", {banner, r.numor, " of instrument ", trimmed(r.instrument.view())});
  w.line(Rule);
  w.formatted("(a20,2a)", {"HEADER", ": ", trimmed(r.header.view())});
  w.formatted("(a20,2a)", {"TITLE", ": ", trimmed(r.title.view())});
  w.formatted("(a20,2a)", {"INTRUMENT", ": ", trimmed(r.instrument.view())});
  w.formatted("(a20,2a)", {"SCAN_TYPE", ": ", trimmed(r.scan_type.view())});
}

// value and monitor are bare edit descriptors pasted into the formats: "f12.4" becomes
// (a20,a,f12.4) for the time and (a20,a,f12.4,a) for the temperatures, where the last a takes the
// unit.
template <class Numor>
void conditions(runtime::Record_Writer& w, const Numor& r, const char* value, const char* monitor) {
  const std::string v = std::string("(a20,a,") + value + ")";
  const std::string k = std::string("(a20,a,") + value + ",a)";
  w.formatted(std::string("(a20,a,") + monitor + ")", {"MONITOR", ": ", r.monitor});
  w.formatted(v, {"TIME(seg)", ": ", r.time});
  w.formatted(k, {"TEMP_SET-POINT", ": ", r.temperatures[0], " Kelvin"});
  w.formatted(k, {"TEMP_REGULATION", ": ", r.temperatures[1], " Kelvin"});
  w.formatted(k, {"TEMP_SAMPLE", ": ", r.temperatures[2], " Kelvin"});
}

}  // namespace

void Write_Powder_Numor_Header(const Numor_Powder_Type& r, int unit) {
  runtime::Record_Writer w{unit};
  common_lines(w, r, " ---  Header Information about the NUMOR: ");
  w.formatted("(a20,a,f12.4)", {"SCAN_START", ": ", r.scan_values[0]});
  w.formatted("(a20,a,f12.4)", {"SCAN_STEP", ": ", r.scan_values[1]});
  conditions(w, r, "f12.4", "f12.1");
  w.formatted("(a20,a,f12.4)", {"Magnetic Field", ": ", r.magnetic_field});
}

void Write_SXTAL_Numor_Info(const Numor_SXTAL_Type& r, int unit) {
  runtime::Record_Writer w{unit};
  common_lines(w, r, " ---  Information about the NUMOR: ");
  const auto& lo = r.hkl_min;
  const auto& hi = r.hkl_max;
  const auto& s = r.scan_values;
  const auto& a = r.angles;
  w.formatted("(a20,a,3f11.4)", {"HKL(Min.)", ": ", lo[0], lo[1], lo[2]});
  w.formatted("(a20,a,3f11.4)", {"HKL(Max.)", ": ", hi[0], hi[1], hi[2]});
  // Left-adjusted first, so leading blanks do not hide a q-scan. The result changes only the
  // label; the three numbers print alike.
  const bool q = runtime::Text_Equal(runtime::Adjust_Left(r.scan_type.view()), "q-scan");
  w.formatted("(a20,a,3f11.4)", {q ? "SCAN (r.l.u.)" : "SCAN (degrees)", ": ", s[0], s[1], s[2]});
  w.formatted("(a20,a,4f11.4)", {"ANGLES (G,O,C,P)", ": ", a[0], a[1], a[2], a[3]});
  w.formatted("(a20,a,f11.5)", {"WAVELENGTH", ": ", r.wave});
  conditions(w, r, "f11.4", "f11.1");
  w.formatted("(a20,a,f11.4)", {"VOLTMETER", ": ", r.voltmeter});
  w.formatted("(a20,a,f11.4)", {"Magnetic Field", ": ", r.magnetic_field});
  w.line(" UB orientation matrix:");
  // ub is indexed from 1. Its columns are a*, b* and c*, so each printed line holds one component
  // of all three.
  for (int i = 1; i <= 3; ++i) w.formatted("(3x,3f12.6)", {r.ub(i, 1), r.ub(i, 2), r.ub(i, 3)});
}

}  // namespace qv::instruments
