// The Help menu: help files, PDF manuals, text notes, news and web pages,
// each with its path and the opener its rule gives on the system.
// Uses: the settings (directories, OS_Tag, web hosts), the program starts
// (documents, browser), the file types (the editor), the kit's help viewer.
//
// Openers: K the kit's help viewer, M a document opened by the system
// (Open_Document: on Linux the kit's help viewer as well), E the editor,
// B the browser on http://<host><path>.
#pragma once
#include <string>

namespace qv::launcher_shell {

enum class Help_Opener { Viewer, Document, Editor, Browser };

struct Help_Target {
  Help_Opener opener = Help_Opener::Viewer;
  std::string path;  // the file, or the web page's path for the browser
  std::string host;  // the browser's host ("" not set)
};

// The path and opener of a Help item on the present OS_Tag; false for a
// command that is no Help item.
bool Help_Item(int command, Help_Target& target);

// Opens the item. A web page whose host is not set says so and starts nothing.
bool Run_Help_Command(int command);

}  // namespace qv::launcher_shell
