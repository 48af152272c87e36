// What the kit tells of the system it runs on: the operating system, the
// directory separator and the screen's size.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::guikit {

enum class Operating_System { Windows, Linux, Mac };

Operating_System operating_system();  // Linux
char directory_separator();           // '/'
// In pixels: 1280 x 1024 unless the session gives another (GUIKIT_SCREEN).
int screen_width();
int screen_height();

}  // namespace guikit
