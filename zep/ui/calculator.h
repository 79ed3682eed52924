#pragma once
// "Calculette": the desktop's calculator.

#include <string>
#include <vector>

class QWidget;

namespace zep::ui {

// The calculators looked for on the PATH, in this order.
const std::vector<std::string>& calculatorNames();
// The command that starts the calculator: the words of override when it is not
// blank (the user's $ZEP_CALCULATOR), else the first calculator found on the
// PATH; empty when there is none.
std::vector<std::string> calculatorCommand(const char* override);
// Starts the calculator; says so in a message box when there is none or it
// does not start.
void startCalculator(QWidget* parent);

} // namespace zep::ui
