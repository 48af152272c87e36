// write_magnetic_data: the full entry of one database group, in its
// standard setting or with its Wyckoff positions in another one.
#include <cmath>
#include <string>

#include "library/magnetic/magnetic_database.h"
#include "library/magnetic/setting_change.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/magnetic_op_text.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

using runtime::Format_Text;
using V3 = math3d::Vector3<float>;
using M3 = math3d::Matrix3<float>;
using I3 = math3d::Matrix3<int>;

constexpr int Standard_Output = 6;
const char* const Not_Unimodular =
    " => The Wyckoff positions are listed only in a setting of the same cell volume: the transformation"
    " matrix should have integer elements and a determinant of 1 or -1!";

V3 fraction(const std::array<int, 3>& n, int d) {
  const auto den = static_cast<float>(d);
  return {static_cast<float>(n[0]) / den, static_cast<float>(n[1]) / den, static_cast<float>(n[2]) / den};
}

M3 real(const I3& m) {
  M3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<float>(m(i, j));
  return r;
}

// Every element to the nearest integer, halves away from zero.
I3 rounded(const M3& m) {
  I3 r;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r(i, j) = static_cast<int>(std::lround(m(i, j)));
  return r;
}

// The lines of the listing. An item written open stays on the current
// line; a line ends it. What is left open at the end goes out without its
// line end, so that the next output on the unit continues it.
class Listing {
 public:
  explicit Listing(int unit) : out_{unit} {}
  void open(std::string_view text) { pending_ += text; }
  void line(std::string_view text) {
    pending_ += text;
    out_.line(pending_);
    pending_.clear();
  }
  void separator() { line("  "); }
  void heading(int n, std::string_view title) {
    const std::string dashes = "   " + std::string(static_cast<std::size_t>(n), '-') + " ";
    line("");
    line(dashes);
    line(title);
    line(dashes);
    line("");
  }
  int finish() {
    if (!pending_.empty() && out_.status == runtime::Io_Ok) {
      // a formatted file unit takes no bytes: the line is ended there
      if (runtime::Write_Bytes(out_.unit, pending_.data(), pending_.size()) != runtime::Io_Ok) out_.line(pending_);
    }
    pending_.clear();
    return out_.status;
  }

 private:
  runtime::Record_Writer out_;
  std::string pending_;
};

// The change the positions are carried by, always from the standard setting
// to the wanted one (an inverse given by the caller is turned round).
struct Setting {
  detail::Setting_Change change;
};

// The setting line's text: the change from the standard setting, its matrix
// as the basis-vector expressions (a typed inverse shows the direct change
// it stands for, origin included).
std::string setting_text(const Setting& s) {
  runtime::Fixed_Text<30> t;
  symmetry::Write_Transform_Text(rounded(detail::rows_of(s.change)), s.change.origin, t, true);
  return std::string(t.trimmed());
}

// A Wyckoff position carried into the setting, (M, Mm, t) to
// (P^-1 M P, P^-1 Mm P, P^-1 (t + (M - I) p)), the matrices rounded; t'
// brought into [0, 1) when `reduce`.
void transform(const Setting& s, const I3& m, const I3& mm, const V3& t, bool reduce, I3& m2, I3& mm2, V3& t2) {
  const M3 mr = real(m);
  m2 = rounded(detail::carried_matrix(s.change, mr));
  mm2 = rounded(detail::carried_matrix(s.change, real(mm)));
  t2 = detail::carried_translation(s.change, mr, t);
  if (reduce) math::Reduce_Modulo_Lattice(t2, t2);
}

// A setting keeps every Wyckoff position whole and integral only when its
// matrix is integral with determinant +1 or -1: a larger cell holds more
// positions than the standard one lists, and fractional elements would be
// rounded away.
bool keeps_lattice(const M3& rows) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(rows(i, j) - std::round(rows(i, j))) > 1.0e-4f) return false;
  return std::fabs(std::fabs(math3d::Determinant_3x3_Real(rows)) - 1.0f) < 1.0e-3f;
}

void write_operators(Listing& out, std::span<const Database_Operator> ops) {
  for (std::size_t k = 1; k <= ops.size(); ++k) {
    const Database_Operator& op = ops[k - 1];
    runtime::Fixed_Text<30> t;
    symmetry::Write_Point_Op_Text(op.Point_Index, op.Time_Inversion, fraction(op.Translation, op.Denominator), t);
    out.open(Format_Text("(a,i3,a,a25)", {"   #", static_cast<int>(k), ": ", t.trimmed()}));
    if (k % 4 == 0) out.separator();
  }
}

void write_lattice(Listing& out, std::span<const Database_Vector> lattice, bool one_a_line) {
  for (std::size_t k = 1; k <= lattice.size(); ++k) {
    const Database_Vector& lv = lattice[k - 1];
    const V3 v = fraction(lv.Numerators, lv.Denominator);
    runtime::Fixed_Text<30> t;
    symmetry::Write_Translation_Text(v, t);
    const std::string item = Format_Text("(a,i3,a,a20)", {"   #", static_cast<int>(k), ": ", t.trimmed()});
    if (one_a_line) {
      out.line(item + "    " + Format_Text("(3f8.4)", {v[0], v[1], v[2]}));
    } else {
      out.open(item);
      if (k % 4 == 0) out.separator();
    }
  }
}

// The Wyckoff sites of the entry, in the BNS (or common) or the OG setting.
void write_sites(Listing& out, const Database_Group& grp, bool og, const Setting* setting, bool one_a_line) {
  for (int s = 1; s <= static_cast<int>(grp.Sites.size()); ++s) {
    const Database_Site& st = grp.Sites[static_cast<std::size_t>(s - 1)];
    out.separator();
    out.line(Format_Text("(a,i3,a,2i4,a)", {"   Wyckoff site #", s, ": ", st.Position_Count, st.Multiplicity,
                                           std::string_view(&st.Letter, 1)}));
    int j = 0;
    for (const Database_Position& p : Site_Positions(grp, s, og)) {
      ++j;
      I3 m = p.XYZ;
      I3 mm = p.Moment;
      V3 t = fraction(p.Offset, p.Denominator);
      if (setting != nullptr) transform(*setting, p.XYZ, p.Moment, t, !og, m, mm, t);
      // Built whole: in a setting with larger matrix elements a position
      // such as (-2x-2y,x+y+1/2,z+1/2;2u+2v,-u-v,-w) passes 35 characters,
      // and a cut one would lose its moment part. It fills its 35 columns
      // when it fits them, and is written whole after one blank when not.
      runtime::Fixed_Text<120> text;
      symmetry::Write_Magnetic_SymOp_Text(m, mm, t, text, Use_MxMyMz_Notation);
      const std::string_view whole = text.trimmed();
      const std::string field =
          whole.size() <= 35 ? Format_Text("(a35)", {whole}) : " " + std::string(whole);
      if (one_a_line) {
        if (og)
          out.line(Format_Text("(a,i3,a)", {"   #", j, ": "}) + field);
        else
          out.line(Format_Text("(a,i3,a)", {"   #", j, ": "}) + std::string(whole));
      } else {
        out.open(Format_Text("(a,i3,a)", {"   #", j, ": "}) + field);
        if (j % 3 == 0) out.separator();
      }
    }
  }
}

}  // namespace

int write_magnetic_data(int num, std::optional<int> lun, const std::optional<math3d::Matrix3<float>>& setting_matrix,
                        const std::optional<math3d::Vector3<float>>& setting_origin, bool direct,
                        std::optional<std::string_view> description) {
  const Magnetic_Group_Database_Type* db = Magnetic_Group_Database();
  if (db == nullptr || num < 1 || num > Magnetic_Groups_Count) return runtime::Io_Ok;
  const Database_Group& grp = db->Groups[static_cast<std::size_t>(num - 1)];
  const int type = grp.Group_Type;

  Setting setting{};
  const bool setting_mode = setting_matrix.has_value() && setting_origin.has_value();
  if (setting_mode) {
    M3 pi;
    int ifail = 0;
    math3d::Inverse_3x3(*setting_matrix, pi, ifail);
    if (ifail != 0 || !detail::setting_from_rows(*setting_matrix, *setting_origin, setting.change)) {
      runtime::Record_Writer out{Standard_Output};
      out.line(" => Inversion Matrix Failed in: write_magnetic_data!");
      return out.status;
    }
    if (!keeps_lattice(*setting_matrix)) {
      runtime::Record_Writer out{lun.value_or(Standard_Output)};
      out.line(Not_Unimodular);
      return out.status;
    }
    if (!direct) setting.change = detail::inverse(setting.change);
  }
  runtime::Fixed_Text<3> choice("BNS");
  if (type == 4 && description.has_value()) choice = *description;
  const bool bns_list = choice == "BNS";
  const bool og_list = choice == "OG";
  const bool one_a_line = lun.has_value();
  Listing out(lun.value_or(Standard_Output));

  out.line(" ");
  out.line("");
  out.line(Format_Text("(a,i4)", {" Group Ordering Number (BNS): ", num}));
  out.line(Format_Text("(a,i4)", {"         Magnetic Group type: ", type}));
  const runtime::Fixed_Text<34> bns_id("BNS:" + grp.BNS_Number.str() + " " + std::string(grp.BNS_Symbol.trimmed()));
  const runtime::Fixed_Text<34> og_id(" OG:" + grp.OG_Number.str() + " " + std::string(grp.OG_Symbol.trimmed()));
  out.line("      Magnetic Group Symbols: " + bns_id.str() + og_id.str());

  if (!setting_mode) {
    if (type == 4) {
      runtime::Fixed_Text<30> t;
      symmetry::Write_Transform_Text(grp.BNS_OG_Matrix, fraction(grp.BNS_OG_Origin, grp.BNS_OG_Origin_Denominator),
                                     t);
      out.line("       OG-BNS transformation: " + std::string(t.trimmed()));
      out.heading(35, "   Belov-Neronova-Smirnova Description ");
    } else {
      out.heading(25, "   Common BNS-OG Description ");
    }
    out.line(Format_Text("(a,i3)", {type == 4 ? "   Number of BNS operators: " : "   Number of operators: ",
                                    grp.Operator_Count}));
    write_operators(out, grp.BNS_Operators);
    out.separator();
    out.line(Format_Text("(a,i3)", {type == 4 ? "  Number of BNS lattice translations: "
                                              : "  Number of lattice translations: ",
                                    static_cast<int>(grp.BNS_Lattice.size())}));
    write_lattice(out, grp.BNS_Lattice, one_a_line);
  } else if (bns_list) {
    if (type == 4)
      out.heading(59, "   Belov-Neronova-Smirnova Description in non-standard setting ");
    else
      out.heading(59, "   Common BNS/OG Description in non-standard setting ");
    out.line("   The operators are transformed from the standard setting to: " + setting_text(setting));
  }

  if (bns_list) {
    out.separator();
    out.line(Format_Text("(a,i3)", {type == 4 ? "  Number of BNS Wyckoff positions: " : "  Number of Wyckoff positions: ",
                                    static_cast<int>(grp.Sites.size())}));
    write_sites(out, grp, false, setting_mode ? &setting : nullptr, one_a_line);
  }

  if (type == 4) {
    if (!setting_mode) {
      out.separator();
      out.heading(31, "   Opechowski-Guccione Description ");
      out.line(Format_Text("(a,i3)", {"   Number of OG operators: ", grp.Operator_Count}));
      write_operators(out, grp.OG_Operators);
      out.separator();
      out.line(Format_Text("(a,i3)", {"  Number of OG lattice translations: ", static_cast<int>(grp.OG_Lattice.size())}));
      write_lattice(out, grp.OG_Lattice, one_a_line);
    } else if (og_list) {
      out.heading(57, "   Opechowski-Guccione Description in a non-standard setting ");
      out.line("   The operators are transformed from the standard setting to: " + setting_text(setting));
    }
    if (og_list) {
      out.separator();
      out.line(Format_Text("(a,i3)", {"  Number of OG Wyckoff positions: ", static_cast<int>(grp.Sites.size())}));
      write_sites(out, grp, true, setting_mode ? &setting : nullptr, one_a_line);
    }
    out.separator();
  }
  return out.finish();
}

}  // namespace qv::magnetic
