#pragma once
// The suite's version, as the packages and --version give it.

namespace zep {

const char* version();

} // namespace zep
