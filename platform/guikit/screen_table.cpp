// The table of no screen and the installing of a screen's table.
#include "platform/guikit/screen_table.h"

#include "platform/guikit/kit_state.h"

namespace qv::guikit {

namespace {
void nothing_to_show() {}
constexpr Screen_Table none{nothing_to_show};
}  // namespace

const Screen_Table& no_screen() { return none; }

void install_screen(const Screen_Table& table) { detail::kit().screen = table; }

}  // namespace qv::guikit
