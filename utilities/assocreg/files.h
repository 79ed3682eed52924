#pragma once
// Files written whole or not at all.

#include <string>
#include <string_view>

namespace zep::assocreg {

// Writes bytes to path (mode 0644), creating the missing folders: through a temporary
// file beside it (made with O_EXCL) renamed over the target, so a reader never sees
// half a file. The temporary file is removed whatever happens. Returns an empty text,
// or the French reason of the failure.
std::string writeWhole(const std::string& path, std::string_view bytes);

} // namespace zep::assocreg
