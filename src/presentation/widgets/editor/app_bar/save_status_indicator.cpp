/*
 * Draws the save status as one cloud glyph whose shape, colour and tooltip are all worked out from
 * m_state. A status change arrives through rebuild() and apply(), which replaces m_state, starts
 * or stops the fade and asks for a repaint. Two scheduler callbacks run beside that: a periodic
 * one that renews the tooltip and a ticker that moves m_opacity during the fade. The parent's
 * painting reaches paintContent(), which draws through m_drawing.
 */
#include "presentation/widgets/editor/app_bar/save_status_indicator.h"

#include "presentation/screens/editor/editor_types.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/foundation/icon_label.h"

#include <QPainter>

namespace velmora {

namespace {
constexpr char32_t kCloudUpload = 0xE2C3;

} // namespace

SaveStatusIndicator::SaveStatusIndicator(state::ProviderContainer& container, QWidget* parent)
    : PaintedByParent(container, parent)
{
    setFixedSize(28, 36);
    apply(watch(saveStatusProvider));
    // The scheduler holds the callback, not the widget, so the guarded pointer lets a late call
    // find the widget gone and do nothing.
    const QPointer<SaveStatusIndicator> self(this);
    m_refresh = Scheduler::current().periodic(std::chrono::milliseconds(1000), [self] {
        if (self) {
            self->setToolTip(self->statusText());
            self->refresh();
        }
    });
}

SaveStatusIndicator::~SaveStatusIndicator()
{
    // Both timers are ended with the widget, so the scheduler does not go on ticking for it.
    m_refresh.cancel();
    m_fade.cancel();
}

void SaveStatusIndicator::rebuild()
{
    apply(container().read(saveStatusProvider));
}

void SaveStatusIndicator::apply(const SaveState& next)
{
    // Must be worked out before m_state is overwritten. A saving status that follows another
    // saving status gives false, so the fade is not restarted halfway.
    const bool startsSaving
        = next.status == SaveStatus::saving && m_state.status != SaveStatus::saving;
    m_state = next;
    if (startsSaving) {
        m_fade.cancel();
        m_opacity = 0.0;
        const QPointer<SaveStatusIndicator> self(this);
        m_fade = Scheduler::current().startTicker([self](Scheduler::Microseconds elapsed) {
            if (!self)
                return;
            // Elapsed time is in microseconds: 250000 gives an opacity of 0.25, and from 1000000
            // on it is held at 1.0.
            self->m_opacity = std::min(1.0, elapsed.count() / 1e6);
            // The ticker ends itself at full opacity, and the refresh after it still shows that
            // last step.
            if (self->m_opacity >= 1.0)
                self->m_fade.cancel();
            self->refresh();
        });
    } else if (next.status != SaveStatus::saving) {
        // Leaving the saving state mid-fade stops the ticker and jumps to full opacity. If saved
        // arrives after 0.4 s, the opacity goes from 0.4 straight to 1.0 instead of the new glyph
        // fading on.
        m_fade.cancel();
        m_opacity = 1.0;
    }
    setToolTip(statusText());
    refresh();
}

char32_t SaveStatusIndicator::glyph() const
{
    // There is no default label, so a compiler's switch warning can point out a status added
    // later; error breaks out to the return below.
    switch (m_state.status) {
    case SaveStatus::saved:
        return ShellIcons::cloudDone;
    case SaveStatus::modified:
        return kCloudUpload;
    case SaveStatus::saving:
        return ShellIcons::cloudQueue;
    case SaveStatus::error:
        break;
    }
    return ShellIcons::cloudOff;
}

QColor SaveStatusIndicator::glyphColor() const
{
    const AppTheme& theme = currentTheme();
    switch (m_state.status) {
    case SaveStatus::saved:
        return withAlpha(theme.scheme.onSurface, 0.6);
    case SaveStatus::modified:
        return withAlpha(editorAccent(theme), 0.6);
    case SaveStatus::saving:
        return editorAccent(theme);
    case SaveStatus::error:
        break;
    }
    return theme.scheme.error;
}

QString SaveStatusIndicator::statusText() const
{
    switch (m_state.status) {
    case SaveStatus::saved: {
        // An empty result means there is no elapsed time to tell, and the general saved text
        // stands in.
        const QString ago = saveTimeAgoText(m_state.lastSavedAt, DateTime::now());
        return ago.isEmpty() ? editorText("fieldEditor.allChangesSaved") : ago;
    }
    case SaveStatus::modified:
        return editorText("fieldEditor.unsavedChanges");
    case SaveStatus::saving:
        return editorText("fieldEditor.savingChanges");
    case SaveStatus::error:
        break;
    }
    // A play that could not be read whole is never saved: no retry is coming.
    if (isUnreadablePlaySaveError(m_state.errorMessage))
        return editorText("fieldEditor.playCannotBeSaved");
    return editorText("fieldEditor.saveFailedRetry");
}

void SaveStatusIndicator::paintContent(QPainter& target, double ratio)
{
    // The app bar is painted with the window on every playback step.
    const char32_t shown = glyph();
    const QColor colour = glyphColor();
    // The key holds the glyph, colour and opacity that the lambda draws with. Anything else the
    // drawing comes to depend on belongs in the key too, or an outdated drawing could be reused.
    m_drawing.paint(
        target, size(), ratio, lookKey(shown, colour, m_opacity), [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setOpacity(m_opacity);
            paintIcon(painter, QRectF(rect()), shown, colour, 20);
        });
}

} // namespace velmora
