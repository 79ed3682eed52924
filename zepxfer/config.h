#pragma once
// Transfer configuration files (".dlc" downloads, ".ulc" uploads): kinds, the quoting
// of values, the extension rules and the reading of "quoi".

#include "common/inifile.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zepxfer {

inline constexpr const char* kSectionHote = "hote";
inline constexpr const char* kSectionTransfert = "transfert";
inline constexpr const char* kDownloadExt = ".dlc";
inline constexpr const char* kUploadExt = ".ulc";

enum class Direction { Download, Upload };

// The six transfers; the number is "quoi" within the file's direction.
enum class Kind { SqlDownload, IfsDownload, SavfDownload, TableUpload, IfsUpload, SavfUpload };
inline constexpr int kQuoiDatabase = 10;
inline constexpr int kQuoiIfs = 20;
inline constexpr int kQuoiSavf = 30;

std::optional<Kind> kindOf(Direction direction, long quoi);
Direction directionOf(Kind kind);
int quoiOf(Kind kind);

// Direction told by the extension in capitals (".DLC" / ".ULC"), nothing otherwise.
std::optional<Direction> directionOfPath(std::string_view path);
// A name without extension gets ext; another extension is replaced by ext.
std::string withExtension(std::string_view path, std::string_view ext);
// Extension of the file name part, with its dot ("" when none).
std::string extensionOf(std::string_view path);

// A value "in double quotes": enclosed, inner double quotes doubled. Line ends become
// blanks so a value cannot start another key.
std::string quoteValue(std::string_view text);
// Reverse of quoteValue after the profile layer has taken off the outer pair.
std::string unquoteValue(std::string_view value);
// "O" when the value in capitals is "O", else "N".
char letterOf(std::string_view value);

enum class QuoiState { Ok, Missing, NotNumber };
struct Quoi {
    QuoiState state = QuoiState::Missing;
    long value = 0;
    std::string text;   // the value as read
};
Quoi readQuoi(const zep::IniDocument& doc);
// The conversion error for a value (windows-1252) that is not a whole number, in UTF-8.
std::string notANumberText(std::string_view text);

// A configuration argument: trimmed, a quoted argument taken unquoted, a bare name
// taken from the program's folder.
std::string resolveConfigArgument(std::string_view arg, const std::string& programFolder);

// Pads on the right with blanks to width when shorter.
std::string padRight(std::string_view text, std::size_t width);
// "/qsys.lib/" + library + ".lib/" + save file + ".file", both trimmed.
std::string savfHostPath(std::string_view library, std::string_view saveFile);

// Keys written by a dialog, in order; the file keeps the keys it does not name.
struct ConfigEntry {
    std::string section;
    std::string key;
    std::string value;
};
enum class SaveResult { Ok, TooLong, Failed };
// On TooLong, tooLongKey names the first value the profile layer could not read back whole.
SaveResult saveConfig(const std::string& path, const std::vector<ConfigEntry>& entries,
                      std::string* tooLongKey = nullptr);

} // namespace zepxfer
