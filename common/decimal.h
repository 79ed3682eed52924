#pragma once

namespace zep {

// The user's decimal separator: from the locale named by the first of LC_ALL,
// LC_NUMERIC, LANG that is set and not empty, independent of setlocale();
// '.' when none is set or that locale cannot be loaded.
char userDecimalSeparator();

} // namespace zep
