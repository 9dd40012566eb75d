#pragma once

#include "i18n/text_arg.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <vector>

namespace velmora::i18n {

class LanguageTable;

// The common part of the generated namespace classes: the language table they read, and their
// child namespaces, each made on its first read and then kept, so that two reads give the very
// same object. Not thread-safe: the tree is read on the UI thread.
class TextNamespace {
public:
    TextNamespace(const TextNamespace&) = delete;
    TextNamespace& operator=(const TextNamespace&) = delete;
    virtual ~TextNamespace();

    const LanguageTable& table() const { return *m_table; }

protected:
    TextNamespace(const LanguageTable& table, int childCount);

    // A plain text; shares the table's storage, so reading it allocates nothing.
    QString plain(int index) const;
    QString fill(int index, std::initializer_list<const TextArg*> args) const;
    TextSpan fillRich(int index, const TextArg& n, TextSpan days) const;
    // A new list or map of the `count` keys from `first` on.
    QStringList list(int first, int count) const;
    TextMap map(int first, int count) const;

    template<typename T> const T& child(int slot) const
    {
        auto& held = m_children[static_cast<size_t>(slot)];
        if (!held)
            held = std::make_unique<T>(*m_table);
        return static_cast<const T&>(*held);
    }

private:
    const LanguageTable* m_table;
    mutable std::vector<std::unique_ptr<TextNamespace>> m_children;
};

} // namespace velmora::i18n
