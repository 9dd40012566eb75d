#pragma once

#include "i18n/error_texts.h"

#include <QString>

namespace velmora {

// The text of `key` in the current language, a text function filled with `arg` as its first
// parameter; empty when the tree has no such key.
inline QString uiText(const char* key, const QString& arg = {})
{
    return i18n::currentText(QString::fromLatin1(key), arg);
}

} // namespace velmora
