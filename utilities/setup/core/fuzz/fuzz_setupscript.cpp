// Any script text read and walked against a session that answers every command with
// the same reply: the walk must end, whatever the labels.
#include "utilities/setup/core/install.h"
#include "utilities/setup/core/script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class FixedFtp : public setup::FtpCommands {
public:
    explicit FixedFtp(int code) : code_(code) {}
    bool command(std::string_view line, setup::FtpReply& reply) override
    {
        if (++calls_ > 100000)
            std::abort();
        reply = {code_, {std::to_string(code_) + " r"}};
        return true;
    }
    bool checked(std::string_view line) override { return true; }
    bool binary() override { return true; }
    bool store(const std::string&, const std::string& remote) override
    {
        if (remote.find('\n') != std::string::npos)
            std::abort();
        return true;
    }
    const std::string& errorText() const override { return text_; }

private:
    int code_;
    int calls_ = 0;
    std::string text_;
};

class Yes : public setup::InstallView {
public:
    void status(const std::string&) override {}
    bool ask(const std::string&) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    setup::Script script = setup::readScript(text);
    for (const std::string& line : script.lines)
        if (line.size() > setup::kMaxScriptLine || line.find('\n') != std::string::npos)
            std::abort();
    FixedFtp ftp(data[0] & 1 ? 550 : 250);
    Yes view;
    setup::runInstallation(script.lines, {"ZEPLIB", "/nonexistent", data[0] & 2 ? "QSRV" : "", "pw"}, ftp, view);
    return 0;
}
