// Print_Magnetic_Entry and Write_Magnetic_Entry_Binary: the short summary of
// one database group as formatted lines or as unformatted records.
#include <string>
#include <vector>

#include "library/magnetic/magnetic_database.h"
#include "library/spacegroups/magnetic_op_text.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

using V3 = math3d::Vector3<float>;

// numerators / denominator in single precision
V3 fraction(const std::array<int, 3>& n, int d) {
  // The division must be done in floating point: numerators (1, 0, 3) over 4 give (0.25, 0, 0.75),
  // where integer division would give zeros.
  const auto den = static_cast<float>(d);
  return {static_cast<float>(n[0]) / den, static_cast<float>(n[1]) / den, static_cast<float>(n[2]) / den};
}

// "BNS:" number, a blank, the symbol, in 34 characters; `full` keeps all
// 12 characters of the number.
runtime::Fixed_Text<34> identity(std::string_view head, const runtime::Fixed_Text<12>& number,
                                 const runtime::Fixed_Text<14>& symbol, bool full) {
  // The parts need at most 4 + 12 + 1 + 14 = 31 characters, so 34 hold them whole. With the full
  // number the symbol always begins at character 18; with the trimmed one it moves left, which
  // suits the printed line but not a record read by columns.
  return runtime::Fixed_Text<34>(std::string(head) + std::string(full ? number.view() : number.trimmed()) + " " +
                                 std::string(symbol.trimmed()));
}

// Both output forms take their texts from these helpers, so they agree on wording; the caller
// picks trimmed() for a line or view() for the full padded width.
runtime::Fixed_Text<30> operator_text(const Database_Operator& op) {
  runtime::Fixed_Text<30> t;
  symmetry::Write_Point_Op_Text(op.Point_Index, op.Time_Inversion, fraction(op.Translation, op.Denominator), t);
  return t;
}

runtime::Fixed_Text<30> vector_text(const Database_Vector& v) {
  runtime::Fixed_Text<30> t;
  symmetry::Write_Translation_Text(fraction(v.Numerators, v.Denominator), t);
  return t;
}

// Only positions as stored in the database come here, never ones carried into another setting,
// whose longer texts could be cut at 35 characters.
runtime::Fixed_Text<35> position_text(const Database_Position& p) {
  runtime::Fixed_Text<35> t;
  symmetry::Write_Magnetic_SymOp_Text(p.XYZ, p.Moment, fraction(p.Offset, p.Denominator), t);
  return t;
}

runtime::Fixed_Text<30> transformation_text(const Database_Group& grp) {
  runtime::Fixed_Text<30> t;
  symmetry::Write_Transform_Text(grp.BNS_OG_Matrix, fraction(grp.BNS_OG_Origin, grp.BNS_OG_Origin_Denominator), t);
  return t;
}

// Group numbers run from 1 to Magnetic_Groups_Count, the vector index from 0. Null stands for no
// database or a number out of range; both public functions then write nothing and still return
// Io_Ok, so their status does not tell a caller that the group was missing.
const Database_Group* loaded_group(int g) {
  const Magnetic_Group_Database_Type* db = Magnetic_Group_Database();
  if (db == nullptr || g < 1 || g > Magnetic_Groups_Count) return nullptr;
  return &db->Groups[static_cast<std::size_t>(g - 1)];
}

// The operator count and the list of sites are shared by both settings; only the operators,
// lattice vectors and positions are chosen by `og`.
void print_setting(runtime::Record_Writer& out, const Database_Group& grp, bool og) {
  const auto& ops = og ? grp.OG_Operators : grp.BNS_Operators;
  const auto& lattice = og ? grp.OG_Lattice : grp.BNS_Lattice;
  out.formatted("(a,i4)", {og ? "# Operators (OG) :" : "# Operators:", grp.Operator_Count});
  for (const Database_Operator& op : ops) out.line(operator_text(op).trimmed());
  out.formatted("(a,i4)", {og ? "# Lattice vectors (OG):" : "# Lattice vectors:", static_cast<int>(lattice.size())});
  for (const Database_Vector& v : lattice) out.line(vector_text(v).trimmed());
  out.formatted("(a,i4)", {og ? "# Wyckoff sites (OG):" : "# Wyckoff sites:", static_cast<int>(grp.Sites.size())});
  for (int s = 1; s <= static_cast<int>(grp.Sites.size()); ++s) {
    const Database_Site& st = grp.Sites[static_cast<std::size_t>(s - 1)];
    // Letter is a single char without a terminating null, hence the view of length 1.
    out.formatted("(a,i3,a,2i4,a)", {"Wyckoff site #", s, ": ", st.Position_Count, st.Multiplicity,
                                     std::string_view(&st.Letter, 1)});
    for (const Database_Position& p : Site_Positions(grp, s, og)) out.line(position_text(p).trimmed());
  }
}

// Unformatted records: each call one record.
class Records {
 public:
  explicit Records(int unit) : unit_(unit) {}
  // Four bytes, lowest first, on any host: 4 goes out as 04 00 00 00.
  void integer(int v) {
    std::string b;
    runtime::Put_Int32_LE(b, v);
    bytes(b);
  }
  void bytes(std::string_view b) {
    // The first failure sticks: later calls write nothing, and status() still reports that first
    // error, so callers need to check only once at the end.
    if (status_ == runtime::Io_Ok) status_ = runtime::Write_Bytes(unit_, b.data(), b.size());
  }
  int status() const { return status_; }

 private:
  int unit_;
  int status_ = runtime::Io_Ok;
};

// Each count goes out before its items, because a reader has no other mark for where a list ends.
// Operators, vectors and positions keep their padding (30, 30 and 35 characters), which makes
// their records equal in length.
void write_setting(Records& out, const Database_Group& grp, bool og) {
  out.integer(grp.Operator_Count);
  for (const Database_Operator& op : og ? grp.OG_Operators : grp.BNS_Operators) out.bytes(operator_text(op).view());
  const auto& lattice = og ? grp.OG_Lattice : grp.BNS_Lattice;
  out.integer(static_cast<int>(lattice.size()));
  for (const Database_Vector& v : lattice) out.bytes(vector_text(v).view());
  out.integer(static_cast<int>(grp.Sites.size()));
  for (int s = 1; s <= static_cast<int>(grp.Sites.size()); ++s) {
    const Database_Site& st = grp.Sites[static_cast<std::size_t>(s - 1)];
    // Collected in one string because every bytes() call is a record of its own: 4 + 4 + 1 = 9
    // bytes for each site.
    std::string site;
    runtime::Put_Int32_LE(site, st.Position_Count);
    runtime::Put_Int32_LE(site, st.Multiplicity);
    site += st.Letter;
    out.bytes(site);
    for (const Database_Position& p : Site_Positions(grp, s, og)) out.bytes(position_text(p).view());
  }
}

}  // namespace

int Print_Magnetic_Entry(int g, int unit) {
  const Database_Group* grp = loaded_group(g);
  if (grp == nullptr) return runtime::Io_Ok;
  runtime::Record_Writer out{unit};
  const auto bns = identity("BNS:", grp->BNS_Number, grp->BNS_Symbol, false);
  const auto og = identity(" OG:", grp->OG_Number, grp->OG_Symbol, false);
  out.formatted("(a,i5,a)", {"Group Number:", g, " " + std::string(bns.trimmed()) + " " + std::string(og.trimmed())});
  out.formatted("(a,i5)", {"Group Type:", grp->Group_Type});
  if (grp->Group_Type == 4) out.line(transformation_text(*grp).trimmed());
  print_setting(out, *grp, false);
  // Only type 4 has a separate OG description; for the other types the first block serves both.
  if (grp->Group_Type == 4) print_setting(out, *grp, true);
  return out.status;
}

// The group type written second tells a reader whether to expect the transformation record and a
// second setting block, so it must stay ahead of them.
int Write_Magnetic_Entry_Binary(int g, int unit) {
  const Database_Group* grp = loaded_group(g);
  if (grp == nullptr) return runtime::Io_Ok;
  Records out(unit);
  out.integer(g);
  out.integer(grp->Group_Type);
  out.bytes(identity("BNS:", grp->BNS_Number, grp->BNS_Symbol, true).view());
  out.bytes(identity(" OG:", grp->OG_Number, grp->OG_Symbol, true).view());
  if (grp->Group_Type == 4) out.bytes(transformation_text(*grp).trimmed());
  write_setting(out, *grp, false);
  if (grp->Group_Type == 4) write_setting(out, *grp, true);
  return out.status();
}

}  // namespace qv::magnetic
