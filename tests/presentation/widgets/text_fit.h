#pragma once

#include "presentation/widgets/foundation/lines_label.h"

#include <QApplication>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace velmora::testing {

// The shown labels under `root` whose text is cut (a line wider than the label and not ending in
// an ellipsis, wrapped lines taller than the label, or a lines label lower than its lines) or that
// overlap another shown label: one line each, empty when every text reads whole and apart. Lays
// `root` out first.
inline QStringList cutOrOverlappingTexts(QWidget* root)
{
    QApplication::processEvents();
    QStringList found;
    std::vector<const QLabel*> shown;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().trimmed().isEmpty()
            || label->textFormat() == Qt::RichText || !label->pixmap().isNull())
            continue;
        const QRect inside = label->contentsRect();
        const QString name = label->text().left(40);
        if (const auto* lines = qobject_cast<const LinesLabel*>(label)) {
            // Its lines are whole or end in "…" by make; only too little height cuts one.
            const int needed = lines->heightForWidth(lines->width());
            if (needed > lines->height() + 1)
                found << QStringLiteral("%1: %2 px high for %3 lines")
                             .arg(name)
                             .arg(lines->height())
                             .arg(lines->shownLines().size());
        } else if (label->wordWrap()) {
            const int needed = label->heightForWidth(label->width());
            if (needed > label->height() + 1)
                found << QStringLiteral("%1: %2 px high for %3")
                             .arg(name)
                             .arg(label->height())
                             .arg(needed);
        } else if (!label->text().endsWith(QChar(0x2026))) {
            const int wide = label->fontMetrics().horizontalAdvance(label->text());
            if (wide > inside.width() + 1)
                found << QStringLiteral("%1: %2 px wide for %3")
                             .arg(name)
                             .arg(inside.width())
                             .arg(wide);
        }
        shown.push_back(label);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QRect a(shown[i]->mapTo(root, QPoint(0, 0)), shown[i]->size());
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->isAncestorOf(shown[j]) || shown[j]->isAncestorOf(shown[i]))
                continue;
            const QRect b(shown[j]->mapTo(root, QPoint(0, 0)), shown[j]->size());
            if (a.intersects(b))
                found << shown[i]->text().left(30) + QStringLiteral(" overlaps ")
                        + shown[j]->text().left(30);
        }
    }
    return found;
}

} // namespace velmora::testing
