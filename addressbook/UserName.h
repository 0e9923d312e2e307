#pragma once
// Account names become parts of file names ("<name>ar.bin", "<name>_site.dat")
// and settings keys, so a name that could leave the data folder or break a
// line is refused before it is used.
#include <string>

// Non-empty, at most 255 bytes, no '/' or '\\', no "..", no control bytes.
bool IsSafeUserName(const std::string& name);
