#include "interactive.h"

#include "Ubase.h"
#include "Ufchoix1.h"
#include "Ufchoixd.h"
#include "Ufdbd.h"
#include "Ufdifs.h"
#include "Ufdsavf.h"
#include "Ufubd.h"
#include "Ufuifs.h"
#include "Ufusavf.h"

#include <filesystem>

namespace zepxfer {

std::unique_ptr<TransferForm> createForm(Kind kind, AppState& state, QWidget* parent)
{
    switch (kind) {
    case Kind::SqlDownload:
        return std::make_unique<Tfdbd>(state, parent);
    case Kind::IfsDownload:
        return std::make_unique<Tfdifs>(state, parent);
    case Kind::SavfDownload:
        return std::make_unique<Tfdsavf>(state, parent);
    case Kind::TableUpload:
        return std::make_unique<Tfubd>(state, parent);
    case Kind::IfsUpload:
        return std::make_unique<Tfuifs>(state, parent);
    case Kind::SavfUpload:
        return std::make_unique<Tfusavf>(state, parent);
    }
    return nullptr;
}

std::unique_ptr<TransferForm> openConfiguration(const std::string& argument, AppState& state)
{
    std::string path = resolveConfigArgument(argument, state.programFolder);
    QString shown = QString::fromStdString(path);
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        state.hooks.message(nullptr, kCaptionError,
                          QStringLiteral("Fichier\r\n") + shown + QStringLiteral("\r\nintrouvable"));
        return nullptr;
    }
    const QString refused =
        QStringLiteral("Le fichier\r\n") + shown + QStringLiteral("\r\nne peut être traité par cette application.");
    std::optional<Direction> dir = directionOfPath(path);
    if (!dir) {
        state.hooks.message(nullptr, kCaptionError, refused);
        return nullptr;
    }
    Quoi quoi = readQuoi(zep::IniFile(path).load());
    if (quoi.state == QuoiState::Missing) {
        state.hooks.message(nullptr, kCaptionError, refused);
        return nullptr;
    }
    if (quoi.state == QuoiState::NotNumber) {
        state.hooks.message(nullptr, kCaptionError, QString::fromStdString(notANumberText(quoi.text)));
        return nullptr;
    }
    std::optional<Kind> kind = kindOf(*dir, quoi.value);
    if (!kind)
        return nullptr;
    auto form = createForm(*kind, state);
    form->loadFrom(path);
    state.currentConfig = path;
    return form;
}

int runInteractive(const CommandLine& cl, AppState& state)
{
    std::unique_ptr<TransferForm> form;
    if (cl.mode == Mode::OpenConfig) {
        form = openConfiguration(cl.config, state);
    } else {
        Tfchoix1 direction;
        int way = direction.exec();
        if (way != kChoiceDownload && way != kChoiceUpload)
            return 0;
        Tfchoixd choice;
        if (way == kChoiceUpload)
            choice.setWindowTitle(QStringLiteral("UpLoad"));
        int what = choice.exec();
        std::optional<Kind> kind =
            kindOf(way == kChoiceDownload ? Direction::Download : Direction::Upload, what);
        if (!kind)
            return 0;
        form = createForm(*kind, state);
    }
    if (form)
        form->exec();
    return 0;
}

} // namespace zepxfer
