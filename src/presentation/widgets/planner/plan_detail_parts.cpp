/*
 * Builds the labels, fact rows, cards and number circles of the plan detail screens, and reports
 * how a save ended. Facts and notes both start from the same plain-text label and then adjust it.
 * Style sheets get their colours as fixed strings from the theme current during the call, so a
 * widget keeps those colours until it is styled or built again.
 */
#include "presentation/widgets/planner/plan_detail_parts.h"

#include "core/network/error_text.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/app_snack_bar.h"
#include "presentation/widgets/foundation/contrast_card.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/planner/planner_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

QLabel* planDetailText(
    const QString& value, int pixelSize, int weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(value, parent);
    // Left to itself, QLabel guesses the format and would render text that looks like HTML as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    // The closing semicolon matters: planDetailNotes appends more declarations to this string.
    // name() gives #rrggbb, so an alpha in `color` is not carried over.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QWidget* planDetailFact(char32_t glyph, const QString& text, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    auto* fact = new QWidget(parent);
    auto* row = new QHBoxLayout(fact);
    row->setContentsMargins(0, 0, 12, 0);
    row->setSpacing(4);
    auto* icon = new IconLabel(glyph, 16, fact);
    icon->setColor(theme.scheme.onSurfaceVariant);
    row->addWidget(icon);
    QLabel* label = planDetailText(text, 13, 400, theme.scheme.onSurfaceVariant, fact);
    // Undoes the wrapping planDetailText turns on, so the fact stays on one line beside its icon.
    label->setWordWrap(false);
    row->addWidget(label);
    return fact;
}

QLabel* planDetailNotes(const QString& notes, QWidget* parent)
{
    const AppTheme& theme = currentTheme();
    QLabel* label = planDetailText(notes, 13, 400, theme.scheme.onSurface, parent);
    // A shade of the text colour over the card: the themes give every surface container one
    // colour, so a container colour would not show on the card.
    QColor shade = theme.scheme.onSurface;
    shade.setAlphaF(0.06);
    // HexArgb keeps the alpha: 0.06 of 255 is 15, so the colour starts with #0f. The plain name()
    // would drop it and fill the box with the solid text colour, hiding the notes.
    label->setStyleSheet(label->styleSheet()
        + QStringLiteral("background: %1; border-radius: 8px; padding: 8px;")
              .arg(shade.name(QColor::HexArgb)));
    return label;
}

QFrame* planDetailCard(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    // The style sheet selects by this name, so the border and fill stay off the widgets placed
    // inside the card.
    frame->setObjectName(QStringLiteral("planDetailCard"));
    frame->setStyleSheet(
        QStringLiteral("#planDetailCard { border: 1px solid %1; border-radius: 12px;"
                       " background: %2;%3 }")
            .arg(currentTheme().scheme.outlineVariant.name(), planDetailCardGround().name(),
                cardBorderRule()));
    raiseContrastCard(frame);
    return frame;
}

QColor planDetailCardGround()
{
    return currentTheme().scheme.surfaceContainer;
}

QLabel* planNumberMark(int number, QWidget* parent)
{
    auto* mark = new QLabel(QString::number(number), parent);
    mark->setAlignment(Qt::AlignCenter);
    // The fixed 24 by 24 size goes with the 12-pixel radius below, half the side, which turns the
    // square into a circle.
    mark->setFixedSize(24, 24);
    mark->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 12px;")
            .arg(currentTheme().scheme.primary.name(), currentTheme().scheme.onPrimary.name()));
    return mark;
}

Task<void> reportSidesSaved(StillShown shown, Task<void> saving, const char* failedKey)
{
    // Stays null when the save succeeds. A failure is kept here rather than rethrown, so it
    // reaches the user as a message and does not reach whoever awaits this task.
    std::exception_ptr failure;
    try {
        co_await saving;
    } catch (...) {
        failure = std::current_exception();
    }
    // Checked only after the wait, since the screen can close while the save runs; both outcomes
    // below need its widget.
    if (!shown)
        co_return;
    if (failure) {
        showAppSnackBar(shown.widget(), AppSnackKind::error,
            plannerText(failedKey, { { QStringLiteral("error"), userErrorText(failure) } }));
        co_return;
    }
    showAppSnackBar(
        shown.widget(), AppSnackKind::success, plannerText("training.outline.sidesSaved"));
}

} // namespace velmora
