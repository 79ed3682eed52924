#pragma once
// The modes with windows: the choice dialogs, or a configuration's dialog.

#include "zepxfer/cmdline.h"
#include "zepxfer/config.h"

#include <memory>

class QWidget;

namespace zepxfer {

struct AppState;
class TransferForm;

std::unique_ptr<TransferForm> createForm(Kind kind, AppState& state, QWidget* parent = nullptr);

// Opens the dialog of a configuration given on the command line; nothing when the file
// is refused (its message already shown) or its kind ends the program silently.
std::unique_ptr<TransferForm> openConfiguration(const std::string& argument, AppState& state);

// Runs the windows of the mode; QApplication must exist. Returns the exit code.
int runInteractive(const CommandLine& cl, AppState& state);

} // namespace zepxfer
