// The code tables of the profile drawing: marker types to the kit's
// data-set symbols and symbol modes, Y-label placements to the kit's
// position codes, and the colours of the phases' reflection ticks.
// Uses: the preferences' colour packing.
#pragma once
#include <string_view>

#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_engine {

// Marker types 1..8: "-none-", "circle", "custom1".."custom6".
constexpr int marker_symbols[8] = {0, 221, 222, 223, 224, 225, 226, 227};
constexpr int marker_symbol_modes[8] = {0, 4, 4, 4, 4, 4, 4, 4};

// Y-label placements 2..10.
constexpr std::string_view y_label_positions[9] = {"TV", "TR", "T9", "CV", "CR", "C9", "BV", "BR", "B9"};

// Entries 1..20.
constexpr int phase_colours[20] = {
    plot_state::Rgb(0, 255, 0),    plot_state::Rgb(255, 0, 0),    plot_state::Rgb(0, 0, 255),
    plot_state::Rgb(255, 255, 0),  plot_state::Rgb(255, 0, 255),  plot_state::Rgb(0, 255, 255),
    plot_state::Rgb(0, 0, 0),      plot_state::Rgb(31, 131, 184), plot_state::Rgb(0, 0, 191),
    plot_state::Rgb(234, 234, 0),  plot_state::Rgb(255, 62, 62),  plot_state::Rgb(255, 0, 0),
    plot_state::Rgb(249, 87, 9),   plot_state::Rgb(206, 86, 0),   plot_state::Rgb(28, 209, 67),
    plot_state::Rgb(179, 21, 0),   plot_state::Rgb(7, 178, 1),    plot_state::Rgb(41, 130, 0),
    plot_state::Rgb(75, 46, 10),   plot_state::Rgb(246, 90, 1)};

}  // namespace qv::plot_engine
