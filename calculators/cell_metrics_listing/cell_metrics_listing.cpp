/*
 * Lays out a finished cell record as one text listing and shows it in the output field. Nothing is
 * computed here: every number is taken from the record, so the record must be complete before the
 * call. The text is built whole first, and only then handed to the display, which may show less of
 * it.
 */
#include "calculators/cell_metrics_listing/cell_metrics_listing.h"

#include "platform/runtime/edit_format.h"

namespace qv::cell_metrics_listing {

std::string Cell_Metrics_Text(const cell::Cell_Type& c) {
  using runtime::Format_Text;
  std::string text = " => Direct cell parameters:\r\n";
  // Lines pass through Append_Line, which drops trailing blanks, so blanks closing a literal below
  // never reach the listing.
  auto line = [&](std::string_view l) { Append_Line(text, l); };
  // Prints two matrices side by side. Each format must take seven items: three reals, the
  // six-blank gap as text, three reals. With f12 fields a row is 36 + 6 + 36 = 78 columns wide.
  // Matrix indices start at 1, unlike those of the lengths and angles below.
  auto rows = [&](std::string_view fmt, const cell::Matrix3& m1, const cell::Matrix3& m2) {
    for (int i = 1; i <= 3; ++i)
      line(Format_Text(fmt, {m1(i, 1), m1(i, 2), m1(i, 3), "      ", m2(i, 1), m2(i, 2), m2(i, 3)}));
  };
  const auto& l = c.Lengths;
  const auto& an = c.Angles;
  const auto& rl = c.Recip_Lengths;
  const auto& ra = c.Recip_Angles;
  line(Format_Text("(3(a,f12.4))", {"         a = ", l[0], "      b = ", l[1], "      c = ", l[2]}));
  line(Format_Text("(3(a,f12.3))", {"     alpha = ", an[0], "   beta = ", an[1], "  gamma = ", an[2]}));
  line(Format_Text("(a,f12.4)", {"                        Direct Cell Volume = ", c.Volume}));
  text += "\r\n";
  line(" => Reciprocal cell parameters:");
  line(Format_Text("(3(a,f12.6))", {"         a*= ", rl[0], "      b*= ", rl[1], "      c*= ", rl[2]}));
  line(Format_Text("(3(a,f12.3))", {"     alpha*= ", ra[0], "   beta*= ", ra[1], "  gamma*= ", ra[2]}));
  line(Format_Text("(a,f12.8)", {"                    Reciprocal Cell Volume = ", c.Recip_Volume}));
  text += "\r\n";
  line(" => Direct and Reciprocal Metric Tensors:");
  line("                   GD                                       GR");
  // The direct tensor gets four decimals and the reciprocal one six, since reciprocal values are
  // usually much smaller.
  rows("(3f12.4,a,3f12.6)", c.GD, c.GR);
  text += "\r\n";
  // The frame that the matrices were built in: Set_Cell_Params takes 'a' as
  // well as 'A' for x along a.
  if (c.Frame_Code == 'A' || c.Frame_Code == 'a')
    line(" =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  else
    line(" =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  line("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  line("              Cr_Orth_cel                               Orth_Cr_cel  ");
  rows("(3f12.4,a,3f12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
  text += "\r\n";
  line("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  line("                BL_M                                      BL_Minv  ");
  // The decimals swap sides here: BL_M holds the reciprocal-sized values and its inverse the
  // direct ones.
  rows("(3f12.6,a,3f12.4)", c.BL_M, c.BL_Minv);
  return text;
}

void Write_Cell_Metrics(const cell::Cell_Type& cell, std::string& output_text) {
  // The caller's string keeps the full listing even when the field shows a cut one.
  output_text = Cell_Metrics_Text(cell);
  Show_Output(output_text);
}

}  // namespace qv::cell_metrics_listing
