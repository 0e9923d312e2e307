#pragma once
// The build number the About box shows: the executable's last-modification
// day in local time.
#include <string>

#include "platform/LocalTime.h"

// "YYMMDD": year modulo 100, month and day, two digits each.
std::string BuildNumberDigits(const DvrTime& t);

// Local wall-clock time of the running executable's last modification;
// false when it cannot be read.
bool ExecutableModifiedTime(DvrTime& out);
