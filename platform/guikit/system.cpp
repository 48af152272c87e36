// The system queries of the kit.
#include "platform/guikit/system.h"

#include "platform/guikit/kit_state.h"

namespace qv::guikit {

Operating_System operating_system() { return Operating_System::Linux; }
char directory_separator() { return '/'; }
int screen_width() { return detail::kit().screen_w; }
int screen_height() { return detail::kit().screen_h; }

}  // namespace guikit
