#pragma once

#include "i18n/text_arg.h"
#include "i18n/translations.h"

#include <QString>

#include <map>
#include <variant>
#include <vector>

namespace velmora::i18n::testing {

// Arguments for reading a parametrised member by the names of its parameters.
class TestArgs {
public:
    std::map<QString, TextArg> values;

    const TextArg& arg(const char16_t* name) const { return values.at(QString::fromUtf16(name)); }
    QString text(const char16_t* name) const { return arg(name).text(); }
};

using TypedValue = std::variant<QString, QStringList, TextMap, TextSpan>;

// One member of the tree, read through the generated classes.
struct TypedAccess {
    const char* key;
    TypedValue (*read)(const Translations& t, const TestArgs& args);
};

// Every key that the tree offers as a member, in tree order.
const std::vector<TypedAccess>& typedAccess();

} // namespace velmora::i18n::testing
