// The suite settings file ziv.set.
#pragma once
#include "launcher/suite_settings/launcher_settings.h"
