// The plot engine's resources (toolbars 30101 to 30104 with their tooltips,
// the export dialog 122), compiled from resources/plot_engine.kitrc. The
// checked text is in the set's source_text, for a program that reads it
// together with its own resources.
#pragma once
#include "platform/guikit/resources.h"

const qv::guikit::Resource_Set& plot_engine_resources();
