#pragma once

#include "i18n/app_locale.h"

#include <memory>

namespace velmora::i18n {

class LanguageTable;

// The table of a language whose texts are built into this program, made on first use and kept
// for the life of the process (English always); null for a language that is not built in.
// Building a table checks it against English. Safe to call from any thread.
const LanguageTable* builtInTable(AppLocale locale);

// A new table of a built-in language other than English, checked against English; null for a
// language that is not built in. builtInTable keeps one; this is for measuring the build.
std::unique_ptr<const LanguageTable> makeTable(AppLocale locale);

// Registers with LocaleSettings a tree builder for each language built into this program. The
// builder makes its tree after the current step, so that a switch never builds inside its caller.
// UI thread.
void registerBuiltInLanguages();

} // namespace velmora::i18n
