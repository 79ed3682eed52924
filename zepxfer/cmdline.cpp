#include "cmdline.h"

#include "common/text.h"

namespace zepxfer {

namespace {
bool isBatchSwitch(const std::string& arg) { return zep::equalsNoCase(arg, "/B"); }
}

CommandLine parseCommandLine(const std::vector<std::string>& args)
{
    CommandLine cl;
    if (args.empty()) {
        cl.mode = Mode::Choice;
    } else if (args.size() == 1 && args[0] == "--version") {
        cl.mode = Mode::Version;
    } else if (args.size() == 1) {
        if (!isBatchSwitch(args[0])) {
            cl.mode = Mode::OpenConfig;
            cl.config = args[0];
        }
    } else if (args.size() == 2 && isBatchSwitch(args[0])) {
        cl.mode = Mode::Batch;
        cl.config = args[1];
    }
    return cl;
}

} // namespace zepxfer
