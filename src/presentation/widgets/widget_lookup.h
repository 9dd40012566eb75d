#pragma once

#include <QList>
#include <QWidget>

namespace velmora {

// Widgets below `root` of a class that carries no meta-object (findChild needs one): the
// first one, or all of them, in the order findChildren gives.
template<typename T>
QList<T*> findWidgets(
    const QObject* root, Qt::FindChildOptions options = Qt::FindChildrenRecursively)
{
    QList<T*> found;
    if (!root)
        return found;
    for (QWidget* widget : root->findChildren<QWidget*>(QString(), options)) {
        if (auto* typed = dynamic_cast<T*>(widget))
            found.append(typed);
    }
    return found;
}

template<typename T> T* findWidget(const QObject* root)
{
    const QList<T*> found = findWidgets<T>(root);
    return found.isEmpty() ? nullptr : found.front();
}

} // namespace velmora
