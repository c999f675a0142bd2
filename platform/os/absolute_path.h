#pragma once

#include <string>

// A path made absolute against the working folder ("/" joins them; nothing
// is resolved or normalised). An absolute path comes back as it stands; a
// relative one gives "" when the working folder cannot be read.
std::string AbsolutePath(const std::string& path);
