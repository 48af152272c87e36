// The cell metrics listing: the cubic listing byte for byte, the frame line,
// fields too narrow for their value, ten triclinic cells against cctbx and
// numpy, the orthonormalisation frame, and the output field with the cut of
// a listing longer than the field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/cell_metrics_listing/cell_metrics_listing.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/edit_format.h"

// The harness of the cubic test is built on this resource set, and dialog 102 is loaded from that
// harness session.
const qv::guikit::Resource_Set& output_box_resources();

namespace {

namespace cml = qv::cell_metrics_listing;
using qv::cell::Cell_Type;
using qv::cell::Matrix3;
using qv::cell::Vector3;

// Lengths come first, then the angles in degrees. The frame letter is passed on as given, empty by
// default, and decides which axis the Cartesian frame is tied to. Each call builds its own cell,
// so no test sees the cell of another.
Cell_Type make_cell(float a, float b, float c, float al, float be, float ga, std::string_view frame = {}) {
  Cell_Type cell;
  qv::cell::Set_Cell_Params(Vector3{a, b, c}, Vector3{al, be, ga}, cell, frame);
  return cell;
}

// Cuts a listing at its CR LF pairs and drops them; empty lines stay as empty strings, so an index
// counts every line of the listing. "a\r\n\r\nb\r\n" gives "a", "" and "b". Text after the last
// line end is not returned but fails the expectation on the end, while an empty text gives no
// lines and passes.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", start)) {
    out.push_back(text.substr(start, pos - start));
    start = pos + 2;
  }
  EXPECT_EQ(start, text.size()) << "the text does not end with a line end";
  return out;
}

// An edge of 5 makes the numbers easy to check by hand: volume 125, reciprocal edge 0.2,
// reciprocal volume 0.008, 25 and 0.04 on the tensor diagonals. Because the signs of the zeros are
// compared too, a reordered float operation in the inverses can fail this test although the values
// agree.
TEST(CellMetrics, CubicCellByteForByte) {
  // The orthonormal-to-crystal and the B matrices come from inverses whose
  // zeros are a rounding error of either sign: F12.6 shows the sign.
  const std::string expected =
      " => Direct cell parameters:\r\n"
      "         a =       5.0000      b =       5.0000      c =       5.0000\r\n"
      "     alpha =       90.000   beta =       90.000  gamma =       90.000\r\n"
      "                        Direct Cell Volume =     125.0000\r\n"
      "\r\n"
      " => Reciprocal cell parameters:\r\n"
      "         a*=     0.200000      b*=     0.200000      c*=     0.200000\r\n"
      "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000\r\n"
      "                    Reciprocal Cell Volume =   0.00800000\r\n"
      "\r\n"
      " => Direct and Reciprocal Metric Tensors:\r\n"
      "                   GD                                       GR\r\n"
      "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000\r\n"
      "      0.0000     25.0000      0.0000          0.000000    0.040000    0.000000\r\n"
      "      0.0000      0.0000     25.0000          0.000000    0.000000    0.040000\r\n"
      "\r\n"
      " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z\r\n"
      "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix\r\n"
      "              Cr_Orth_cel                               Orth_Cr_cel\r\n"
      "      5.0000      0.0000      0.0000          0.200000   -0.000000    0.000000\r\n"
      "      0.0000      5.0000      0.0000         -0.000000    0.200000   -0.000000\r\n"
      "      0.0000      0.0000      5.0000         -0.000000   -0.000000    0.200000\r\n"
      "\r\n"
      "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix\r\n"
      "                BL_M                                      BL_Minv\r\n"
      "    0.200000   -0.000000   -0.000000            5.0000      0.0000      0.0000\r\n"
      "   -0.000000    0.200000   -0.000000            0.0000      5.0000      0.0000\r\n"
      "    0.000000   -0.000000    0.200000            0.0000      0.0000      5.0000\r\n";
  const Cell_Type cubic = make_cell(5, 5, 5, 90, 90, 90);
  EXPECT_EQ(cml::Cell_Metrics_Text(cubic), expected);

  // Into the output field of the current dialog; the previous text is gone,
  // and a second call gives the same text.
  qv::guikit_session::test::Harness h(output_box_resources());
  // An assertion, because the field read at the end means nothing when the dialog did not load.
  ASSERT_TRUE(qv::guikit::dialog_load(102));
  // Starting from a text that is not empty tells replacing apart from appending.
  std::string output = "left over from before\r\n";
  cml::Write_Cell_Metrics(cubic, output);
  EXPECT_EQ(output, expected);
  cml::Write_Cell_Metrics(cubic, output);
  EXPECT_EQ(output, expected);
  std::string shown;
  // Read back from the dialog itself, so the field is checked as well as the string; its text must
  // still end with the last line end.
  ASSERT_TRUE(qv::guikit::field_get_text(1036, shown));
  EXPECT_EQ(shown, expected);
}

// The empty frame letter and "C" must give the same line and "A" another one. The cell has unequal
// edges and oblique angles, so nothing depends on a special shape.
TEST(CellMetrics, FrameLineAndFieldsTooNarrow) {
  const struct { std::string_view frame; const char* line; } frames[] = {
      {"", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z"},
      {"C", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z"},
      {"A", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y"},
  };
  for (const auto& f : frames) {
    const auto lines = lines_of(cml::Cell_Metrics_Text(make_cell(5.1f, 6.2f, 7.3f, 80, 95, 101, f.frame)));
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[16], f.line) << "frame '" << f.frame << "'";
  }
  // A volume of ten million or more does not fit F12.4.
  const auto big = lines_of(cml::Cell_Metrics_Text(make_cell(220, 220, 220, 90, 90, 90)));
  // 220 cubed is 10648000; with the point and four decimals that takes 13 characters, one more
  // than the field has, so its twelve places are filled with asterisks.
  EXPECT_EQ(big[3], "                        Direct Cell Volume = ************");
}

// One reference cell: the parameters, then what cctbx and numpy give.
struct Reference {
  // p holds a, b, c, alpha, beta, gamma, and recip the same six for the reciprocal cell. gd and gr
  // hold the six independent elements of a symmetric tensor in the order 11, 22, 33, 12, 13, 23; b
  // holds a full 3 x 3 matrix row by row.
  double p[6], recip[6], volume, recip_volume, gd[6], gr[6], b[9];
};

std::vector<Reference> references() {
  std::ifstream in(QV_CELL_METRICS_DATA "/cell_references.txt");
  EXPECT_TRUE(in.good());
  std::vector<Reference> out;
  std::string line;
  // Only the presence of the variable counts, whatever its value, even an empty one.
  const bool perturb = std::getenv("CELL_METRICS_PERTURB_REFERENCE") != nullptr;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Reference r{};
    // The order of these reads is the column order of the data file: 6 + 6 + 2 + 6 + 6 + 9 = 35
    // numbers on a line.
    for (double& v : r.p) s >> v;
    for (double& v : r.recip) s >> v;
    s >> r.volume >> r.recip_volume;
    for (double& v : r.gd) s >> v;
    for (double& v : r.gr) s >> v;
    for (double& v : r.b) s >> v;
    // A failed read leaves the stream failed for the reads after it, so one check here covers the
    // whole line.
    EXPECT_FALSE(s.fail()) << line;
    // Shows that the comparison can fail: a middle element of 0.1 moves by 1e-5, ten times what
    // the check of the B matrix allows.
    if (perturb) r.b[4] *= 1.0001;
    out.push_back(r);
  }
  // With an empty list the triclinic test would pass without comparing anything, so the count is
  // part of the check.
  EXPECT_EQ(out.size(), 10u);
  return out;
}

// The tolerance is relative for values above 1 and absolute below. With 1e-5, a wanted 25 may be
// off by 2.5e-4 and a wanted 0.04 by 1e-5; a wanted zero needs no division.
void expect_rel(double got, double want, double tol, const std::string& what) {
  EXPECT_LE(std::fabs(got - want), tol * std::max(1.0, std::fabs(want))) << what << ": " << got << " vs " << want;
}

TEST(CellMetrics, TriclinicCellsAgreeWithCctbxAndNumpy) {
  // Index pairs counted from 1, in the order in which gd and gr are stored.
  const int sym[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (const Reference& r : references()) {
    const Cell_Type c = make_cell(r.p[0], r.p[1], r.p[2], r.p[3], r.p[4], r.p[5]);
    const std::string id = "cell " + std::to_string(r.p[0]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(std::fabs(c.Recip_Lengths[i] / r.recip[i] - 1), 1e-5) << id;
      EXPECT_LE(std::fabs(c.Recip_Angles[i] / r.recip[i + 3] - 1), 1e-5) << id;
    }
    EXPECT_LE(std::fabs(c.Volume / r.volume - 1), 1e-5) << id;
    EXPECT_LE(std::fabs(c.Recip_Volume / r.recip_volume - 1), 1e-5) << id;
    for (int k = 0; k < 6; ++k) {
      const auto [i, j] = sym[k];
      expect_rel(c.GD(i, j), r.gd[k], 1e-5, id + " GD");
      expect_rel(c.GD(j, i), r.gd[k], 1e-5, id + " GD");
      expect_rel(c.GR(i, j), r.gr[k], 1e-5, id + " GR");
    }
    // The matrix counts from 1 and the reference array from 0: element (2,3) is found at 3 * 1 + 2
    // = 5.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(c.BL_M(i, j), r.b[3 * (i - 1) + (j - 1)], 1e-6) << id << " B";
    // M^T M = GD, z along c, y in the bc-plane; its inverse beside it.
    const Matrix3& m = c.Cr_Orth_cel;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double mtm = 0, unit = 0;
        for (int k = 1; k <= 3; ++k) {
          // The columns of m are the cell axes in Cartesian components, so this sum is the scalar
          // product of axes i and j, which is what GD holds. Summing in double keeps further
          // rounding out of the comparison.
          mtm += double(m(k, i)) * m(k, j);
          unit += double(m(i, k)) * c.Orth_Cr_cel(k, j);
        }
        expect_rel(mtm, c.GD(i, j), 1e-5, id + " M^T M");
        EXPECT_NEAR(unit, i == j ? 1.0 : 0.0, 1e-5) << id;
      }
    // With c along z and b in the yz-plane, b has no x component and c has neither x nor y. These
    // zeros are compared exactly, without a tolerance.
    EXPECT_EQ(m(1, 2), 0.0f);
    EXPECT_EQ(m(1, 3), 0.0f);
    EXPECT_EQ(m(2, 3), 0.0f);
    // The listing shows these numbers.
    const auto lines = lines_of(cml::Cell_Metrics_Text(c));
    EXPECT_NE(lines[6].find(qv::runtime::Format_Text("(f12.6)", {c.Recip_Lengths[0]})), std::string::npos);
  }
}

TEST(CellMetrics, FieldShowsLongListingCutAtALineEnd) {
  std::string text;
  std::string line(99, 'x');
  for (int i = 0; i < 700; ++i) cml::Append_Line(text, line);  // 70,700 characters
  const std::string note = "; the whole text is in Tor_Pelu.txt when written";
  const std::string view = cml::Field_View(text, note);
  EXPECT_LE(view.size(), cml::Output_Field_Capacity);
  const std::string closing = " ... (listing cut at 65500 characters" + note + ")";
  // The substr calls below subtract these unsigned sizes; a view shorter than the closing would
  // wrap around to a huge position.
  ASSERT_GT(view.size(), closing.size());
  EXPECT_EQ(view.substr(view.size() - closing.size()), closing);
  const std::string kept = view.substr(0, view.size() - closing.size());
  EXPECT_EQ(kept, text.substr(0, kept.size()));
  EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n");
  // A line takes 99 + 2 = 101 characters, so going back to a line end costs at most 100 of them.
  // The bound fails a view that drops more than it has to.
  EXPECT_GT(kept.size(), cml::Output_Field_Capacity - closing.size() - 103);
  // A text that fits is shown whole, trimmed.
  EXPECT_EQ(cml::Field_View("a\r\nb   "), "a\r\nb");
  // Append_Line trims the text so far and the line.
  std::string t = "one   ";
  // No line end is put between the old text and the new line, so "one" and "two" run together. A
  // caller who wants a new line must have ended the previous one.
  cml::Append_Line(t, "two   ");
  EXPECT_EQ(t, "onetwo\r\n");
}

}  // namespace
