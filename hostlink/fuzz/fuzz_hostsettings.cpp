// Any tls.ini, host and port, and any keys a profile holds: the host's sections
// are found, the TLS choice made or refused with a reason, the consent read,
// without a fault. Names resolve without the network.
#include "hostlink/consent.h"
#include "hostlink/tlsconfig.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

std::vector<std::string> resolve(const std::string& host)
{
    if (host.empty())
        return {};
    return {"10.0.0." + std::to_string(uint8_t(host.back()) % 4)};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string host = in.ConsumeRandomLengthString(40);
    const std::string port = in.ConsumeRandomLengthString(8);
    hostlink::TlsKeys own;
    if (in.ConsumeBool())
        own.tls = in.ConsumeRandomLengthString(4);
    if (in.ConsumeBool())
        own.empreinte = in.ConsumeRandomLengthString(100);
    const zep::IniDocument settings(in.ConsumeRemainingBytesAsString());

    (void)hostlink::hostSections(settings, host, port, resolve);
    hostlink::TlsChoice choice;
    std::string error;
    if (!hostlink::chooseTls(settings, host, port, own, choice, error, resolve) && error.empty())
        __builtin_trap();
    (void)hostlink::readConsent(settings, host, port, hostlink::kConsentCommands, resolve);
    return 0;
}
