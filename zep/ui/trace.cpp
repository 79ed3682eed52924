#include "trace.h"

#include "zep/core/trace.h"

#include <cstdio>

namespace zep::ui {

namespace {
constexpr uint8_t kKeepAliveByte = 2;
} // namespace

std::string traceFileName(const std::string& host, const std::string& port, const std::string& device)
{
    std::string name = host + "_" + port + "_" + device + ".txt";
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name;
}

bool TraceFile::open(const std::string& path)
{
    std::remove(path.c_str());
    file_.reset(std::fopen(path.c_str(), "w+b"));
    return file_ != nullptr;
}

void TraceFile::close() { file_.reset(); }

void TraceFile::append(std::string_view text)
{
    if (!file_)
        return;
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fflush(file_.get());
}

void TraceFile::serverType(uint8_t type, const std::string& time)
{
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", type);
    append("\r\nServeur=>Client " + time + " " + hex + "\r\n");
}

void TraceFile::frameDump(std::span<const uint8_t> frame, std::span<const uint8_t, 256> tabhote)
{
    if (!file_)
        return;
    // The length goes on the type line, in place of its CR LF.
    if (std::ftell(file_.get()) >= 2)
        std::fseek(file_.get(), -2, SEEK_CUR);
    append(" " + std::to_string(frame.size()) + "\r\n" + core::traceDump(frame, tabhote));
}

void TraceFile::keepAlive(const std::string& time)
{
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", kKeepAliveByte);
    append("\r\nKeep Alive Client=>Serveur " + time + " " + hex + "\r\n");
}

} // namespace zep::ui
