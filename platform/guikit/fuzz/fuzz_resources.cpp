// Fuzz target: the reader of the resource text form. Checks: a refused text
// names the file and line; an accepted one holds only what the reader
// promises (positive unique numbers, ranges in order with their values
// inside, formats that parse, selected options among the options, grids
// with columns, tab pages that are dialogs held once and never holding
// their host, toolbars with unique commands), and its C++ form can be written.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "cmake/fuzz_support.h"
#include "platform/guikit/resources.h"
#include "platform/runtime/edit_format.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  guikit::Resource_Set set;
  std::string error;
  if (!guikit::read_resources(fuzz::text_of(data, size), "fuzz.kitrc", set, error)) {
    fuzz::require(error.starts_with("fuzz.kitrc:"), "a refusal names the file and line");
    return 0;
  }
  std::set<int> dialogs, menus, pages;
  for (const auto& d : set.dialogs) {
    fuzz::require(d.id > 0 && dialogs.insert(d.id).second, "dialog numbers positive and unique");
    std::set<int> fields;
    for (const auto& f : d.fields) {
      fuzz::require(f.id > 0 && fields.insert(f.id).second, "field numbers positive and unique");
      if (f.has_range) fuzz::require(f.lo <= f.hi, "ranges in order");
      if (f.has_range && f.has_value) fuzz::require(f.lo <= f.value && f.value <= f.hi, "values inside ranges");
      runtime::Edit_Format fmt;
      if (!f.format.empty())
        fuzz::require(runtime::Parse_Edit_Format(f.format, fmt) == runtime::Io_Ok, "formats parse");
      fuzz::require(f.selected >= 0 && f.selected <= static_cast<int>(f.options.size()), "selected among options");
      if (f.kind == guikit::Field_Kind::Grid) {
        fuzz::require(!f.columns.empty() && f.rows >= 0, "grids have columns");
        for (const auto& c : f.columns)
          if (c.kind == guikit::Cell_Kind::Option) fuzz::require(!c.options.empty(), "option columns have options");
      }
      if (f.bitmap != 0) fuzz::require(set.find_bitmap(f.bitmap) != nullptr, "bitmaps named exist");
      for (const auto& p : f.pages) {
        fuzz::require(set.find_dialog(p.dialog) != nullptr, "tab pages are dialogs");
        fuzz::require(pages.insert(p.dialog).second, "a dialog is a page of one tab control");
      }
    }
  }
  for (const int p : pages) {
    std::set<int> seen{p};
    for (int d = set.page_host(p); d != 0; d = set.page_host(d))
      fuzz::require(seen.insert(d).second, "no page holds its own host");
  }
  std::set<int> toolbars;
  for (const auto& t : set.toolbars) {
    fuzz::require(t.id > 0 && toolbars.insert(t.id).second, "toolbar numbers positive and unique");
    std::set<int> commands;
    for (const auto& b : t.buttons)
      if (b.command != 0) fuzz::require(b.command > 0 && commands.insert(b.command).second, "toolbar commands unique");
  }
  for (const auto& m : set.menus) {
    fuzz::require(m.id > 0 && menus.insert(m.id).second, "menu numbers positive and unique");
    std::set<int> commands;
    for (const auto& it : m.items) {
      fuzz::require(it.depth >= 0, "depths from 0");
      if (!it.popup && !it.separator) fuzz::require(it.command > 0, "items have commands");
      if (it.command != 0) fuzz::require(commands.insert(it.command).second, "commands unique");
    }
  }
  fuzz::require(!guikit::resource_source(set, "fuzz_resources", "fuzz.kitrc").empty(), "a C++ form");
  return 0;
}
