// Reading and writing the .smb file of the front end's store.
#include "representations/irreps_frontend/smb_dialog_store.h"

#include <fstream>
#include <sstream>

#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "representations/irreps_frontend/smb_irreps.h"

namespace qv::irreps_frontend {

namespace {

std::string trim_right(std::string_view s) {
  const std::size_t b = s.find_last_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(0, b + 1));
}

std::string left_adjust(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a));
}

// Cuts or pads to exactly n characters; the fixed columns of the .smb lines and the four-character
// key comparison count on it.
std::string fixed(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(n, s.size())));
  out.resize(n, ' ');
  return out;
}

// The rest of a line after its first word, left-adjusted and trimmed.
std::string after_first_word(const std::string& line) {
  std::string l = fixed(line, 80);
  text::Cut_First_Word(l);
  return trim_right(l);
}

// Takes the first word off `line` and returns it.
std::string cut_word(std::string& line) {
  line = left_adjust(line);
  const std::size_t e = line.find(' ');
  std::string w = line.substr(0, e);
  line = e == std::string::npos ? std::string() : left_adjust(line.substr(e));
  return w;
}

// Lets GETNUM pull values out of the text into room for eight, and returns how many it found. xyz
// is filled even when fewer than three were read, so callers test the count first; first_integer
// serves the SUBL line.
int numbers_of(const std::string& text, std::array<float, 3>& xyz, int& first_integer) {
  std::array<float, 8> v{};
  std::array<int, 8> iv{};
  int n = 0;
  text::GETNUM(text, lib::Vector_View<float>(v.data(), 8), lib::Vector_View<int>(iv.data(), 8), n);
  first_integer = iv[0];
  for (int i = 0; i < 3; ++i) xyz[i] = v[i];
  return n;
}

std::string f_field(const char* fmt, float x) { return runtime::Format_Text(fmt, {x}); }

}  // namespace

bool operator==(const Store_Atom& a, const Store_Atom& b) { return a.label == b.label && a.xyz == b.xyz; }

// Also leaves suite_directory and database_loaded alone, so tables that were already read are not
// read again after a reset.
void Reset_Irreps_Store(Irreps_Dialog_Store& s) {
  s.error_flag = false;
  s.title.clear();
  s.group_text.clear();
  s.zone_label.clear();
  s.path_code.clear();
  s.file_code.clear();
  s.working_directory.clear();
  s.polar = 1;
  s.in_cell = 0;
  s.kvec = {0, 0, 0};
  s.atom_count = 0;
  s.atoms.fill(Store_Atom{});
}

// Goes through the lines once, choosing by the first four letters in capitals. A field whose key
// is absent keeps its former value, except the atom count and the three flags cleared here.
// Unknown keys are skipped: an embedded block sets its flag through its FULL_GROUP_IR or
// EXTENDED_LITTLE_GROUP header, while its SG_SYMM and IRREPR# lines have no effect.
void Read_Smb_Text(std::string_view text, Irreps_Dialog_Store& s, std::vector<std::string>& messages) {
  s.atom_count = 0;
  s.full_irreps = 0;
  s.extended_little_group = 0;
  s.short_output = 0;
  bool dropped = false;
  std::vector<std::string> cut_labels;
  auto add_atom = [&](const std::string& label, const std::array<float, 3>& xyz) {
    if (s.atom_count >= Max_Store_Atoms) {
      dropped = true;
      return;
    }
    s.atoms[s.atom_count++] = Store_Atom{label, xyz};
  };
  std::vector<std::string> lines;
  {
    std::istringstream in{std::string(text)};
    for (std::string l; std::getline(in, l);) {
      // Read_Smb_File opens in binary mode, so the carriage return of a CR LF line end can still
      // be there and would stick to the last word.
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(l.substr(0, 80));
    }
  }
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string line = left_adjust(lines[li]);
    const std::string key = fixed(text::Upper_Case(line.substr(0, std::min<std::size_t>(4, line.size()))), 4);
    if (text::Upper_Case(line.substr(0, line.find(' '))) == "SHORT_OUTPUT") {
      s.short_output = 1;
    } else if (key == "TITL") {
      s.title = after_first_word(line);
    } else if (key == "SPGR" || key == "GEN ") {
      s.group_text = after_first_word(line);
    } else if (key == "FULL") {
      s.full_irreps = 1;
    } else if (key == "EXTE") {
      s.extended_little_group = 1;
    } else if (key == "KVEC") {
      std::string rest = after_first_word(line);
      // The last word is the zone label and the numbers stand before it: "0.5 0 0 X" splits into X
      // and "0.5 0 0". kvec changes only when exactly three numbers are found.
      const std::size_t b = rest.rfind(' ');
      const std::string label = b == std::string::npos ? rest : rest.substr(b + 1);
      s.zone_label = label.substr(0, std::min<std::size_t>(2, label.size()));
      rest = b == std::string::npos ? std::string() : rest.substr(0, b);
      std::array<float, 3> k;
      int ifirst = 0;
      if (numbers_of(rest, k, ifirst) == 3) s.kvec = k;
    } else if (key == "BASI") {
      s.polar = line.find("AXIAL") == std::string::npos ? 1 : 0;
      s.in_cell = line.find("CEL") == std::string::npos ? 0 : 1;
    } else if (key == "ATOM") {
      // The last ATOM or SUBL line decides this flag, which selects the layout that Smb_File_Lines
      // writes.
      s.sublattices = 0;
      std::string rest = line;
      cut_word(rest);
      const std::string label = cut_word(rest).substr(0, 4);
      cut_word(rest);
      std::array<float, 3> xyz;
      int ifirst = 0;
      if (numbers_of(rest, xyz, ifirst) == 3) add_atom(label, xyz);
    } else if (key == "SUBL") {
      s.sublattices = 1;
      std::string rest = line;
      cut_word(rest);
      const std::string symbol = cut_word(rest).substr(0, 4);
      std::array<float, 3> unused;
      int n = 0;
      numbers_of(rest, unused, n);
      // Takes the next n lines as positions and advances the outer index, so that they are not
      // examined as keys. Their first four columns, where the writer puts "At", are skipped.
      for (int i = 1; i <= n; ++i) {
        if (++li >= lines.size()) return;  // the end of the file inside the block
        const std::string at = lines[li].size() > 4 ? lines[li].substr(4) : std::string();
        std::array<float, 3> xyz{};
        if (runtime::List_Read_Text(at, {xyz[0], xyz[1], xyz[2]}) != 0) {
          li = lines.size();  // a read error ends the reading
          break;
        }
        // Position 2 of symbol Fe becomes Fe_2. Position 2 of Mn1 gives Mn1_2, five characters,
        // which is stored as Mn1_ and reported.
        std::string label = trim_right(symbol) + "_" + std::to_string(i);
        if (label.size() > 4) {
          cut_labels.push_back(label);
          label.resize(4);
        }
        add_atom(label, xyz);
      }
    }
  }
  if (dropped)
    messages.push_back("The file has more than " + std::to_string(Max_Store_Atoms) +
                       " atoms: only the first ten are kept");
  if (!cut_labels.empty()) {
    std::string m = "Sublattice labels cut to four characters:";
    for (const std::string& l : cut_labels) m += " " + l;
    messages.push_back(m);
  }
}

// A blank path_code returns false without a message. An existing but empty file counts as read:
// the atom count and the three flags are then cleared.
bool Read_Smb_File(Irreps_Dialog_Store& s, std::vector<std::string>& messages) {
  if (trim_right(s.path_code).empty()) return false;
  const std::string name = trim_right(s.path_code) + ".smb";
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    messages.push_back("File not exists");
    return false;
  }
  std::stringstream t;
  t << in.rdbuf();
  Read_Smb_Text(t.str(), s, messages);
  return true;
}

std::vector<std::string> Smb_File_Lines(const Irreps_Dialog_Store& s, const std::vector<std::string>& block) {
  std::vector<std::string> out;
  out.push_back("TITLE " + trim_right(s.title));
  if (s.short_output == 1) out.emplace_back("SHORT_OUTPUT");
  const std::string g = trim_right(s.group_text);
  out.push_back((g.find(',') != std::string::npos ? "GEN  " : "SPGR  ") + left_adjust(g));
  // The block, or the warning in its place, goes between the group and KVEC lines. The warning
  // starts with "!" and matches no key of the reader, so such a file reads back with both flags at
  // 0.
  if (s.full_irreps == 1 || s.extended_little_group == 1) {
    if (block.empty())
      out.emplace_back("! Warning! The writing of the Irreps from the database PIR_data failed! ");
    else
      out.insert(out.end(), block.begin(), block.end());
  }
  out.push_back("KVEC " + f_field("(f8.4)", s.kvec[0]) + f_field("(f8.4)", s.kvec[1]) + f_field("(f8.4)", s.kvec[2]) +
                " " + fixed(s.zone_label, 2));
  out.push_back(std::string("BASIR") + (s.polar == 0 ? " AXIAL" : "") + (s.in_cell == 1 ? " CEL" : ""));
  auto xyz = [](const Store_Atom& a) {
    return f_field("(f9.5)", a.xyz[0]) + f_field("(f9.5)", a.xyz[1]) + f_field("(f9.5)", a.xyz[2]);
  };
  const int n = std::min(s.atom_count, Max_Store_Atoms);
  if (n >= 1 && s.sublattices == 0) {
    for (int i = 0; i < n; ++i)
      out.push_back("ATOM " + fixed(s.atoms[i].label, 4) + " " + fixed(s.atoms[i].label, 4) + xyz(s.atoms[i]));
  } else if (n >= 1) {
    auto symbol_of = [](const std::string& label) {
      const std::size_t u = label.find('_');
      return u == std::string::npos ? std::string() : label.substr(0, u);
    };
    // Neighbouring atoms with the same text before "_" form one block: Fe_1, Fe_2, O_1 give SUBL
    // Fe with 2 and SUBL O with 1. The numbers after "_" are not written; the reader counts them
    // anew from 1.
    int i = 0;
    while (i < n) {
      const std::string sym = symbol_of(s.atoms[i].label);
      int j = i;
      while (j < n && symbol_of(s.atoms[j].label) == sym) ++j;
      out.push_back("SUBL " + fixed(sym, 4) + runtime::Format_Text("(i6)", {j - i}));
      for (int a = i; a < j; ++a) out.push_back("At   " + xyz(s.atoms[a]));
      i = j;
    }
  }
  return out;
}

// The store is not const because Write_Smb_Irreps sets database_loaded in it. A directory found
// through the environment serves this call and is not kept in the store.
std::vector<std::string> Smb_Irreps_Block(Irreps_Dialog_Store& s, std::vector<std::string>& messages) {
  std::vector<std::string> block;
  if (s.full_irreps != 1 && s.extended_little_group != 1) return block;
  std::string dir = trim_right(s.suite_directory), message;
  if (dir.empty() && !Suite_Directory(dir, message)) {
    messages.push_back(message + "; the irreps database cannot be found");
    return block;
  }
  bool success = false;
  // full_irreps wins when both flags are set: the extended form is requested only if full_irreps
  // is not 1.
  Write_Smb_Irreps(block, dir, s.group_text, s.kvec, s.database_loaded, success, message, s.full_irreps != 1);
  // Finding no matching irreps is a failure without a message; the caller then sees just an empty
  // block.
  if (!success) {
    block.clear();
    if (!message.empty()) messages.push_back(message);
  }
  return block;
}

// A block that could not be made does not stop the writing: Smb_File_Lines puts the warning line
// in its place. The name comes from file_code, whereas reading uses path_code.
bool Write_Smb_File(Irreps_Dialog_Store& s, std::vector<std::string>& messages) {
  const std::string name = trim_right(s.file_code) + ".smb";
  const std::vector<std::string> block = Smb_Irreps_Block(s, messages);
  const std::vector<std::string> lines = Smb_File_Lines(s, block);
  std::string text;
  for (const std::string& l : lines) (text += l) += '\n';
  if (os::write_file_whole(name, text)) return true;
  messages.push_back("Cannot write the file " + name);
  return false;
}

}  // namespace qv::irreps_frontend
