#pragma once

#include <QString>

namespace velmora::i18n {

// Makes the error handler read its texts from the current language's tree.
void installErrorTexts();

// The text of `keyPath` in the current language, a text function filled with `arg` as its
// first parameter; empty when the tree has no such key.
QString currentText(const QString& keyPath, const QString& arg = {});

} // namespace velmora::i18n
