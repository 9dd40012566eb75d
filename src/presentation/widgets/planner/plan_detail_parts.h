#pragma once

#include "core/async/task.h"
#include "presentation/widgets/still_shown.h"

#include <QColor>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace velmora {

// The small pieces the two plan detail screens share. Texts are plain. UI thread.

// A wrapped label at `pixelSize` and `weight` in `color`.
QLabel* planDetailText(
    const QString& value, int pixelSize, int weight, const QColor& color, QWidget* parent);
// A card with the outline border on the theme's container colour.
QFrame* planDetailCard(QWidget* parent);
// What a detail card is filled with: the ground of the chips and badges on it.
QColor planDetailCardGround();
// A step's or objective's number in a small circle.
QLabel* planNumberMark(int number, QWidget* parent);
// A muted 16-pixel icon followed by its muted one-line text.
QWidget* planDetailFact(char32_t glyph, const QString& text, QWidget* parent);
// A step's notes in a full-width box of a faint shade, which shows on any card.
QLabel* planDetailNotes(const QString& notes, QWidget* parent);

// Awaits the save of a plan whose block got new sides and tells the user how it went: the
// `failedKey` text with the error, else "Sides saved"; nothing once the screen is gone.
Task<void> reportSidesSaved(StillShown shown, Task<void> saving, const char* failedKey);

} // namespace velmora
