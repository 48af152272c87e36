// The lines of the CIF submission forms and of the powder-profile template,
// as one table: what each line is, its text and the forms that carry it.
// Used only inside this module.
#pragma once
#include <span>
#include <string_view>

namespace qv::structure_files::detail {

enum class Cif_Line : unsigned char {
  Text,        // the text exactly
  Blank,       // one blank character
  Rule,        // "#" and 77 "="
  Long_Rule,   // "#" and 78 "="
  Q37,         // the name in 37 columns, then "?"
  Q34,         // the name in 34 columns, then "?"
  N,           // Q37, three blanks, "# Not in version 2.0.1"
  Nb,          // Q37, two blanks, "# Not in version 2.0.1"
  T,           // the name, "; ?", ";"
  Data_Block,  // computed: the data_ line
  Core,        // computed: symmetry, operators and cell
  Atoms,       // computed: the atom loops
};

constexpr unsigned Form_0 = 1, Form_1 = 2, Form_2 = 4;

struct Cif_Template_Row {
  Cif_Line kind;
  std::string_view text;
  unsigned forms;  // Form_0 | Form_1 | Form_2
};

// The submission form, all three forms, in order.
std::span<const Cif_Template_Row> cif_submission_rows();
// The four lines that test the character set.
std::span<const std::string_view> cif_trailer_lines();
// The loop of the profile template, after its identifier line.
std::span<const std::string_view> cif_profile_loop_lines();

}  // namespace qv::structure_files::detail
