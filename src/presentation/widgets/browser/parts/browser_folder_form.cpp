/*
 * Asks for a folder's name, description and colour in a dialog and hands the answer to a waiting
 * coroutine. show() builds the form and awaits it; submit() finishes with a filled result and
 * cancel() with none, which show() turns into an empty optional. The form alone holds the chosen
 * colour, and the swatches read it back whenever they paint.
 */
#include "presentation/widgets/browser/parts/browser_folder_form.h"

#include "core/text.h"

#include "presentation/theme/floating_label.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_chrome.h"
#include "presentation/widgets/browser/parts/browser_paint.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/wrap_layout.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace velmora {

namespace {

// One colour choice: a 32 px circle in a 44 px tap area.
class FolderSwatch : public QWidget {
public:
    FolderSwatch(BrowserFolderForm* form, std::optional<int64_t> color, QWidget* parent)
        : QWidget(parent)
        , m_form(form)
        , m_color(color)
    {
        setFixedSize(44, 44);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("folderSwatch"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (rect().contains(event->position().toPoint()))
            m_form->chooseColor(m_color);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme& theme = currentTheme();
        // Compares optionals, so the "no colour" swatch counts as chosen when the form has none. A
        // folder whose colour is not among the choices marks no swatch, yet keeps that colour on
        // saving unless another is picked.
        const bool chosen = m_form->chosenColor() == m_color;
        const QRectF circle(6, 6, 32, 32);
        const QColor fill = m_color ? QColor::fromRgba(static_cast<QRgb>(*m_color))
                                    : theme.scheme.surfaceContainerHighest;
        painter.setBrush(fill);
        if (chosen)
            painter.setPen(QPen(theme.scheme.onSurface, 3));
        else
            painter.setPen(QPen(theme.scheme.outlineVariant, 1));
        painter.drawEllipse(circle);
        // The "no colour" swatch shows its block icon whether chosen or not; only the thicker ring
        // tells the two apart.
        if (!m_color)
            paintIcon(painter, circle, BrowserIcons::block, browserMutedColor(), 16);
        else if (chosen)
            paintIcon(painter, circle, BrowserIcons::check, Qt::white, 16);
    }

private:
    // Not owned. The swatch is a descendant of the form through m_swatches, so the form outlives
    // it.
    BrowserFolderForm* m_form;
    std::optional<int64_t> m_color;
};

} // namespace

// Colours are 0xAARRGGBB, and the leading FF makes them opaque; an entry without it would paint as
// fully transparent. The list is built once, so the returned reference stays valid between calls.
const std::vector<std::optional<int64_t>>& BrowserFolderForm::colorChoices()
{
    static const std::vector<std::optional<int64_t>> choices
        = { std::nullopt, 0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFFF44336, 0xFF009688,
              0xFFE91E63, 0xFFFFC107, 0xFF3F51B5, 0xFF00BCD4, 0xFFCDDC39, 0xFFFF5722 };
    return choices;
}

BrowserFolderForm::BrowserFolderForm(const QString& title, const QString& initialName,
    const QString& initialDescription, std::optional<int64_t> initialColorArgb, QWidget* parent)
    : BrowserDialogFrame(title, 420, parent)
    , m_color(initialColorArgb)
{
    m_name = new QLineEdit(initialName, this);
    m_name->setPlaceholderText(browserText("strategies.folderNameHint"));
    m_name->setMinimumHeight(44);
    FloatingLabel::attach(m_name, browserText("strategies.folderNameHint"));
    column()->addWidget(m_name);
    m_description = new QLineEdit(initialDescription, this);
    m_description->setPlaceholderText(browserText("strategies.folderDescriptionHint"));
    m_description->setMinimumHeight(44);
    FloatingLabel::attach(m_description, browserText("strategies.folderDescriptionHint"));
    column()->addWidget(m_description);
    m_swatches = new QWidget(this);
    auto* swatches = new WrapLayout(m_swatches, 8, 8);
    // One swatch per choice, in list order, so a new entry in colorChoices() needs no change here.
    for (const std::optional<int64_t>& color : colorChoices())
        swatches->addWidget(new FolderSwatch(this, color, m_swatches));
    column()->addWidget(m_swatches);
    QObject::connect(addButton(browserText("general.cancel")), &QPushButton::clicked, this,
        [this] { cancel(); });
    QObject::connect(addButton(browserText("general.save"), true), &QPushButton::clicked, this,
        [this] { submit(); });
    QObject::connect(m_name, &QLineEdit::returnPressed, this, [this] { submit(); });
    QObject::connect(m_description, &QLineEdit::returnPressed, this, [this] { submit(); });
    // Focus given to the form as a whole lands in the name field, so typing can start at once.
    setFocusProxy(m_name);
    m_name->setFocus();
}

void BrowserFolderForm::chooseColor(std::optional<int64_t> colorArgb)
{
    m_color = colorArgb;
    m_swatches->update();
    // The previously chosen swatch has to lose its ring as the new one gains it, so all of them
    // are repainted rather than just the one tapped.
    for (QWidget* swatch : m_swatches->findChildren<QWidget*>())
        swatch->update();
}

// A name that is empty after trimming leaves the dialog open with nothing reported. The
// description may be empty, and is reduced to one line.
void BrowserFolderForm::submit()
{
    const QString name = trimText(m_name->text());
    if (name.isEmpty())
        return;
    finish(BrowserFolderFormResult {
        .colorArgb = m_color, .description = browserOneLine(m_description->text()), .name = name });
}

void BrowserFolderForm::cancel()
{
    finish();
}

// The string references are read only before the co_await, while the form is being built; after a
// suspension the caller's strings may be gone.
Task<std::optional<BrowserFolderFormResult>> BrowserFolderForm::show(QWidget* context,
    const QString& title, const QString& initialName, const QString& initialDescription,
    std::optional<int64_t> initialColorArgb)
{
    auto* form = new BrowserFolderForm(title, initialName, initialDescription, initialColorArgb);
    const std::any answer = co_await showBrowserDialog(context, QStringLiteral("folderForm"), form);
    // The pointer form of any_cast gives null instead of throwing when the answer is empty or of
    // another type, so a cancelled dialog falls through to nullopt.
    if (const auto* result = std::any_cast<BrowserFolderFormResult>(&answer))
        co_return *result;
    co_return std::nullopt;
}

} // namespace velmora
