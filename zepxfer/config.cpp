#include "config.h"

#include "common/text.h"

#include <cerrno>
#include <cstdlib>

namespace zepxfer {

std::optional<Kind> kindOf(Direction direction, long quoi)
{
    bool down = direction == Direction::Download;
    switch (quoi) {
    case kQuoiDatabase:
        return down ? Kind::SqlDownload : Kind::TableUpload;
    case kQuoiIfs:
        return down ? Kind::IfsDownload : Kind::IfsUpload;
    case kQuoiSavf:
        return down ? Kind::SavfDownload : Kind::SavfUpload;
    default:
        return std::nullopt;
    }
}

Direction directionOf(Kind kind)
{
    switch (kind) {
    case Kind::SqlDownload:
    case Kind::IfsDownload:
    case Kind::SavfDownload:
        return Direction::Download;
    default:
        return Direction::Upload;
    }
}

int quoiOf(Kind kind)
{
    switch (kind) {
    case Kind::SqlDownload:
    case Kind::TableUpload:
        return kQuoiDatabase;
    case Kind::IfsDownload:
    case Kind::IfsUpload:
        return kQuoiIfs;
    default:
        return kQuoiSavf;
    }
}

std::string extensionOf(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::optional<Direction> directionOfPath(std::string_view path)
{
    std::string ext = zep::upperCp1252(extensionOf(path));
    if (ext == ".DLC")
        return Direction::Download;
    if (ext == ".ULC")
        return Direction::Upload;
    return std::nullopt;
}

std::string withExtension(std::string_view path, std::string_view ext)
{
    std::string current = extensionOf(path);
    if (zep::upperCp1252(current) == zep::upperCp1252(ext))
        return std::string(path);
    std::string out(path.substr(0, path.size() - current.size()));
    return out + std::string(ext);
}

std::string quoteValue(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            out += "\"\"";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string unquoteValue(std::string_view value)
{
    // The profile layer has already taken off the enclosing pair; what is left holds the
    // writer's doubled quotes. Undoing only those gives back any text the writer took.
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        out += value[i];
        if (value[i] == '"' && i + 1 < value.size() && value[i + 1] == '"')
            ++i;
    }
    return out;
}

char letterOf(std::string_view value)
{
    return zep::upperCp1252(value) == "O" ? 'O' : 'N';
}

Quoi readQuoi(const zep::IniDocument& doc)
{
    Quoi q;
    if (!doc.has(kSectionTransfert, "quoi"))
        return q;
    q.text = doc.value(kSectionTransfert, "quoi");
    std::string t(zep::trim(q.text));
    if (t.empty())
        return q;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    bool digits = t.find_first_of("0123456789") != std::string::npos;
    if (!digits || *end != '\0' || errno == ERANGE || t.front() == ' ') {
        q.state = QuoiState::NotNumber;
        return q;
    }
    q.state = QuoiState::Ok;
    q.value = v;
    return q;
}

std::string notANumberText(std::string_view text)
{
    std::string out = "'";
    out += zep::cp1252ToUtf8(text);
    out += "' n'est pas une valeur entière correcte";
    return out;
}

std::string resolveConfigArgument(std::string_view arg, const std::string& programFolder)
{
    std::string_view t = zep::trim(arg);
    std::string path;
    if (!t.empty() && t.front() == '"') {
        // The quoted part, doubled quotes made single.
        for (std::size_t i = 1; i < t.size(); ++i) {
            if (t[i] == '"') {
                if (i + 1 < t.size() && t[i + 1] == '"') {
                    path += '"';
                    ++i;
                    continue;
                }
                break;
            }
            path += t[i];
        }
    } else {
        path = std::string(t);
    }
    if (!path.empty() && path.find('/') == std::string::npos)
        path = programFolder + "/" + path;
    return path;
}

std::string padRight(std::string_view text, std::size_t width)
{
    std::string out(text);
    if (out.size() < width)
        out.append(width - out.size(), ' ');
    return out;
}

std::string savfHostPath(std::string_view library, std::string_view saveFile)
{
    return "/qsys.lib/" + std::string(zep::trim(library)) + ".lib/" + std::string(zep::trim(saveFile)) + ".file";
}

SaveResult saveConfig(const std::string& path, const std::vector<ConfigEntry>& entries, std::string* tooLongKey)
{
    for (const ConfigEntry& e : entries) {
        // Read back, the profile layer keeps 1,023 characters after taking off a quote pair.
        std::size_t readable = e.value.size();
        if (readable >= 2 && e.value.front() == '"' && e.value.back() == '"')
            readable -= 2;
        if (readable > zep::IniDocument::kMaxValue) {
            if (tooLongKey)
                *tooLongKey = e.key;
            return SaveResult::TooLong;
        }
    }
    zep::IniFile file(path);
    zep::IniDocument doc = file.load();
    for (const ConfigEntry& e : entries)
        doc.set(e.section, e.key, e.value);
    return file.save(doc) ? SaveResult::Ok : SaveResult::Failed;
}

} // namespace zepxfer
