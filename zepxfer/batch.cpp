#include "batch.h"

#include "common/text.h"
#include "password.h"

#include <filesystem>

namespace zepxfer {

namespace {

constexpr std::size_t kNameWidth = 10;

std::string quoted(const zep::IniDocument& doc, const char* key)
{
    return unquoteValue(doc.value(kSectionTransfert, key));
}

std::string plain(const zep::IniDocument& doc, const char* key)
{
    return doc.value(kSectionTransfert, key);
}

} // namespace

BatchJob prepareBatch(const std::string& path)
{
    BatchJob job;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        job.exitCode = kExitNotFound;
        job.error = "Fichier " + path + " introuvable";
        return job;
    }
    std::optional<Direction> direction = directionOfPath(path);
    if (!direction) {
        job.exitCode = kExitBadExtension;
        job.error = "Le fichier " + path + " ne peut être traité par cette application.";
        return job;
    }
    zep::IniDocument doc = zep::IniFile(path).load();
    Quoi quoi = readQuoi(doc);
    std::optional<Kind> kind;
    if (quoi.state == QuoiState::Ok)
        kind = kindOf(*direction, quoi.value);
    if (quoi.state == QuoiState::NotNumber) {
        job.exitCode = kExitQuoiNotNumber;
        job.error = notANumberText(quoi.text);
        return job;
    }
    if (!kind) {
        job.exitCode = kExitBadQuoi;
        job.error = "Clé \"quoi\" absente ou invalide";
        return job;
    }
    job.kind = *kind;

    TransferRecord& r = job.record;
    r.host = doc.value(kSectionHote, "adresse");
    r.port = doc.value(kSectionHote, "port");
    r.user = doc.value(kSectionHote, "user");
    r.password = readPassword(doc.value(kSectionHote, "mop"));
    r.tls = hostlink::readTlsKeys(doc, kSectionHote);

    switch (job.kind) {
    case Kind::SqlDownload: {
        r.hostObject = quoted(doc, "reqsql");
        std::string type = plain(doc, "typout");
        if (type.size() != 1 || type[0] < '1' || type[0] > '5') {
            job.exitCode = kExitBadOutputType;
            job.error = "Type de sortie invalide";
            return job;
        }
        r.typeLetter = type[0];
        r.pcFile = quoted(doc, "nficout ");
        r.firstLetter = letterOf(plain(doc, "zipper"));
        r.secondLetter = letterOf(plain(doc, "entete"));
        break;
    }
    case Kind::IfsDownload:
        r.hostObject = quoted(doc, "reqsql");
        r.pcFile = quoted(doc, "nficout");
        r.firstLetter = letterOf(plain(doc, "zipper"));
        r.secondLetter = letterOf(plain(doc, "entete"));
        break;
    case Kind::SavfDownload:
    case Kind::SavfUpload:
        r.library = std::string(zep::trim(quoted(doc, "bib")));
        r.saveFile = std::string(zep::trim(quoted(doc, "savf")));
        r.hostObject = savfHostPath(r.library, r.saveFile);
        r.pcFile = quoted(doc, "nficout");
        if (job.kind == Kind::SavfDownload)
            r.firstLetter = letterOf(plain(doc, "zipper"));
        r.secondLetter = 'N';
        break;
    case Kind::TableUpload: {
        r.pcFile = quoted(doc, "nficout");
        r.firstLetter = zep::upperCp1252(quoted(doc, "typfic")) == "EXCEL" ? 'O' : 'N';
        std::string lib = quoted(doc, "bib"), file = quoted(doc, "fichier"), member = quoted(doc, "membre");
        std::string option = zep::upperCp1252(quoted(doc, "mbropt"));
        // The host reads 31 fixed characters: longer names or another option would shift them.
        if (lib.size() > kNameWidth || file.size() > kNameWidth || member.size() > kNameWidth) {
            job.exitCode = kExitBadValue;
            job.error = "Bibliothèque, fichier ou membre de plus de 10 caractères";
            return job;
        }
        if (option != "ADD" && option != "REPLACE") {
            job.exitCode = kExitBadValue;
            job.error = "Option de membre invalide";
            return job;
        }
        r.library = padRight(lib, kNameWidth);
        r.saveFile = padRight(file, kNameWidth);
        r.hostObject = padRight(member, kNameWidth);
        r.secondLetter = option == "ADD" ? '1' : '0';
        break;
    }
    case Kind::IfsUpload:
        r.hostObject = quoted(doc, "reqsql");
        r.pcFile = quoted(doc, "nficout");
        r.secondLetter = letterOf(quoted(doc, "entete"));
        break;
    }
    return job;
}

int runBatch(const std::string& path, const Context& ctx, std::string& outcome)
{
    BatchJob job = prepareBatch(path);
    if (job.exitCode != kExitOk) {
        outcome = zep::utf8ToCp1252(job.error);
        return job.exitCode;
    }
    ResultArea result;
    int done = runTransfer(job.kind, ctx, job.record, result);
    outcome = outcomeText(result);
    return done == kTransferDone ? kExitOk : kExitTransferFailed;
}

} // namespace zepxfer
