/*
 * Builds three tool buttons from a small table and connects each to a turn of the current
 * selection by a fixed angle in radians. The ids are read from the widget when a button is
 * pressed, so setSelectedIds() takes effect without reconnecting anything.
 */
#include "presentation/widgets/editor/properties/turn_buttons.h"

#include "presentation/field_editor/selection_turn_session.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/foundation/icon_label.h"

#include "i18n/error_texts.h"

#include <QHBoxLayout>
#include <QToolButton>

#include <numbers>

namespace velmora {

namespace {

constexpr char32_t rotateLeftGlyph = 0xE419;
constexpr char32_t uTurnGlyph = 0xEBA1; // u_turn_left

} // namespace

TurnButtons::TurnButtons(
    state::ProviderContainer& container, std::vector<QString> selectedIds, QWidget* parent)
    : QWidget(parent)
    , m_container(&container)
    , m_selectedIds(std::move(selectedIds))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The row order is also the index order of button(): 0 left, 1 right, 2 around. Negative
    // angles turn left, so the first is about -1.57.
    const struct {
        char32_t glyph;
        const char* tip;
        double angle;
    } turns[] = {
        { rotateLeftGlyph, "fieldEditor.properties.turnLeft", -std::numbers::pi / 2 },
        { ShellIcons::rotateRight, "fieldEditor.properties.turnRight", std::numbers::pi / 2 },
        { uTurnGlyph, "fieldEditor.properties.turnAround", std::numbers::pi },
    };
    for (const auto& turn : turns) {
        auto* button = new QToolButton(this);
        button->setAutoRaise(true);
        button->setFont(iconFont(20));
        // These code points lie in Unicode's private use area and show as icons only in the icon
        // font set just above.
        button->setText(QString::fromUcs4(&turn.glyph, 1));
        button->setToolTip(i18n::currentText(QString::fromLatin1(turn.tip)));
        button->setFixedSize(32, 32);
        // Copied because the connection outlives the local table; a captured reference to `turn`
        // would dangle.
        const double angle = turn.angle;
        connect(button, &QToolButton::clicked, this, [this, angle] {
            SelectionTurnSession::turnSelection(*m_container, m_selectedIds, angle);
        });
        row->addWidget(button);
        m_buttons.push_back(button);
    }
}

QWidget* TurnButtons::button(int index) const
{
    // at() throws for an index out of range. A negative one becomes a huge unsigned value and
    // throws too.
    return m_buttons.at(static_cast<std::size_t>(index));
}

} // namespace velmora
