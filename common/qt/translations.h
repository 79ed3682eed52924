#pragma once
// Qt's own texts (standard buttons, file, font, colour and print dialogs) in the
// language of the user, French when the user's languages give none.

#include <QString>

namespace zep {

// Installs Qt's translation into the running application: the first of the user's
// languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) that Qt has a translation for,
// English and the C locale aside, else French. Returns the language installed
// ("fr"), empty when no translation could be loaded.
QString installQtTranslations();

} // namespace zep
