#pragma once
// Texts this subsystem shows in exclamation message boxes: ids of the string table.
#include "platform/StringIds.h"
