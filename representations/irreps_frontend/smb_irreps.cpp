// The irreps block writer and the console generator.
#include "representations/irreps_frontend/smb_irreps.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>

#include "library/kvectors/propagation_group.h"
#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "platform/os/environment.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "representations/irreps_database/irreps_database.h"
#include "representations/irreps_database/irreps_matrices.h"

namespace qv::irreps_frontend {

namespace db = irreps_database;

namespace {

constexpr int Max_Block_Irreps = 24;

std::string trim(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

std::string trim_right(std::string_view s) {
  const std::size_t b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

// The first value of the text read as an integer in free format; 0 when it
// does not read as one.
int free_format_integer(std::string_view text) {
  // Blanks and commas before the value are skipped, and a blank, comma or slash ends it. The whole
  // word must read as an integer: "62 x" gives 62, "3.5" gives 0.
  std::size_t a = text.find_first_not_of(" ,");
  if (a == std::string_view::npos) return 0;
  std::size_t b = text.find_first_of(" ,/", a);
  std::string_view tok = text.substr(a, (b == std::string_view::npos ? text.size() : b) - a);
  if (!tok.empty() && tok[0] == '+') tok.remove_prefix(1);
  int v = 0;
  const auto r = std::from_chars(tok.data(), tok.data() + tok.size(), v);
  if (r.ec != std::errc() || r.ptr != tok.data() + tok.size()) return 0;
  return v;
}

// Group number of the text: a number, or the compact symbol looked up in
// the index; 0 when neither.
int group_number(std::string_view text) {
  // Zero means "not a number" here and leads to the symbol search. A number above N_Space_Groups
  // comes back as it is, so callers must test the range before they index with it.
  int n = free_format_integer(text);
  if (n == 0) {
    const std::string c = db::pir_data_compact_symbol(text, 10);
    for (int g = 1; g <= db::N_Space_Groups; ++g)
      if (trim_right(c) == db::pir_sg_compact[g]) {
        n = g;
        break;
      }
  }
  return n;
}

// A k specification evaluated with p; a zero denominator counts as 1.
std::array<double, 3> evaluate_kspec(int record, int spec, const std::array<double, 3>& p) {
  const db::Pir_Tables& t = db::pir_tables();
  const signed char* K = &t.pir_kspec[t.pir_kstart[record] + 16 * spec];
  std::array<double, 3> k{};
  for (int i = 0; i < 3; ++i) {
    auto den = [&](int j) { return K[4 * j + 3] == 0 ? 1.0 : static_cast<double>(K[4 * j + 3]); };
    k[i] = K[i] / den(0) + K[4 + i] * p[0] / den(1) + K[8 + i] * p[1] / den(2) + K[12 + i] * p[2] / den(3);
  }
  return k;
}

std::array<int, 16> reduced_operator(const db::Op_Matrix& M) {
  std::array<int, 16> v;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) v[4 * i + j] = M[i][j];
  db::reduce_integer_vector(v);
  return v;
}

// M[3][3] is the common denominator. The rotation part is divided as integers, the translation as
// floats to keep its fraction: with M[3][3] = 2, a rotation entry 2 becomes 1 and a translation
// entry 1 becomes 0.5.
std::string operator_text(const db::Op_Matrix& M) {
  math3d::Matrix3<int> R;
  math3d::Vector3<float> t;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) R(i + 1, j + 1) = M[i][j] / M[3][3];
    t[i] = static_cast<float>(M[i][3]) / static_cast<float>(M[3][3]);
  }
  runtime::Fixed_Text<40> text;
  symmetry::Write_SymOp_Triplet(R, t, text);
  return std::string(text.trimmed());
}

std::string database_message() {
  return std::string(db::Irreps_Database_Error_State().message.trimmed());
}

struct Block_Query {
  int group = 0;
  int n_arms = 0;
  bool k_equiv_minus_k = false;
  std::vector<int> records;  // matching records in order
  // Taken from the first record of the group and used for the whole block; check_records holds the
  // matching records to it.
  int n_ops = 0;
};

// Steps shared by the writer and the console generator: the group and the
// matching records. False with a message on a fault.
bool find_records(std::string_view group_text, int group, const std::array<float, 3>& k, Block_Query& q,
                  std::string& message) {
  q = Block_Query{};
  auto spg = std::make_unique<symmetry::SpaceGroup_Type>();
  // The error state is shared, so a flag left from earlier work would be taken for a failure of
  // this group.
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  symmetry::Set_SpaceGroup(group_text, *spg);
  // Tested before the error flag: an unknown group is no fault but an empty result, returned as
  // true with no message and q.group still 0.
  if (group < 1 || group > db::N_Space_Groups) return true;
  if (symmetry::Symmetry_Error_State.flag) {
    message = std::string(symmetry::Symmetry_Error_State.message.trimmed());
    return false;
  }
  q.group = group;
  auto gk = std::make_unique<kvectors::Propagation_Vector_Group_Type>();
  kvectors::Set_Propagation_Group(kvectors::K_Vector{k[0], k[1], k[2]}, *spg, *gk);
  q.n_arms = gk->Nk;
  q.k_equiv_minus_k = gk->K_Equiv_Minus_K;
  const db::Pir_Tables& t = db::pir_tables();
  const int first = db::pir_sg_first[group], last = db::pir_sg_last[group];
  q.n_ops = t.pir_nops[first];
  const double tol = static_cast<double>(0.001f);
  const std::array<double, 3> p = {k[0], k[1], k[2]};
  for (int r = first; r <= last; ++r) {
    if (t.pir_nk[r] < 1 || t.pir_nops[r] < 1 || t.pir_narms[r] != q.n_arms) continue;
    // A record fits if its first k specification, evaluated with k itself as parameters, gives k
    // back. For k = (0.3, 0, 0.5) the specification (p0, 0, 1/2) gives distance 0, while a fixed
    // (0, 0, 0) gives 0.8 and is passed over. The arm count tested above also drops specifications
    // that merely pass through k but belong to a star of another size.
    const std::array<double, 3> kr = evaluate_kspec(r, 0, p);
    const double d = std::fabs(kr[0] - k[0]) + std::fabs(kr[1] - k[1]) + std::fabs(kr[2] - k[2]);
    if (d <= tol) q.records.push_back(r);
  }
  return true;
}

// The records of a block must share the group's first record's operators,
// in order, and stay within the block's limits.
bool check_records(const Block_Query& q, std::string& message) {
  const db::Pir_Tables& t = db::pir_tables();
  const int first = db::pir_sg_first[q.group];
  if (q.records.size() > Max_Block_Irreps) {
    message = "Write_Smb_Irreps: " + std::to_string(q.records.size()) +
              " records match, more than the 24 irreps of a block; no block written";
    return false;
  }
  for (int r : q.records) {
    if (t.pir_nops[r] != q.n_ops) {
      message = "Write_Smb_Irreps: record " + std::to_string(r) + " has " + std::to_string(t.pir_nops[r]) +
                " operators, record " + std::to_string(first) + " of the group " + std::to_string(q.n_ops) +
                "; no block written";
      return false;
    }
    // The block has one symmetry line per operator, followed by the matrices of the irreps, so
    // operator number op must mean the same symmetry in each record. The database calls count
    // operators from 1.
    for (int op = 1; op <= q.n_ops; ++op) {
      db::Op_Matrix a, b;
      if (!db::pir_data_unpack_operatormatrix(r, op, a) || !db::pir_data_unpack_operatormatrix(first, op, b)) {
        message = database_message();
        return false;
      }
      if (reduced_operator(a) != reduced_operator(b)) {
        message = "Write_Smb_Irreps: operator " + std::to_string(op) + " of record " + std::to_string(r) +
                  " differs from that of record " + std::to_string(first) + "; no block written";
        return false;
      }
    }
  }
  return true;
}

// Builds the complete block in local storage and appends it at the end, so a failure leaves lines
// as they were. success is set to true there and not touched otherwise: the caller must have
// cleared it. The records must have passed check_records, because the operator texts are shared by
// the irreps.
void write_block_lines(std::vector<std::string>& lines, std::string_view group_text, const Block_Query& q,
                       bool extended, const std::array<float, 3>& k, bool& success, std::string& message) {
  const db::Pir_Tables& t = db::pir_tables();
  const int n_irreps = static_cast<int>(q.records.size());
  std::vector<int> dims;
  for (int r : q.records) dims.push_back(t.pir_dim[r]);
  std::string keyword = "FULL_GROUP_IR ";
  if (extended) {
    // When k and -k are not equivalent, n is half the number of arms. Dimension 8 with 4 arms
    // becomes 8/4 = 2 if they are equivalent and 8/2 = 4 if not. One arm without equivalence gives
    // n = 0, which is refused before the division.
    const int n = q.k_equiv_minus_k ? q.n_arms : q.n_arms / 2;
    if (n < 1) {
      message = "Write_Smb_Irreps: a star of one arm without -k gives no extended little group block";
      return;
    }
    for (int& d : dims) d /= n;
    keyword = "EXTENDED_LITTLE_GROUP ";
  }
  // the matrices, per irrep and operator, in single precision
  std::vector<std::vector<std::vector<float>>> mats(n_irreps);
  std::vector<std::string> op_texts(q.n_ops);
  std::vector<double> D(db::Max_Dim * db::Max_Dim);
  for (int j = 0; j < n_irreps; ++j) {
    const int r = q.records[j];
    const int dim = t.pir_dim[r];
    const std::array<double, 3> arm = evaluate_kspec(r, 0, {k[0], k[1], k[2]});
    mats[j].resize(q.n_ops);
    for (int op = 1; op <= q.n_ops; ++op) {
      db::Op_Matrix M;
      if (!db::pir_data_unpack_operatormatrix(r, op, M) || !db::pir_data_get_irmatrix(r, arm, M, D, dim)) {
        message = database_message();
        return;
      }
      op_texts[op - 1] = operator_text(M);
      mats[j][op - 1].assign(D.begin(), D.begin() + dim * dim);
    }
  }
  std::vector<std::string> out;
  out.push_back("! Put the number of operators, irreps and dimensions of each irrep   " + trim(group_text));
  // Two fields of width 4, then one of width 3 per irrep: eight operators and irreps of dimension
  // 1 and 2 give "FULL_GROUP_IR    8   2  1  2". Read_Smb_Text recognises the line by its first
  // four letters.
  std::string header = keyword + runtime::Format_Text("(i4,i4)", {q.n_ops, n_irreps});
  for (int d : dims) header += runtime::Format_Text("(i3)", {d});
  out.push_back(header);
  for (int op = 0; op < q.n_ops; ++op) {
    out.push_back("SG_SYMM: " + op_texts[op]);
    for (int j = 0; j < n_irreps; ++j) {
      const int full = t.pir_dim[q.records[j]], dj = dims[j];
      const std::vector<float>& m = mats[j][op];
      std::string label;
      // The i2 field pads with a blank; dropping blanks turns "IRREPR# 1 (X1):" into
      // "IRREPR#1(X1):", a single word ahead of the numbers.
      for (char c : "IRREPR#" + runtime::Format_Text("(i2)", {j + 1}) + " (" + t.pir_irrep_label[q.records[j]] + "):")
        if (c != ' ') label += c;
      std::string line = label + "  ";
      // The test covers the full matrix even when only its leading part is written, and is
      // repeated for each operator, so one irrep can have both i3 and f10.5 lines.
      const bool integers = math::Is_Integer_Matrix(lib::Matrix_View<const float>(m.data(), full, full));
      for (int rr = 0; rr < dj; ++rr)
        for (int cc = 0; cc < dj; ++cc) {
          // Values are stored column by column with the full dimension as stride, and written row
          // by row. For full = 4 and dj = 2 the indices are 0, 4, 1, 5, the leading 2 by 2 part; a
          // stride of dj would pick other entries.
          const float x = m[cc * full + rr];
          // lround keeps a value such as 0.9999999 at 1, where a plain cast would give 0.
          if (integers)
            line += runtime::Format_Text("(i3)", {static_cast<int>(std::lround(x))});
          else
            line += runtime::Format_Text("(f10.5)", {x});
        }
      out.push_back(line);
    }
  }
  lines.insert(lines.end(), out.begin(), out.end());
  success = true;
}

}  // namespace

bool Suite_Directory(std::string& directory, std::string& message) {
  const std::optional<std::string> v = os::environment_variable("QUORVANE");
  if (!v || trim(*v).empty()) {
    message = "The environment variable QUORVANE (the directory of the suite) is not set";
    return false;
  }
  directory = trim_right(*v);
  return true;
}

// There are three outcomes: the block appended with success true; a fault with success false and a
// message; and success false with an empty message when the group text is blank, the group is
// unknown or no record fits k. The caller keeps database_loaded between calls; it is set after a
// good read, so a failed read is tried again next time.
void Write_Smb_Irreps(std::vector<std::string>& lines, std::string_view directory, std::string_view group_text,
                      const std::array<float, 3>& k, bool& database_loaded, bool& success, std::string& message,
                      bool extended_little_group) {
  success = false;
  message.clear();
  if (!database_loaded) {
    db::Reset_Irreps_Database_Error();
    if (!db::pir_data_read(directory)) {
      message = database_message();
      return;
    }
    database_loaded = true;
  }
  if (trim(group_text).empty()) return;
  Block_Query q;
  if (!find_records(group_text, group_number(group_text), k, q, message)) return;
  if (q.group == 0 || q.records.empty()) return;
  if (!check_records(q, message)) return;
  write_block_lines(lines, group_text, q, extended_little_group, k, success, message);
}

// Asks in turn for the group, k and the kind of block, lists the matching irreps and adds their
// block to the file, until a blank or unusable answer ends the loop. That ending gives status 0,
// also when no record matches, provided the file closes well. Faults in reading the database, in
// check_records or in making the block give 1.
int Make_Smb_Console(std::istream& in, std::ostream& out, const std::string& smb_name) {
  std::string dir, message;
  if (!Suite_Directory(dir, message)) {
    out << " => " << message << '\n';
    return 1;
  }
  db::Reset_Irreps_Database_Error();
  if (!db::pir_data_read(dir)) {
    out << database_message() << '\n';
    return 1;
  }
  // Opening empties an existing file, so it comes after the database has been read: a failure
  // there leaves the old file as it was.
  std::ofstream smb(smb_name, std::ios::trunc);
  if (!smb) {
    out << " => Cannot open " << smb_name << " for writing\n";
    return 1;
  }
  const db::Pir_Tables& t = db::pir_tables();
  auto f84 = [](double x) { return runtime::Format_Text("(f8.4)", {x}); };
  for (;;) {
    out << " => Enter the space Group (HM-symbol or number): " << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) break;
    answer = answer.substr(0, 20);
    if (trim(answer).empty()) break;
    const int g = group_number(answer);
    if (g < 1 || g > db::N_Space_Groups) break;
    const std::string sym_line = "  SPACE GROUP SYMBOL: " + std::string(db::pir_sg_compact[g]);
    out << sym_line << '\n';
    smb << sym_line << '\n';
    for (int r = db::pir_sg_first[g]; r <= db::pir_sg_last[g]; ++r) {
      if (t.pir_nk[r] < 1) continue;
      // Three unequal sample parameters make the free components visible in the list: (p0, 0, 1/2)
      // shows as 0.1230 0.0000 0.5000.
      const std::array<double, 3> ks = evaluate_kspec(r, 0, {0.123, 0.456, 0.321});
      out << " Irrep#" << runtime::Format_Text("(i5)", {r - db::pir_sg_first[g] + 1}) << ": " << t.pir_irrep_label[r]
          << " Dimension: " << runtime::Format_Text("(i2)", {t.pir_dim[r]}) << " k-vector: " << f84(ks[0])
          << f84(ks[1]) << f84(ks[2]) << '\n';
    }
    out << " => Enter the propagation vector: " << std::flush;
    std::string kline;
    if (!std::getline(in, kline)) break;
    std::array<float, 3> k{};
    if (runtime::List_Read_Text(kline, {k[0], k[1], k[2]}) != 0) break;
    out << " => Extended Little Group (ELG) or Full Irreps (FI): " << std::flush;
    std::string opt;
    std::getline(in, opt);
    const std::string o3 = opt.substr(0, 3);
    // Other answers, including an empty one or the end of input, choose the full irreps.
    const bool extended = o3 == "ELG" || o3 == "elg";
    Block_Query q;
    message.clear();
    if (!find_records(answer, g, k, q, message) || q.records.empty()) {
      if (!message.empty()) out << message << '\n';
      break;
    }
    if (!check_records(q, message)) {
      out << message << '\n';
      return 1;
    }
    // the console listing of each matching record
    std::vector<double> D(db::Max_Dim * db::Max_Dim);
    for (std::size_t j = 0; j < q.records.size(); ++j) {
      const int r = q.records[j];
      const int dim = t.pir_dim[r];
      const std::array<double, 3> arm1 = evaluate_kspec(r, 0, {k[0], k[1], k[2]});
      if (j == 0) {
        out << " => Star of +/-K : \n";
        for (int s = 0; s < t.pir_nk[r]; ++s) {
          const std::array<double, 3> a = evaluate_kspec(r, s, {k[0], k[1], k[2]});
          out << "    k" << runtime::Format_Text("(i2)", {s + 1}) << ": " << f84(a[0]) << f84(a[1]) << f84(a[2])
              << '\n';
        }
      }
      out << " =>  Irrep(" << t.pir_irrep_label[r] << ")\n";
      for (int op = 1; op <= t.pir_nops[r]; ++op) {
        db::Op_Matrix M;
        db::pir_data_unpack_operatormatrix(r, op, M);
        out << runtime::Format_Text("(i3)", {op}) << "  " << operator_text(M) << '\n';
        std::string line = "        P(R)-matrix:";
        if (!db::irr_data_unpack_irmatrix_pointoperator(r, op, D, dim)) {
          out << database_message() << '\n';
          return 1;
        }
        // i runs along the rows while D is stored by columns: for dim 2 the order is D[0], D[2],
        // D[1], D[3]. The line is filled before the next call reuses D.
        for (int i = 0; i < dim * dim; ++i) line += runtime::Format_Text("(f10.5)", {D[(i % dim) * dim + i / dim]});
        out << line << '\n';
        line = "  D(g={R|v})-matrix:";
        if (!db::pir_data_get_irmatrix(r, arm1, M, D, dim)) {
          out << database_message() << '\n';
          return 1;
        }
        for (int i = 0; i < dim * dim; ++i) line += runtime::Format_Text("(f10.5)", {D[(i % dim) * dim + i / dim]});
        out << line << '\n';
      }
    }
    std::vector<std::string> lines;
    bool success = false;
    write_block_lines(lines, answer, q, extended, k, success, message);
    if (!success) {
      out << message << '\n';
      return 1;
    }
    for (const std::string& l : lines) smb << l << '\n';
  }
  // Closing flushes the buffer, and the stream remembers an earlier write failure, so the one test
  // after it covers the whole file.
  smb.close();
  if (!smb) {
    out << " => Error writing file " << smb_name << " (the file is incomplete)\n";
    return 1;
  }
  return 0;
}

}  // namespace qv::irreps_frontend
