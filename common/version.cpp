#include "version.h"

namespace zep {

const char* version() { return ZEP_VERSION; }

} // namespace zep
