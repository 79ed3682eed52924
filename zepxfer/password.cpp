#include "password.h"

#include "config.h"

#include "common/inifile.h"
#include "common/secret.h"
#include "hostlink/scramble.h"


namespace zepxfer {

namespace {
constexpr std::size_t kParamBytes = 4;   // p0, p1, period, mode
}

std::string protectPassword(std::string_view password)
{
    return zep::sealSecret(password);
}

std::string readPassword(std::string_view mop)
{
    if (auto clear = zep::openSecret(mop))
        return *clear;
    auto bytes = zep::fromHex(mop);
    if (!bytes || bytes->size() < kParamBytes)
        return {};
    std::string data = bytes->substr(kParamBytes);
    hostlink::debrouille(reinterpret_cast<uint8_t*>(data.data()), data.size(), int8_t((*bytes)[0]),
                         int8_t((*bytes)[1]), int8_t((*bytes)[2]), int8_t((*bytes)[3]));
    std::size_t zero = data.find('\0');
    if (zero != std::string::npos)
        data.resize(zero);
    return data;
}

std::string scrambledHexPassword(std::string_view password, uint8_t p0, uint8_t p1, uint8_t period, uint8_t mode)
{
    std::string data(password);
    hostlink::brouilleWith(reinterpret_cast<uint8_t*>(data.data()), data.size(),
                           hostlink::ScrambleParams{p0, p1, period, mode});
    std::string params{char(p0), char(p1), char(period), char(mode)};
    return zep::toHex(params + data);
}

} // namespace zepxfer
