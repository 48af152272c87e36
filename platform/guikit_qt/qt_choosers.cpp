// The Qt backend's message boxes and the choosers of files, directories and
// colours.
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "platform/guikit_qt/qt_internal.h"

namespace qv::guikit_qt::detail {

using namespace guikit;

// Runs message boxes and pickers for files, directories and colours, each modal, so a call returns
// only once the person has answered. Kit strings enter Qt through qs and results leave through ss.
// The two file pickers share name_filters, which rewrites the kit's filter string for Qt, and
// place_initial, which sets the starting place. Pickers return false on cancel and leave their
// output arguments untouched, while a box always returns one of the kit's answer codes.
int show_box(const Box_Request& box) {
  QMessageBox m;
  m.setWindowTitle(qs(box.title));
  m.setText(qs(box.text));
  switch (box.icon) {
    case Box_Icon::None: m.setIcon(QMessageBox::NoIcon); break;
    case Box_Icon::Stop: m.setIcon(QMessageBox::Critical); break;
    case Box_Icon::Question: m.setIcon(QMessageBox::Question); break;
    case Box_Icon::Exclamation: m.setIcon(QMessageBox::Warning); break;
    case Box_Icon::Information: m.setIcon(QMessageBox::Information); break;
  }
  if (box.buttons == Box_Buttons::Yes_No_Cancel) {
    m.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // A default other than No or Cancel falls back to Yes.
    m.setDefaultButton(box.default_button == Answer_No       ? QMessageBox::No
                       : box.default_button == Answer_Cancel ? QMessageBox::Cancel
                                                             : QMessageBox::Yes);
    m.setEscapeButton(QMessageBox::Cancel);
    const int b = m.exec();
    return b == QMessageBox::Yes ? Answer_Yes : b == QMessageBox::No ? Answer_No : Answer_Cancel;
  }
  if (box.buttons == Box_Buttons::Yes_No) {
    m.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    m.setDefaultButton(box.default_button == Answer_No ? QMessageBox::No : QMessageBox::Yes);
    // Escape or closing the window therefore counts as No, the answer for everything but Yes.
    m.setEscapeButton(QMessageBox::No);
    return m.exec() == QMessageBox::Yes ? Answer_Yes : Answer_No;
  }
  // Any other button set ends here with OK alone, and the result is Answer_Ok however the box is
  // closed.
  m.setStandardButtons(QMessageBox::Ok);
  m.exec();
  return Answer_Ok;
}

QStringList name_filters(const std::string& filter) {
  // "description|patterns|" pairs; the kit has checked them (chooser_filter).
  QStringList out;
  const QStringList parts = qs(filter).split('|');
  // The closing bar leaves an empty last part, which the bound skips: "Text|*.txt|" splits into
  // three parts and gives one filter.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts))
      if (!p.trimmed().isEmpty()) patterns << p.trimmed();
    if (patterns.isEmpty()) patterns << "*";
    // A description that ends with its patterns in parentheses already
    // ("Input File (*.kvs or *.cfl)") is shown as it is: Qt's dialog takes
    // the patterns from there.
    const QString text = parts[i].trimmed();
    bool listed = false;
    if (text.endsWith(')')) {
      const qsizetype open = text.lastIndexOf('(');
      if (open >= 0) {
        // The length drops both parentheses: "Text (*.txt)" has 12 characters with the bracket at
        // 5, so 5 characters from 6 on give "*.txt".
        const QStringList words = text.mid(open + 1, text.size() - open - 2).split(' ', Qt::SkipEmptyParts);
        listed = true;
        // One missing pattern is enough to append the full list: "Data (*.dat)" with "*.dat;*.txt"
        // becomes "Data (*.dat) (*.dat *.txt)".
        for (const QString& p : patterns) listed = listed && words.contains(p);
      }
    }
    out << (listed ? text : text + " (" + patterns.join(' ') + ")");
  }
  if (out.isEmpty()) out << "All files (*)";
  return out;
}

namespace {

// A path that is not an existing directory is taken as a file: its parent is opened and its name
// preselected, whether or not the file exists. An empty path keeps Qt's own starting place.
void place_initial(QFileDialog& d, const std::string& initial) {
  if (initial.empty()) return;
  const QFileInfo info(qs(initial));
  if (info.isDir()) {
    d.setDirectory(info.absoluteFilePath());
  } else {
    d.setDirectory(info.absolutePath());
    d.selectFile(info.fileName());
  }
}

}  // namespace

bool show_file_chooser(Chooser_Mode mode, const std::string& title, const std::string& filter,
                       const std::string& initial, std::string& path) {
  QFileDialog d(nullptr, qs(title));
  // Qt wants this option set before the dialog's other properties, so it stays first.
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setNameFilters(name_filters(filter));
  if (mode == Chooser_Mode::Save) {
    // Choosing a file that exists asks before it is overwritten.
    d.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets the person type a name that does not exist yet; ExistingFile below refuses one.
    d.setFileMode(QFileDialog::AnyFile);
  } else {
    d.setAcceptMode(QFileDialog::AcceptOpen);
    d.setFileMode(QFileDialog::ExistingFile);
  }
  place_initial(d, initial);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  path = ss(d.selectedFiles().front());
  return true;
}

bool show_files_chooser(const std::string& title, const std::string& filter, const std::string& initial,
                        std::string& directory, std::vector<std::string>& names) {
  QFileDialog d(nullptr, qs(title));
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setNameFilters(name_filters(filter));
  d.setFileMode(QFileDialog::ExistingFiles);
  place_initial(d, initial);
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  // Old names are dropped only after acceptance, so a cancelled dialog keeps the caller's list.
  names.clear();
  // The directory comes from the first selected file, and the names are stored without any path.
  directory = ss(QFileInfo(d.selectedFiles().front()).absolutePath());
  for (const QString& f : d.selectedFiles()) names.push_back(ss(QFileInfo(f).fileName()));
  return true;
}

bool show_directory_chooser(const std::string& title, const std::string& initial, std::string& directory) {
  QFileDialog d(nullptr, qs(title));
  d.setOption(QFileDialog::DontUseNativeDialog, true);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly, true);
  if (!initial.empty()) d.setDirectory(qs(initial));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return false;
  directory = ss(d.selectedFiles().front());
  return true;
}

bool show_colour_chooser(int initial, int& colour) {
  // Colours are packed with red in the lowest byte, and bits above the 24th are ignored: 33023
  // unpacks to red 255, green 128, blue 0, and packs back as 255 + 256 * 128.
  const QColor c = QColorDialog::getColor(QColor(initial & 255, (initial >> 8) & 255, (initial >> 16) & 255));
  // Qt reports a cancelled colour dialog as an invalid colour.
  if (!c.isValid()) return false;
  colour = c.red() + 256 * c.green() + 65536 * c.blue();
  return true;
}

}  // namespace qv::guikit_qt::detail
