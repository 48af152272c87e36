/*
 * Reads the Fourier directives into Model and turns Model back into directive text.
 * Read_Fourier_Input resets the calculation settings, passes the records of Directives_Unit one by
 * one to Reader, and copies the gathered atoms into Model when the loop ends; the unit must be
 * connected beforehand. Fourier_Input_Lines builds the text without touching a file, and
 * Write_Fourier_Input settles the path with the user and then writes those lines. Bad input or a
 * failed write raises Input_Error, while a save the user declines raises Edit_Cancelled.
 */
#include "fourier/input_file.h"

#include <algorithm>
#include <cmath>

#include "library/atoms/atom_records.h"
#include "library/core/module_error_state.h"
#include "library/messages/message_windows.h"
#include "library/structure/chem_tables.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::fourier {

namespace {

// The numbers found in a text, as reals in v and as integers in iv, with n the count found.
// Callers compare n with the count a directive needs before they use the entries.
struct Numbers {
  std::array<float, Max_Line_Numbers> v{};
  std::array<int, Max_Line_Numbers> iv{};
  int n = 0;
};

Numbers numbers_of(std::string_view s) {
  Numbers r;
  text::GETNUM(s, r.v, r.iv, r.n);
  return r;
}

// The first blank-separated word of `s` (left-adjusted) and the rest, left-adjusted.
std::string first_word(std::string_view s) {
  const std::string a = runtime::Adjust_Left(s);
  const auto b = a.find(' ');
  return std::string(runtime::Trim_Right(b == std::string::npos ? a : a.substr(0, b)));
}
// For "dist 0.5 3.0" the first word is "dist" and this returns "0.5 3.0". A text of one word gives
// an empty string.
std::string after_first_word(std::string_view s) {
  const std::string a = runtime::Adjust_Left(s);
  const auto b = a.find(' ');
  if (b == std::string::npos) return {};
  return std::string(runtime::Trim_Right(runtime::Adjust_Left(a.substr(b))));
}
// The first four characters of a word, blank-padded.
std::string key_of(std::string_view word) {
  // The cut lets long spellings match, so "reflections" becomes "refl", and the padding lets a
  // short word be compared at full width, so "end" becomes "end ".
  std::string k(word.substr(0, std::min<std::size_t>(4, word.size())));
  k.resize(4, ' ');
  return k;
}

// Reports and raises Input_Error but does not stop anything itself; the caller must return false
// to end the reading.
void stop_reading(int line, std::string_view text, std::string_view why) {
  Input_Error = true;
  const std::string file = trim(Model.Input_File.view());
  messages::Show_Error("Invalid directive at line " + std::to_string(line) + (file.empty() ? "" : " of " + file) +
                       " (" + std::string(why) + "): " + std::string(runtime::Trim_Right(text)));
}

// One line read like a directive line, for the transformation matrix.
bool matrix_row(std::array<float, 3>& row) {
  // Takes the next record straight from the unit, past the main loop, so the caller has to count
  // the line. The end of the file also gives false.
  std::string line;
  if (runtime::Read_Record(Directives_Unit, line) != runtime::Io_Ok) return false;
  line = text::Lower_Case(runtime::Adjust_Left(line.substr(0, std::min<std::size_t>(line.size(), Directive_Line_Length))));
  const Numbers n = numbers_of(line);
  if (n.n != 3) return false;
  row = {n.v[0], n.v[1], n.v[2]};
  return true;
}

// Holds what must last from one directive to the next: the atoms gathered so far and the number of
// the line for messages.
struct Reader {
  std::vector<atoms::Atom_Site_Type> atoms;
  int line_no = 0;

  // False when the directive is invalid (reported) or is the end directive (`end` set).
  bool interpret(const std::string& raw, bool& end) {
    // Text beyond the directive line length is cut off before anything is parsed. The line is then
    // lowered, because the keys below are compared in small letters.
    std::string line = raw.substr(0, std::min<std::size_t>(raw.size(), Directive_Line_Length));
    line = text::Lower_Case(runtime::Adjust_Left(line));
    line = std::string(runtime::Trim_Right(line));
    // Blank lines and comments are skipped but still counted, since the loop counts a line before
    // passing it here.
    if (line.empty() || line[0] == '!') return true;
    const std::string key = key_of(line);
    const std::string arg = after_first_word(line);
    auto& m = Model;
    if (key == "titl") {
      m.Title = arg.empty() ? std::string(" !****  Fourier Maps Calculations Program ****!") : arg.substr(0, 80);
      m.mark(1) = 1;
    } else if (key == "cell") {
      const Numbers n = numbers_of(arg);
      // The cell is taken as a full set of six or not at all; with another count the zeros from
      // the reset stay.
      if (n.n == 6) {
        m.Cell.Lengths = {n.v[0], n.v[1], n.v[2]};
        m.Cell.Angles = {n.v[3], n.v[4], n.v[5]};
      }
      m.mark(2) = 1;
    } else if (key == "spgr") {
      m.Spg_Symbol = text::Upper_Case(arg.substr(0, std::min<std::size_t>(12, arg.size())));
      m.mark(3) = 1;
    } else if (key == "f000") {
      const Numbers n = numbers_of(arg);
      // One number sets F000 and leaves F_Scale at its 1.0 from the reset; "f000 120 0.5" sets
      // F000 to 120 and F_Scale to 0.5.
      if (n.n == 0) m.F000 = 0.0f;
      else if (n.n == 1) m.F000 = n.v[0];
      else if (n.n == 2) {
        m.F000 = n.v[0];
        m.F_Scale = n.v[1];
      }
    } else if (key == "atom") {
      const std::string label = first_word(arg);
      // Catches a missing label: in "atom 0.1 0.2 0.3" the first word would be taken for the label
      // and a coordinate lost.
      if (numbers_of(label).n > 0) {
        stop_reading(line_no, raw, "the atom label is a number");
        return false;
      }
      // The label is taken off first, so that the digit in a label such as O1 is not counted among
      // the coordinates.
      const Numbers n = numbers_of(after_first_word(arg));
      if (n.n < 3) {
        stop_reading(line_no, raw, "an atom needs x, y and z");
        return false;
      }
      // Atoms past the limit are still checked for form but are not kept, and no error is raised.
      if (static_cast<int>(atoms.size()) < Max_Input_Atoms) {
        atoms::Atom_Site_Type a;
        atoms::Init_Atom_Record(a);
        a.Label = label.substr(0, std::min<std::size_t>(4, label.size()));
        chem_tables::Extract_Chem_Symbol(a.Label.trimmed(), a.Chem_Symbol.ref());
        a.X = {n.v[0], n.v[1], n.v[2]};
        // "atom O1 0.1 0.2 0.3 0.5" gives Occ 0.5. With three numbers it is 0, which atom_line
        // takes as not given.
        a.Occ = n.n == 4 ? n.v[3] : 0.0f;
        a.Active = true;
        atoms.push_back(a);
      }
      m.mark(5) = 1;
    } else if (key == "four") {
      // An unknown word leaves the kind as it was, 1 after the reset. "patterson" needs a second
      // word to choose between 4 and 5.
      const std::string sub = key_of(first_word(arg));
      if (sub == "fobs") m.Fourier_Kind = 1;
      else if (sub == "fcal") m.Fourier_Kind = 2;
      else if (sub == "diff") m.Fourier_Kind = 3;
      else if (sub == "aabb" || sub == "user") m.Fourier_Kind = 6;
      else if (sub == "patt") {
        const std::string next = key_of(first_word(after_first_word(arg)));
        if (next == "fosq") m.Fourier_Kind = 4;
        else if (next == "fcsq") m.Fourier_Kind = 5;
      }
      m.mark(6) = 1;
    } else if (key == "tran") {
      if (key_of(first_word(arg)) == "matr") {
        const Numbers n = numbers_of(after_first_word(arg));
        auto& t = m.Trans_Matrix;
        // The matrix comes in three forms: nine numbers on this line, three numbers here and two
        // more lines, or no numbers here and three more lines.
        if (n.n == 9) {
          // Fills by rows: number i = 5 goes to row 1, column 2, counting from 0.
          for (int i = 0; i < 9; ++i) t[static_cast<std::size_t>(i / 3)][static_cast<std::size_t>(i % 3)] = n.v[static_cast<std::size_t>(i)];
        } else if (n.n == 3 || n.n == 0) {
          int first = 0;
          if (n.n == 3) {
            t[0] = {n.v[0], n.v[1], n.v[2]};
            first = 1;
          }
          for (int r = first; r < 3; ++r) {
            // matrix_row reads a record that the main loop does not see, so it is counted here to
            // keep later messages on the right line.
            ++line_no;
            if (!matrix_row(t[static_cast<std::size_t>(r)])) {
              stop_reading(line_no, "", "a row of the transformation matrix needs exactly 3 numbers");
              return false;
            }
          }
        }
      }
      m.mark(7) = 1;
    } else if (key == "refl") {
      const std::string sub = key_of(first_word(arg));
      const Numbers n = numbers_of(after_first_word(arg));
      if (sub == "sran") {
        if (n.n != 2) {
          stop_reading(line_no, raw, "the range needs exactly 2 numbers");
          return false;
        }
        // The two limits may come in either order: "srange 0.8 0.1" gives S_Min 0.1 and S_Max 0.8.
        m.S_Min = std::min(n.v[0], n.v[1]);
        m.S_Max = std::max(n.v[0], n.v[1]);
      } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
        if (n.n != 1) {
          stop_reading(line_no, raw, "the limit needs exactly 1 number");
          return false;
        }
        (sub == "smax" ? m.S_Max : sub == "smin" ? m.S_Min : m.Sigma_Cut) = n.v[0];
      }
      m.mark(8) = 1;
    } else if (key == "grid") {
      const Numbers n = numbers_of(arg);
      if (n.n != 3) {
        stop_reading(line_no, raw, "the grid needs exactly 3 numbers");
        return false;
      }
      m.Grid_Dims = {n.iv[0], n.iv[1], n.iv[2]};
      m.mark(4) = 1;
    } else if (key == "form") {
      std::vector<std::string> words;
      std::string rest = arg;
      while (!rest.empty() && words.size() < 15) {
        std::string w = first_word(rest);
        words.push_back(w.substr(0, std::min<std::size_t>(5, w.size())));
        rest = after_first_word(rest);
      }
      if (words.empty()) {
        stop_reading(line_no, raw, "the layout names no column");
        return false;
      }
      // Cleared first, so a later layout replaces an earlier one entirely instead of mixing with
      // it.
      m.Column_Of = {};
      // Two characters decide, so "phase" matches ph and "sigma" matches si, while the blank in "a
      // " keeps longer words that begin with a from matching. The order is that of Column_Of.
      static const std::array<std::string_view, 9> codes{"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
      for (std::size_t j = 0; j < words.size(); ++j) {
        std::string two = words[j].substr(0, 2);
        two.resize(2, ' ');
        // Stores the position counted from 1, with 0 left for a column not named. Unknown words
        // still take up a position: in "form h k l skip fo" the column of fo is 5.
        for (std::size_t c = 0; c < codes.size(); ++c)
          if (two == codes[c]) m.Column_Of[c] = static_cast<int>(j) + 1;
      }
      m.mark(12) = 1;
    } else if (key == "file") {
      const std::string sub = first_word(arg);
      const std::string name = first_word(after_first_word(arg));
      if (sub == "bin") {
        m.Binary_File.blank();
        // A name without a dot gets the extension, so "map" becomes "map.bin". With no name the
        // field stays blank.
        if (!name.empty()) m.Binary_File = name.find('.') == std::string::npos ? name + ".bin" : name;
        m.mark(11) = 1;
      } else if (sub == "fou") {
        m.Reflections_File = name;
        m.mark(10) = 1;
      } else if (key_of(sub) == "atom") {
        m.Atoms_File = name;
        m.mark(10) = m.mark(10) == 1 ? 3 : 2;
      }
    } else if (key == "scan") {
      const Numbers n = numbers_of(arg);
      if (n.n != 1) {
        stop_reading(line_no, raw, "the peak search needs exactly 1 number");
        return false;
      }
      m.Num_Peaks = n.iv[0];
      m.mark(9) = 1;
    } else if (key == "list") {
      const std::string sub = key_of(first_word(arg));
      if (sub == "atom") {
        // Adds the atom list to a distance choice already made. "list atom" and "list dist" give 3
        // in either order, and repeating one changes nothing.
        m.List_Mode = (m.List_Mode == 2 || m.List_Mode == 3) ? 3 : 1;
      } else if (sub == "dist") {
        m.List_Mode = (m.List_Mode == 0 || m.List_Mode == 2) ? 2 : 3;
        const Numbers n = numbers_of(after_first_word(arg));
        // Without numbers the limits keep their values; a single number or more than three stops
        // the reading.
        if (n.n == 1 || n.n > 3) {
          stop_reading(line_no, raw, "distances need 2 or 3 numbers");
          return false;
        }
        if (n.n >= 2) {
          m.Dist_Min = std::min(n.v[0], n.v[1]);
          m.Dist_Max = std::max(n.v[0], n.v[1]);
          // "list dist 3.0 0.5" gives Dist_Min 0.5 and Dist_Max 3.0, and the third limit then
          // takes the larger distance, 3.0.
          m.Angle_Dist_Max = n.n == 3 ? n.v[2] : m.Dist_Max;
        }
      }
      m.mark(13) = m.List_Mode;
    } else if (key == "end ") {
      end = true;
      // The end directive leaves the loop just as an error does; Input_Error tells the two apart
      // afterwards.
      return false;
    }
    // Lines with an unknown key also get here, so they are passed over without a message.
    return true;
  }
};

std::string real_field(std::string_view fmt, float v) { return runtime::Format_Text(fmt, {v}); }

std::string atom_line(const atoms::Atom_Site_Type& a) {
  // The label takes four characters, which keeps the coordinates of successive atoms in line.
  std::string l = " Atom  " + std::string(a.Label.view().substr(0, 4));
  l += runtime::Format_Text("(3f8.4)", {a.X[0], a.X[1], a.X[2]});
  // Left out when it is 0, which is also what the reader sets when the fourth number is missing.
  if (a.Occ > 0.0f) l += real_field("(f8.3)", a.Occ);
  return l;
}

}  // namespace

void Read_Fourier_Input() {
  auto& m = Model;
  // Settings from an earlier file must not survive where this one lacks a directive, so they start
  // from fixed values: kind 1, F_Scale 1, and zero or blank for the rest.
  m.Cell.Lengths = {0, 0, 0};
  m.Cell.Angles = {0, 0, 0};
  m.Spg_Symbol.blank();
  m.Fourier_Kind = 1;
  m.Grid_Dims = {0, 0, 0};
  m.F000 = 0.0f;
  m.F_Scale = 1.0f;
  m.S_Min = m.S_Max = m.Sigma_Cut = 0.0f;
  m.Column_Of = {};
  m.Num_Peaks = 0;
  m.List_Mode = 0;
  m.Dist_Min = m.Dist_Max = m.Angle_Dist_Max = 0.0f;
  m.Atoms_File.blank();
  m.Reflections_File.blank();
  m.Binary_File.blank();
  m.Directive_Seen = {};
  Input_Error = false;
  Reader r;
  for (;;) {
    std::string line;
    const int st = runtime::Read_Record(Directives_Unit, line);
    // Running out of records is a normal end, so the end directive is not required.
    if (st == runtime::Io_End_Of_File) break;
    if (st != runtime::Io_Ok) {
      messages::Show_Error("Reading instructions on Input File");
      Input_Error = true;
      break;
    }
    // Counted before the line is interpreted, so messages number the lines from 1.
    ++r.line_no;
    bool end = false;
    if (!r.interpret(line, end)) break;
  }
  // Reached after an error too, so atoms read before the bad line are still handed over.
  if (!r.atoms.empty()) {
    atoms::Allocate_Atom_List(static_cast<int>(r.atoms.size()), m.Atom_List);
    for (std::size_t i = 0; i < r.atoms.size() && i < m.Atom_List.Atoms.size(); ++i) m.Atom_List.Atoms[i] = r.atoms[i];
  }
}

std::string Column_Layout_Text() {
  static const std::array<std::string_view, 9> codes{"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};
  std::string t;
  // Goes through the positions and writes the code that sits at each, so the words come out in
  // column order. With h, k, l, fo and si at 1 to 5 the text is "h k l fo si ".
  for (int pos = 1; pos <= 9; ++pos)
    for (std::size_t c = 0; c < 9; ++c)
      if (Model.Column_Of[c] == pos) t += std::string(codes[c]) + " ";
  // With no column set, a standard layout is given, which the reader takes as columns 1 to 6.
  return t.empty() ? std::string("h k l fo fc phase") : t;
}

// The lines must stay readable by Reader::interpret. It drops the leading blank, skips the lines
// that start with an exclamation mark and compares four characters, so "Title" and "Reflec" match
// "titl" and "refl".
std::vector<std::string> Fourier_Input_Lines() {
  const auto& m = Model;
  std::vector<std::string> l;
  l.push_back(" !---- Title ----!");
  l.push_back(" Title  " + m.Title.str());
  l.push_back(" ");
  l.push_back(" !---- Cell Parameters ----!");
  l.push_back(" Cell " + runtime::Format_Text("(3f8.4,3f8.2)", {m.Cell.Lengths[0], m.Cell.Lengths[1], m.Cell.Lengths[2],
                                                                m.Cell.Angles[0], m.Cell.Angles[1], m.Cell.Angles[2]}));
  l.push_back(" ");
  l.push_back(" !---- Space Group ----!");
  l.push_back(" Spgr " + m.Spg_Symbol.str());
  l.push_back(" ");
  // A named atoms file takes the place of the list; the atoms themselves are written when no file
  // is named.
  if (!m.Atoms_File.is_blank()) {
    l.push_back(" !---- Atoms file ----!");
    l.push_back(" File atom " + m.Atoms_File.str());
    l.push_back(" ");
  } else if (m.Atom_List.N_Atoms > 0) {
    l.push_back(" !---- Atoms list ----!");
    for (int i = 0; i < m.Atom_List.N_Atoms && i < static_cast<int>(m.Atom_List.Atoms.size()); ++i)
      l.push_back(atom_line(m.Atom_List.Atoms[static_cast<std::size_t>(i)]));
    l.push_back(" ");
  }
  l.push_back(" !---- Fourier Calculations ----!");
  static const std::array<std::string_view, 6> kinds{" Fourier fobs", " Fourier fcalc", " Fourier difference",
                                                     " Fourier patterson fosq", " Fourier patterson fcsq",
                                                     " Fourier aabb"};
  // The table follows the kind codes of the "four" directive, shifted by one: kind 4 takes entry
  // 3, "patterson fosq". A kind outside 1 to 6 writes no line.
  if (m.Fourier_Kind >= 1 && m.Fourier_Kind <= 6) l.emplace_back(kinds[static_cast<std::size_t>(m.Fourier_Kind - 1)]);
  // A grid with a dimension of zero or less is left out, and reading the text then gives 0, 0, 0.
  if (m.Grid_Dims[0] > 0 && m.Grid_Dims[1] > 0 && m.Grid_Dims[2] > 0)
    l.push_back(" Grid " + runtime::Format_Text("(3i4)", {m.Grid_Dims[0], m.Grid_Dims[1], m.Grid_Dims[2]}));
  l.push_back(" F000 " + runtime::Format_Text("(2f10.4)", {m.F000, m.F_Scale}));
  // Limits this close to zero count as not set. One of them above the tolerance is enough to write
  // both, since the range directive needs two numbers.
  if (std::fabs(m.S_Min) > 1.0e-4f || std::fabs(m.S_Max) > 1.0e-4f)
    l.push_back(" Reflec Srange " + runtime::Format_Text("(2f10.4)", {m.S_Min, m.S_Max}));
  if (std::fabs(m.Sigma_Cut) > 1.0e-4f) l.push_back(" Reflec Sigma " + real_field("(f10.4)", m.Sigma_Cut));
  l.push_back(" ");
  l.push_back(" !---- Files Information ----!");
  l.push_back(" File fou " + std::string(m.Reflections_File.trimmed()));
  l.push_back(" File bin ");
  l.push_back(" Form " + std::string(runtime::Trim_Right(Column_Layout_Text())));
  l.push_back(" ");
  if (m.List_Mode != 0) {
    l.push_back(" !---- Additional List ----!");
    const std::string dist =
        " List dist " + runtime::Format_Text("(3f7.3)", {m.Dist_Min, m.Dist_Max, m.Angle_Dist_Max});
    if (m.List_Mode == 1 || m.List_Mode == 3) l.push_back(" List atom");
    if (m.List_Mode == 2 || m.List_Mode == 3) l.push_back(dist);
    l.push_back(" ");
  }
  if (m.Num_Peaks != 0) {
    l.push_back(" !---- Search Peaks ----!");
    l.push_back(" Scan " + runtime::Format_Text("(i6)", {m.Num_Peaks}));
    l.push_back(" ");
  }
  l.push_back(" !---- End of Directives ----!");
  l.push_back(" End ");
  return l;
}

bool Replace_File_With_Lines(const std::string& path, const std::vector<std::string>& lines) {
  std::string text;
  // Every line gets a line end, the last included. The text is complete before the single write
  // below.
  for (const auto& l : lines) (text += l) += '\n';
  return os::write_file_whole(path, text);
}

void Write_Fourier_Input() {
  auto& m = Model;
  Edit_Cancelled = false;
  std::string proposal;
  // The proposed name follows the source of the data: the input file itself for kind 0, otherwise
  // the binary or the text map file with the extension inp.
  if (Input_Kind == 0) proposal = trim(m.Input_File.view());
  else if (Input_Kind == 1) proposal = with_extension(m.Binary_File.view(), "inp");
  else proposal = with_extension(Ascii_File.view(), "inp");
  // The directives may still be open from reading, and the file chosen below can be that same one.
  if (runtime::Unit_Is_Open(Directives_Unit)) runtime::Close_Unit(Directives_Unit);
  std::string chosen;
  const std::string start = proposal.empty() ? std::string() : in_directory(m.Work_Dir.view(), proposal);
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, "Fourier Input File|*.inp|", "Save Input Data", start,
                           chosen) ||
      trim(chosen).empty()) {
    Edit_Cancelled = true;
    Input_Modified = false;
    return;
  }
  chosen = trim(chosen);
  std::string dir, name = chosen;
  // Splits at the last separator. With / as the separator, "/data/a.inp" gives "/data" and
  // "a.inp", while "/a.inp" leaves the directory empty, which the next line turns into the root.
  if (const auto s = chosen.rfind(Dir_Separator); s != std::string::npos) {
    dir = chosen.substr(0, s);
    if (dir.empty()) dir = std::string(1, Dir_Separator);
    name = chosen.substr(s + 1);
  }
  // The dot is sought in the name alone, so a dot in a folder name does not keep the extension
  // from being added.
  if (name.find('.') == std::string::npos) name += ".inp";
  // Name and directory are measured separately, and before either is stored in Model.
  if (static_cast<int>(name.size()) > Name_Length || static_cast<int>(dir.size()) > Name_Length) {
    messages::Show_Error("Cannot open the input file: the name " + chosen + " is longer than 150 characters");
    Input_Error = true;
    return;
  }
  const std::string path = dir.empty() ? in_directory(m.Work_Dir.view(), name) : in_directory(dir, name);
  if (os::file_info(path).exists) {
    messages::Ask_Yes_No("The file " + path + " exists already. Do you want to replace it?", "Save Input Data");
    if (guikit::message_box_answer() != guikit::Answer_Yes) {
      Edit_Cancelled = true;
      return;
    }
  }
  // Stored once the user has agreed to the path, so a declined save leaves both names in Model as
  // they were.
  if (!dir.empty()) m.Work_Dir = dir;
  m.Input_File = name;
  // The reflections file has to be settled before the lines are built below, because its name goes
  // into the "File fou" line.
  if (m.Reflections_File.is_blank()) {
    std::string refl;
    guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier Reflections File|*.fou|", "Load Reflections File", "",
                        refl);
    refl = trim(refl);
    if (refl.find('.') == std::string::npos) refl += ".fou";
    m.Reflections_File = refl;
  }
  if (!Replace_File_With_Lines(path, Fourier_Input_Lines())) {
    messages::Show_Error("Cannot open the input file " + path);
    Input_Error = true;
  }
}

}  // namespace qv::fourier
