#pragma once

#include <QString>

namespace velmora {

// Outside text (a name, a title, an activity) as a menu entry, button or tab shows it: each "&"
// doubled, so that Qt draws it instead of taking the next letter as a shortcut mark.
inline QString mnemonicSafe(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace velmora
