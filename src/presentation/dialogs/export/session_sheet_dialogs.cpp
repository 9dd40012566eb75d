/*
 * Shows two modal dialogs through the outermost navigator above a given widget: one that stays up
 * while a task runs, and one that asks whether the sheet gets QR codes. For the first, runVoid
 * puts the dialog up, awaits the task, pops the dialog, waits until it is gone and only then
 * rethrows a failure. For the second, the buttons pop the dialog with or without a bool, and show
 * turns that into an optional answer. Without a navigator, runVoid throws before the task starts,
 * while show answers none.
 */
#include "presentation/dialogs/export/session_sheet_dialogs.h"

#include "presentation/painting/qr_code.h"
#include "presentation/routing/navigator.h"
#include "presentation/theme/rounded_clip.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/editor/editor_style.h"
#include "presentation/widgets/editor/properties/panel_controls.h"
#include "presentation/widgets/foundation/app_sheet.h"
#include "presentation/widgets/foundation/busy_ring.h"
#include "presentation/widgets/page_height_scroll.h"

#include "domain/planning/plan_labels.h"

#include "core/platform_errors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace velmora {
namespace {

// The scrolled body is given this less the 24 margins on both sides: 440 - 48 = 392. Change the
// margins and that 48 together.
constexpr int kLinksDialogWidth = 440;

// The outermost navigator above `context`: dialogs over the whole window, not one tab.
routing::Navigator* rootNavigatorOf(QWidget* context)
{
    routing::Navigator* found = navigatorOf(context);
    if (!found)
        return nullptr;
    // Goes on to the top of the parent chain instead of stopping at the first match, so the last
    // navigator met wins. With a tab's navigator inside the window's, the window's is returned.
    for (QWidget* at = found->parentWidget(); at; at = at->parentWidget()) {
        if (auto* outer = dynamic_cast<routing::Navigator*>(at))
            found = outer;
    }
    return found;
}

// Plain text format keeps markup characters in a message or translation literal instead of letting
// QLabel interpret them.
QLabel* sheetLabel(const QString& text, const ThemeTextStyle& style, QColor colour, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(style.font());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// A small QR symbol in front of the switch: what the sheet will carry.
class QrGlyph final : public QWidget {
public:
    // The encoded text is fixed, so the glyph is the same whichever links are offered. If encoding
    // yields nothing, the widget keeps its 24 x 24 place and paints nothing.
    explicit QrGlyph(QWidget* parent)
        : QWidget(parent)
        , m_code(QrCode::encode(QStringLiteral("velmora")))
    {
        setFixedSize(24, 24);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_code)
            return;
        QPainter painter(this);
        // The division must stay in floating point: 21 modules give about 1.14 units each, where
        // integer division would give 1 and leave 3 units empty.
        const double module = 24.0 / m_code->moduleCount();
        for (int y = 0; y < m_code->moduleCount(); ++y)
            for (int x = 0; x < m_code->moduleCount(); ++x)
                if (m_code->isDark(x, y))
                    painter.fillRect(QRectF(x * module, y * module, module, module),
                        currentTheme().scheme.onSurfaceVariant);
    }

private:
    std::optional<QrCode> m_code;
};

} // namespace

ExportProgressDialog::ExportProgressDialog(const QString& message, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("export_progress_dialog"));
    paintRoundedDialogGround(this, 28);
    // Needed for keyPressEvent to receive keys; runVoid gives the dialog the focus once it is
    // shown.
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme& theme = currentTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 24, 24, 24);
    // A 24 x 24 turning ring, stroke 2.5.
    auto* ring = new BusyRing(24, 2.5, this);
    ring->setColor(currentTheme().accent());
    row->addWidget(ring, 0, Qt::AlignVCenter);
    row->addSpacing(16);
    row->addWidget(sheetLabel(message, theme.texts.bodyMedium, theme.scheme.onSurface, this), 1);
    setMinimumWidth(320);
    setMaximumWidth(480);
}

// Accepting every key also keeps it from travelling on to the parent widgets.
void ExportProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // The back action is refused while the work runs.
    event->accept();
}

// The task is taken by value, so a lambda's captures live in this coroutine's frame until it ends.
// The wrapper made by run writes into a local of run by reference, which holds because run awaits
// this call.
Task<void> ExportProgressDialog::runVoid(
    QWidget* context, QString message, std::function<Task<void>()> task)
{
    routing::Navigator* navigator = rootNavigatorOf(context);
    if (!navigator)
        throw StateError(QStringLiteral("No window to show the progress in"));
    // Becomes null if the dialog is destroyed while the task runs, and the pop below is then
    // skipped.
    QPointer<ExportProgressDialog> dialog = new ExportProgressDialog(message);
    dialog->adjustSize();
    // Kept and not awaited here: it completes when the dialog closes, and that waits for the task,
    // which has not started yet.
    Task<std::any> shown = navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("export-progress"), dialog, false);
    dialog->setFocus(Qt::OtherFocusReason);
    std::exception_ptr failure;
    try {
        co_await task();
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the failure is stored and the closing
        // steps run after it, the same way as on success.
        failure = std::current_exception();
    }
    if (dialog)
        popModalOf(dialog);
    (void)co_await std::move(shown);
    // Rethrowing also keeps run from reading its result, which is still empty after a failure.
    if (failure)
        std::rethrow_exception(failure);
}

SessionSheetLinksDialog::SessionSheetLinksDialog(const SheetLinks& links, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sheet_links_dialog"));
    paintRoundedDialogGround(this, 28);
    const AppTheme& theme = currentTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    outer->addWidget(sheetLabel(planText(u"planner.sheet.links.title"), theme.texts.headlineSmall,
        theme.scheme.onSurface, this));
    outer->addSpacing(16);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The switch row: a QR glyph, the title and the count, the switch at the end.
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    row->addWidget(new QrGlyph(body), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = planText(u"planner.sheet.links.add");
    texts->addWidget(sheetLabel(title, theme.texts.bodyLarge, theme.scheme.onSurface, body));
    texts->addWidget(sheetLabel(
        editorText("planner.sheet.links.count", { { "n", QString::number(links.links.size()) } }),
        theme.texts.bodyMedium, theme.scheme.onSurfaceVariant, body));
    row->addLayout(texts, 1);
    auto* toggle = new ToggleSwitch(body);
    toggle->setObjectName(QStringLiteral("sheet_links_switch"));
    toggle->setAccessibleName(title);
    toggle->setCheckable(true);
    // Matches the initial m_withCodes. The handler is connected afterwards, so a different start
    // value set here would not reach that field.
    toggle->setChecked(false);
    connect(toggle, &QAbstractButton::toggled, this, [this](bool on) { m_withCodes = on; });
    m_switch = toggle;
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);

    column->addSpacing(8);
    column->addWidget(sheetLabel(planText(u"planner.sheet.links.caution"), theme.texts.bodySmall,
        theme.scheme.onSurfaceVariant, body));
    if (links.withheld > 0) {
        column->addSpacing(8);
        column->addWidget(sheetLabel(editorText("planner.sheet.links.withheld",
                                         { { "n", QString::number(links.withheld) } }),
            theme.texts.bodySmall, theme.scheme.onSurfaceVariant, body));
    }
    // The card's colour shows through; the list is as tall as its texts at the card's width.
    outer->addWidget(new PageHeightScroll(body, kLinksDialogWidth - 48, 360, this));

    outer->addSpacing(24);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(planText(u"general.cancel"), this);
    cancel->setProperty("buttonKind", QStringLiteral("text"));
    // Pops without a value, which show reports as none, distinct from exporting with the switch
    // off.
    connect(cancel, &QPushButton::clicked, this, [this] { popModalOf(this); });
    actions->addWidget(cancel);
    auto* exportButton = new QPushButton(planText(u"planner.sheet.links.export"), this);
    exportButton->setObjectName(QStringLiteral("sheet_links_export"));
    exportButton->setProperty("buttonKind", QStringLiteral("filled"));
    // The switch state is read at the click. The any must hold exactly a bool, since show reads
    // any other type as cancelled.
    connect(exportButton, &QPushButton::clicked, this,
        [this] { popModalOf(this, std::any(m_withCodes)); });
    actions->addWidget(exportButton);
    outer->addLayout(actions);
    setFixedWidth(kLinksDialogWidth);
}

Task<std::optional<bool>> SessionSheetLinksDialog::show(QWidget* context, SheetLinks links)
{
    routing::Navigator* navigator = rootNavigatorOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new SessionSheetLinksDialog(links);
    dialog->adjustSize();
    const std::any answer = co_await navigator->showModal(
        routing::Navigator::ModalKind::dialog, QStringLiteral("sheet-links"), dialog, true);
    // The pointer form of any_cast gives null for an empty answer where the value form would
    // throw.
    if (const bool* chosen = std::any_cast<bool>(&answer))
        co_return *chosen;
    co_return std::nullopt;
}

} // namespace velmora
