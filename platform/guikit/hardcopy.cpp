// Hard copies to PDF, PostScript, SVG (also for metafiles), bitmaps, DXF
// and CGM; printing text files.
#include "platform/guikit/hardcopy.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/guikit/cgm.h"
#include "platform/guikit/dxf.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit/paint.h"
#include "platform/guikit/text_encoding.h"
#include "platform/os/files.h"

namespace qv::guikit {

using namespace detail;

namespace {

constexpr const char* metafile_note =
    "<!-- A Windows metafile (.emf) was asked for: on this platform the GUI kit writes it as SVG. -->\n";

// The result is a chooser filter: a label, a bar, the name patterns parted by semicolons, a bar.
// Printer shares the PDF filter because its pages go out as PDF too. The last return serves only a
// device value outside the cases.
const char* filter_of(Hardcopy_Device d) {
  switch (d) {
    case Hardcopy_Device::PostScript: return "PostScript files|*.ps|";
    case Hardcopy_Device::Svg: return "SVG files|*.svg|";
    case Hardcopy_Device::Bitmap: return "Bitmap files|*.png;*.bmp;*.jpg;*.jpeg|";
    case Hardcopy_Device::Dxf: return "DXF files|*.dxf|";
    case Hardcopy_Device::Cgm: return "CGM files|*.cgm|";
    case Hardcopy_Device::Metafile: return "Metafiles (written as SVG)|*.emf;*.wmf|";
    case Hardcopy_Device::Printer:
    case Hardcopy_Device::Pdf: return "PDF files|*.pdf|";
  }
  return "All files|*|";
}

// Writes beside the file, under a name of its own, and renames over it
// only when complete.
bool write_file(const std::string& path, std::string_view bytes) {
  if (!os::write_file_whole(path, bytes)) return refuse(Error_File, "cannot write '" + path + "'");
  return true;
}

// Stream callback of the cairo surfaces: the closure is the caller's std::string, which must
// outlive the surface, since cairo may still write to it while the surface is finished.
cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// The list as it goes on paper: clears white unless the background is kept.
Display_List on_paper(const Display_List& list, bool background) {
  // Works on a copy, so the target's own list keeps its colours and can be shown or written again.
  Display_List out = list;
  if (!background)
    for (auto& it : out)
      if (it.kind == Item_Kind::Clear) it.colour = 0xFFFFFF;
  return out;
}

// Every coordinate and size scaled by (sx, sy).
void scale_list(Display_List& list, double sx, double sy) {
  if (sx == 1 && sy == 1) return;
  // Line widths and hatch spacing have no direction, so they take the geometric mean of the two
  // factors: with sx = 2 and sy = 0.5 they stay as they are, while x doubles and y halves.
  const double s = std::sqrt(std::abs(sx * sy));
  for (auto& it : list) {
    for (auto& p : it.points) {
      p.x *= sx;
      p.y *= sy;
    }
    // The second point of an ellipse is a size rather than a position, so it must stay positive
    // even when a factor is negative.
    if (it.kind == Item_Kind::Ellipse && it.points.size() >= 2) {
      it.points[1].x = std::abs(it.points[1].x);
      it.points[1].y = std::abs(it.points[1].y);
    }
    it.clip[0] *= sx;
    it.clip[2] *= sx;
    it.clip[1] *= sy;
    it.clip[3] *= sy;
    // Size follows the vertical factor and size_x the horizontal one, so unequal factors stretch
    // such items just as they stretch the points.
    it.size *= sy;
    it.size_x *= sx;
    it.line_width *= s;
    it.hatch_spacing *= s;
  }
}

// Replays the list on a vector surface that streams into memory; the file is written only once
// cairo reports success, so a failed drawing leaves an existing file alone. Printer and Pdf both
// take the last branch.
bool write_cairo(Hardcopy_Device d, const std::string& path, const Display_List& list, int w, int h) {
  std::string bytes;
  cairo_surface_t* s = nullptr;
  if (d == Hardcopy_Device::PostScript) {
    s = cairo_ps_surface_create_for_stream(collect, &bytes, w, h);
    cairo_ps_surface_set_eps(s, false);
  } else if (d == Hardcopy_Device::Svg || d == Hardcopy_Device::Metafile) {
    s = cairo_svg_surface_create_for_stream(collect, &bytes, w, h);
    // Makes one list unit one pixel in the SVG's stated width and height.
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
  } else {
    s = cairo_pdf_surface_create_for_stream(collect, &bytes, w, h);
  }
  cairo_t* cr = cairo_create(s);
  replay(cr, list, w, h);
  cairo_show_page(cr);
  cairo_destroy(cr);
  // Finishing makes cairo write out what it still holds. Only after it are the bytes complete and
  // the status final, so both are looked at below this call and before the surface is destroyed.
  cairo_surface_finish(s);
  const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!ok) return refuse(Error_File, "cannot draw the hard copy '" + path + "'");
  if (d == Hardcopy_Device::Metafile) {
    // An XML declaration must be the very first thing in a document, so the note goes on the line
    // after it, or at the start when there is none.
    const std::size_t at = bytes.starts_with("<?xml") ? bytes.find('\n') + 1 : 0;
    bytes.insert(at, metafile_note);
  }
  return write_file(path, bytes);
}

bool write_bitmap(const std::string& path, const Display_List& list, int w, int h) {
  images::Image_Format f;
  if (!images::format_from_name(path, f))
    return refuse(Error_Bad_Argument, "a bitmap hard copy is a .png, .bmp or .jpg file: '" + path + "'");
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  replay(cr, list, w, h);
  cairo_destroy(cr);
  // Cairo asks for a flush before its pixels are read directly.
  cairo_surface_flush(s);
  images::Image im;
  im.width = w;
  im.height = h;
  im.rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
  const unsigned char* d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      std::uint32_t p;
      // Rows are stepped by the stride, which may be wider than 4 * w. Each pixel is a native
      // 32-bit word with red in bits 16 to 23.
      std::memcpy(&p, d + static_cast<std::ptrdiff_t>(j) * stride + 4 * i, 4);
      // Swaps red and blue to give red the low byte: orange, 0xFF8000 in cairo's word, becomes
      // 0x0080FF.
      im.set_pixel(i, j, ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16));
    }
  cairo_surface_destroy(s);
  std::string error;
  if (!images::write_image_file(path, im, f, error)) return refuse(Error_File, error);
  return true;
}

// Every device ends here, from hardcopy_end and write_hardcopy alike. The list must already have
// its final size and background, since w and h only give the page.
bool write_device(Hardcopy_Device d, const std::string& path, const Display_List& list, int w, int h) {
  switch (d) {
    case Hardcopy_Device::Dxf: return write_file(path, dxf_text(list, w, h));
    case Hardcopy_Device::Cgm: {
      // Only the bare file name goes into the CGM, without its directories.
      const std::vector<std::uint8_t> b = cgm_bytes(list, w, h, std::filesystem::path(path).filename().string());
      return write_file(path, std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
    }
    case Hardcopy_Device::Bitmap: return write_bitmap(path, list, w, h);
    default: return write_cairo(d, path, list, w, h);
  }
}

bool size_ok(int w, int h) {
  return (w >= 1 && h >= 1 && w <= max_pixel_size && h <= max_pixel_size) ||
         refuse(Error_Bad_Argument, "hard copy size " + std::to_string(w) + "x" + std::to_string(h));
}

// The printer's file: asked for with the save chooser.
bool printer_file(std::string_view proposed, std::string& path) {
  // A cancelled chooser and an empty choice both return false and leave path untouched.
  std::string chosen;
  if (!kit().session.choose_file(Chooser_Mode::Save, "Print to PDF file", "PDF files|*.pdf|", std::string(proposed), chosen))
    return false;
  if (chosen.empty()) return false;
  path = chosen;
  return true;
}

std::string size_text(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

// The cast relies on the enumerators having these very codes. Any other code, 4 for example, gives
// false and sets the device to Printer.
bool hardcopy_device_from_code(int code, Hardcopy_Device& device) {
  switch (code) {
    case 2: case 3: case 6: case 8: case 9: case 10: case 11:
      device = static_cast<Hardcopy_Device>(code);
      return true;
    default: device = Hardcopy_Device::Printer; return false;
  }
}

const char* hardcopy_device_name(Hardcopy_Device d) {
  switch (d) {
    case Hardcopy_Device::PostScript: return "PostScript";
    case Hardcopy_Device::Svg: return "SVG";
    case Hardcopy_Device::Bitmap: return "bitmap";
    case Hardcopy_Device::Dxf: return "DXF";
    case Hardcopy_Device::Cgm: return "CGM";
    case Hardcopy_Device::Printer: return "printer";
    case Hardcopy_Device::Metafile: return "metafile";
    case Hardcopy_Device::Pdf: return "PDF";
  }
  return "?";
}

bool hardcopy_options_dialog(Hardcopy_Device device, std::string& path) {
  std::string chosen;
  // The path passed in is the chooser's proposal. On cancelling it is cleared, so the caller can't
  // go on with the old name by mistake.
  if (!kit().session.choose_file(Chooser_Mode::Save, "Hard copy options", filter_of(device), path, chosen) || chosen.empty()) {
    path.clear();
    return false;
  }
  path = chosen;
  return true;
}

bool hardcopy_begin(Hardcopy_Device device, std::string_view path, const Hardcopy_Options& options) {
  Kit& k = kit();
  if (k.hardcopy.open) return refuse(Error_Bad_Argument, "a hard copy is open already");
  int w = options.width, h = options.height;
  // A zero width or height is taken from the current target, each on its own: 800 by 0 keeps 800
  // and takes only the height. Negative sizes are not replaced and fail in size_ok.
  if (w == 0 || h == 0) {
    const Target* t = current_target();
    if (t == nullptr) return false;
    if (w == 0) w = t->width;
    if (h == 0) h = t->height;
  }
  if (!size_ok(w, h)) return false;
  std::string file(path);
  images::Image_Format f;
  // The name is checked before any drawing is done, so a wrong extension shows up here and not at
  // hardcopy_end.
  if (device == Hardcopy_Device::Bitmap && !images::format_from_name(file, f))
    return refuse(Error_Bad_Argument, "a bitmap hard copy is a .png, .bmp or .jpg file: '" + file + "'");
  if (device == Hardcopy_Device::Printer && file.find_first_not_of(' ') == std::string::npos) {
    if (!printer_file("print.pdf", file)) return false;
  }
  if (file.find_first_not_of(' ') == std::string::npos) return refuse(Error_Bad_Argument, "a hard copy needs a file name");
  // The hard copy state is touched only after every check has passed, so a refused or cancelled
  // begin opens nothing.
  k.hardcopy.open = true;
  k.hardcopy.device = static_cast<int>(device);
  k.hardcopy.path = file;
  k.hardcopy.background = options.background;
  // Remembers the drawing selection for hardcopy_end to put back.
  k.hardcopy.selected = k.drawing;
  make_target(k.hardcopy.page, w, h);
  return true;
}

bool hardcopy_is_open() { return kit().hardcopy.open; }

bool hardcopy_end() {
  Kit& k = kit();
  if (!k.hardcopy.open) return refuse(Error_Bad_Argument, "no hard copy is open");
  // The state is taken out and reset before anything is written, so even a failed write leaves no
  // hard copy open and a new one can begin.
  Hardcopy_State hc = std::move(k.hardcopy);
  k.hardcopy = Hardcopy_State{};
  // Selections made while the hard copy was open are dropped in favour of the one before it.
  k.drawing = hc.selected;
  const auto device = static_cast<Hardcopy_Device>(hc.device);
  const bool ok = write_device(device, hc.path, on_paper(hc.page.list, hc.background), hc.page.width, hc.page.height);
  add_transcript(std::string("hardcopy ") + hardcopy_device_name(device) + " " + size_text(hc.page.width, hc.page.height) +
                 " " + quote(hc.path) + (ok ? "" : " -> not written"));
  return ok;
}

// Writes what a target already holds, without the open state of hardcopy_begin and hardcopy_end.
// Here any size not above zero, negative ones included, means the target's own.
bool write_hardcopy(const Target_Ref& target, Hardcopy_Device device, std::string_view path,
                    const Hardcopy_Options& options) {
  const Target* t = find_target(target);
  if (t == nullptr) return false;
  const int w = options.width > 0 ? options.width : t->width;
  const int h = options.height > 0 ? options.height : t->height;
  if (!size_ok(w, h)) return false;
  std::string file(path);
  if (device == Hardcopy_Device::Printer && file.find_first_not_of(' ') == std::string::npos) {
    if (!printer_file("print.pdf", file)) return false;
  }
  if (file.find_first_not_of(' ') == std::string::npos) return refuse(Error_Bad_Argument, "a hard copy needs a file name");
  Display_List list = on_paper(t->list, options.background);
  // Fits the drawing to the page asked for: a target of 800 by 600 written at 1600 by 1200 is
  // scaled by 2 both ways.
  scale_list(list, static_cast<double>(w) / t->width, static_cast<double>(h) / t->height);
  const bool ok = write_device(device, file, list, w, h);
  add_transcript(std::string("hardcopy ") + hardcopy_device_name(device) + " " + size_text(w, h) + " " + quote(file) +
                 (ok ? "" : " -> not written"));
  return ok;
}

bool print_text_file(std::string_view path, const Print_Options& options) {
  const std::string name(path);
  std::ifstream in(name, std::ios::binary);
  if (!in) return refuse(Error_File, "cannot read '" + name + "'");
  std::ostringstream ss;
  ss << in.rdbuf();
  const std::string text = utf8_text(ss.str());
  if (!(options.font_points >= 6 && options.font_points <= 24)) return refuse(Error_Bad_Argument, "print font size outside 6..24 points");
  std::filesystem::path proposed = std::filesystem::path(name).filename();
  proposed.replace_extension(".pdf");
  std::string file;
  if (!printer_file(proposed.string(), file)) return false;
  // A4 in points, margins of 2 cm.
  const double pw = options.landscape ? 841.89 : 595.28, ph = options.landscape ? 595.28 : 841.89, m = 56.7;
  const double fs = options.font_points, lh = 1.2 * fs, cw = 0.602 * fs;
  // At 10 points upright, (595.28 - 113.4) / 6.02 gives 80 columns and 728.49 / 12 gives 60 rows.
  // Even 24 points leaves at least 33 columns and 16 rows, so the lower limits are only a
  // backstop.
  const int cols = std::max(10, static_cast<int>((pw - 2 * m) / cw));
  const int rows = std::max(5, static_cast<int>((ph - 2 * m) / lh));
  // Lines with tabs expanded and long lines folded; a form feed starts a page.
  std::vector<std::string> lines;
  std::string cur;
  int col = 0;
  auto flush = [&] {
    lines.push_back(cur);
    cur.clear();
    col = 0;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') continue;
    if (c == '\n') {
      flush();
      continue;
    }
    if (c == '\f') {
      flush();
      // A line holding just a form feed marks a page break for the drawing loop. Text can't
      // produce it by chance, as form feeds are never added to cur.
      lines.push_back("\f");
      continue;
    }
    if (c == '\t') {
      // A tab gives at least one space and runs to the next multiple of 8: from column 3 it adds
      // 5, from column 8 it adds 8. It stops early at the right margin.
      do {
        cur += ' ';
        ++col;
      } while (col % 8 != 0 && col < cols);
    } else {
      cur += c;
      if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++col;  // count characters, not UTF-8 bytes
    }
    if (col >= cols) flush();
  }
  if (!cur.empty()) flush();
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(collect, &bytes, pw, ph);
  cairo_t* cr = cairo_create(s);
  use_fonts();
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, fs);
  int row = 0, pages = 1;
  for (const auto& l : lines) {
    // A full page is ended only when another line arrives, so text that exactly fills a page gets
    // no blank one after it. A form feed met on a full page makes one break, not two.
    if (l == "\f" || row == rows) {
      cairo_show_page(cr);
      ++pages;
      row = 0;
      if (l == "\f") continue;
    }
    // Cairo places text by its baseline, set here a quarter of a line above the bottom of the row.
    cairo_move_to(cr, m, m + (row + 1) * lh - 0.25 * lh);
    cairo_show_text(cr, l.c_str());
    ++row;
  }
  // Puts out the last page, the one that pages counted from the start; an empty file thus prints
  // as one blank page.
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  const bool drawn = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  if (!drawn) return refuse(Error_File, "cannot draw the print of '" + name + "'");
  const bool ok = write_file(file, bytes);
  add_transcript("print " + quote(name) + " " + std::to_string(pages) + (pages == 1 ? " page" : " pages") + " -> " +
                 quote(file));
  return ok;
}

}  // namespace guikit
