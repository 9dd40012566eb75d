#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace velmora::card_style {

// `color` at `alpha` (0..1) of its own opacity.
QColor faded(QColor color, double alpha);
// `over` laid on `base` at `alpha`, opaque.
QColor blend(const QColor& base, const QColor& over, double alpha);
// The accent container of the current theme: the accent laid thinly over the surface.
QColor accentContainer();
// The accent darkened (or lightened) until it reads at 4.5:1 on the accent container: texts,
// icons and text buttons that stand on it.
QColor onAccentContainer();
// Black or white, whichever reads on the accent itself: the label of a filled accent button.
QColor onAccent();
// A label that shows its text as plain text (texts from outside never become markup).
QLabel* plainLabel(QWidget* parent, const QString& objectName, bool wrap = true);
// A fully rounded filled button.
QString filledButtonSheet(const QColor& background, const QColor& text, int radius = 20);
// A borderless button in `text`'s colour.
QString textButtonSheet(const QColor& text);
// A button whose object name (its key) and accessible name are set, with a pointing cursor.
QPushButton* keyedButton(QWidget* parent, const QString& key, const QString& label);

} // namespace velmora::card_style
