// The instrument resolution file of the editor: its reader, its listing and
// the profile values of a reflection.
#pragma once
#include "editor/editor_resolution/resolution_file.h"
#include "editor/editor_resolution/resolution_listing.h"
