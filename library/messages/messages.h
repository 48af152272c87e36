// The message windows of the windowed programs.
#pragma once
#include "library/messages/message_windows.h"
