/*
 * Builds the shared pieces of the backup and restore dialogs: the frame of title, pages and action
 * row, and the notices, count rows, progress view and password field that go on the pages. A
 * dialog calls buildBackupDialogParts first, then clears the action row before adding a new set of
 * buttons, since the clearing also puts in the stretch that pushes them to the right. The widgets
 * do no backup work; they show what they are handed, and the password field reports typing and
 * Return through callbacks. Colours are read from the current theme while a widget is built.
 */
#include "presentation/dialogs/backup/backup_widgets.h"

#include "presentation/theme/rounded_clip.h"
#include "presentation/widgets/foundation/busy_ring.h"

#include "i18n/error_texts.h"
#include "presentation/theme/theme_host.h"
#include "presentation/theme/tones.h"
#include "presentation/widgets/foundation/icon_label.h"
#include "presentation/widgets/foundation/lines_label.h"
#include "presentation/widgets/page_height_scroll.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

namespace {

// Material icons.
constexpr char32_t kKey = 0xE0DA;

struct ToneColors {
    ContainerColours container;
    char32_t icon;
};

// The tone's colour as a container on the dialog's ground, so the notice stands apart from it.
ToneColors colorsOf(BackupTone tone)
{
    const AppTheme& theme = currentTheme();
    const AppSemanticColors& colors = ThemeContext::semantic(theme);
    const QColor ground = theme.baseSurface;
    switch (tone) {
    case BackupTone::success:
        return { Tones::containerOn(colors.success, ground), ShellIcons::checkCircle };
    case BackupTone::info:
        return { Tones::containerOn(colors.info, ground), ShellIcons::info };
    case BackupTone::warning:
        return { Tones::containerOn(colors.warning, ground), ShellIcons::warning };
    // Error leaves the switch for the return below, which takes its colour from the scheme instead
    // of the semantic colours.
    case BackupTone::error:
        break;
    }
    return { Tones::containerOn(theme.scheme.error, ground), ShellIcons::error };
}

} // namespace

// A key path without a text comes back as the key itself, so a label reads backup.stepPack instead
// of staying blank.
QString backupText(const char* keyPath)
{
    const QString text = i18n::currentText(QString::fromLatin1(keyPath));
    return text.isEmpty() ? QString::fromLatin1(keyPath) : text;
}

// Units are 1024-based with one decimal: 1023 stays 1023 B, 2560 is 2.5 KB, 5767168 is 5.5 MB. MB
// is the largest unit, so 1024 MB is not turned into a larger one.
QString backupSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1024 * 1024)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

// The action row is returned empty and without a stretch, so clearBackupActions has to run once
// before the first addBackupAction for the buttons to stand at the right.
BackupDialogParts buildBackupDialogParts(QDialog* dialog, int tallest)
{
    // The rounded dialog ground; the scrolling pages stand on it unpainted.
    paintRoundedDialogGround(dialog, 28);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    auto* title = new QLabel(dialog);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(16);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    layout->addWidget(title);
    auto* pages = new QStackedWidget;
    pages->setFixedWidth(400);
    layout->addWidget(new PageHeightScroll(pages, 420, tallest, dialog), 1);
    auto* actions = new QWidget(dialog);
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 8, 0, 0);
    layout->addWidget(actions);
    return { title, pages, actions };
}

void clearBackupActions(QWidget* actions)
{
    QLayout* row = actions->layout();
    // takeAt(0) removes the first item until the row is empty and it returns null. The old stretch
    // is an item without a widget and goes too, so repeated calls leave one stretch, not several.
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden now so the old button does not stand beside the new ones; deleted later
            // because this may run inside that button's own clicked signal, where a direct delete
            // would destroy the sender.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Relies on the row being the QHBoxLayout from buildBackupDialogParts, as QLayout itself has
    // no addStretch.
    static_cast<QHBoxLayout*>(row)->addStretch(1);
}

QPushButton* addBackupAction(QWidget* actions, const QString& text, const char* kind)
{
    auto* button = new QPushButton(text, actions);
    if (kind)
        button->setProperty("buttonKind", QString::fromLatin1(kind));
    // When two buttons that are not of kind "text" are added, the later one takes over as the
    // dialog's default.
    button->setDefault(!kind || QLatin1String(kind) != QLatin1String("text"));
    // Push buttons in a dialog start as auto-default, so a focused text button would otherwise
    // become the one that Return presses.
    button->setAutoDefault(false);
    actions->layout()->addWidget(button);
    // Added to a shown row, a button would only show once queued events run.
    button->show();
    return button;
}

// Extras are reparented to the notice, so they are deleted with it and must not be null. With an
// empty detail no label is made and m_detail stays null, which detail() and setDetail() test for.
BackupNotice::BackupNotice(BackupTone tone, const QString& title, const QString& detail,
    std::vector<QWidget*> extras, QWidget* parent)
    : QFrame(parent)
    , m_tone(tone)
{
    const ToneColors colors = colorsOf(tone);
    setObjectName(QStringLiteral("backupNotice"));
    // The id selector keeps the box rules off child widgets, while the second rule gives the ink
    // colour to the labels inside, those in extras included.
    setStyleSheet(QStringLiteral("#backupNotice { %1 border-radius: 8px; }"
                                 " #backupNotice QLabel { color: %2; }")
                      .arg(Tones::containerRules(colors.container), colors.container.ink.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    auto* icon = new IconLabel(colors.icon, 20, this);
    icon->setColor(colors.container.ink);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    if (!detail.isEmpty()) {
        m_detail = new QLabel(detail, this);
        m_detail->setWordWrap(true);
        QFont small = m_detail->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        m_detail->setFont(small);
        column->addWidget(m_detail);
    }
    for (QWidget* extra : extras) {
        extra->setParent(this);
        column->addWidget(extra);
    }
    row->addLayout(column, 1);
    setAccessibleName(title);
}

QString BackupNotice::title() const
{
    return m_title->text();
}

QString BackupNotice::detail() const
{
    return m_detail ? m_detail->text() : QString();
}

// Does nothing when the notice was built with an empty detail, so such a notice cannot gain one
// later.
void BackupNotice::setDetail(const QString& detail)
{
    if (m_detail)
        m_detail->setText(detail);
}

BackupStatRow::BackupStatRow(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    m_label = new QLabel(label, this);
    m_value = new QLabel(value, this);
    QFont bold = m_value->font();
    bold.setBold(true);
    m_value->setFont(bold);
    row->addWidget(m_label, 1);
    row->addWidget(m_value, 0, Qt::AlignRight);
}

QString BackupStatRow::label() const
{
    return m_label->text();
}

QString BackupStatRow::value() const
{
    return m_value->text();
}

// The flag matters for deriveKey alone; the other steps give the same text for backup and restore.
QString backupStepLabel(BackupStep step, bool restoring)
{
    switch (step) {
    case BackupStep::gather:
        return backupText("backup.stepGather");
    case BackupStep::deriveKey:
        return restoring ? backupText("restore.stepDeriveKey") : backupText("backup.stepDeriveKey");
    case BackupStep::pack:
        return backupText("backup.stepPack");
    case BackupStep::read:
        return backupText("restore.stepRead");
    case BackupStep::restore:
        break;
    }
    return backupText("restore.stepRestore");
}

// The rows have no parent yet, so the caller must put them in a layout or widget that takes them
// over. With 2 plans and nothing else the list holds one row, or four with showZero.
std::vector<BackupStatRow*> backupCountRows(const BackupCounts& counts, bool showZero)
{
    std::vector<BackupStatRow*> rows;
    const auto add = [&](const char* key, int64_t count) {
        if (count != 0 || showZero)
            rows.push_back(new BackupStatRow(backupText(key), QString::number(count)));
    };
    add("backup.strategies", counts.strategies);
    add("backup.templates", counts.templates);
    // Both kinds share a row: 3 strategy folders and 2 template folders read 5.
    add("backup.folders", counts.strategyFolders + counts.templateFolders);
    add("backup.plans", counts.plans);
    return rows;
}

BackupProgressView::BackupProgressView(
    const BackupProgress& progress, bool restoring, QWidget* parent)
    : QWidget(parent)
    , m_restoring(restoring)
{
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    auto* busy = new BusyRing(36, 4, this);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    m_step = new QLabel(this);
    m_step->setAlignment(Qt::AlignCenter);
    column->addWidget(m_step);
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    column->addWidget(m_bar);
    m_count = new QLabel(this);
    m_count->setAlignment(Qt::AlignCenter);
    column->addWidget(m_count);
    // Comes last because it writes to the step, bar and count widgets made above.
    setProgress(progress);
}

// A total below 1 means there is nothing to measure against: bar and count are hidden and the ring
// alone shows activity. Done 3 of total 8 sets the bar to 3 in 0..8.
void BackupProgressView::setProgress(const BackupProgress& progress)
{
    m_step->setText(backupStepLabel(progress.step, m_restoring));
    const bool measured = progress.total >= 1;
    m_bar->setVisible(measured);
    m_count->setVisible(measured);
    if (measured) {
        // The range goes first because QProgressBar ignores a value outside its current range.
        m_bar->setRange(0, static_cast<int>(progress.total));
        m_bar->setValue(static_cast<int>(progress.done));
        m_count->setText(QStringLiteral("%1 / %2").arg(progress.done).arg(progress.total));
    } else {
        m_count->clear();
    }
}

QString BackupProgressView::stepText() const
{
    return m_step->text();
}

QString BackupProgressView::countText() const
{
    // isHidden asks about the label itself; isVisible would also be false while the view's window
    // is not shown yet.
    return m_count->isHidden() ? QString() : m_count->text();
}

bool BackupProgressView::showsBar() const
{
    return !m_bar->isHidden();
}

// The eye is a child of the line edit and not in a layout, so the event filter keeps it in place.
// The callbacks are looked up when a signal arrives, so they can be set after construction or left
// empty.
BackupPasswordField::BackupPasswordField(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* caption = new QLabel(label, this);
    column->addWidget(caption);
    m_edit = new QLineEdit(this);
    // One outlined field: the key in front, the eye at its end, both inside the frame.
    m_edit->addAction(
        iconOfGlyph(kKey, currentTheme().scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setPlaceholderText(label);
    m_edit->setAccessibleName(label);
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData
        | Qt::ImhNoAutoUppercase);
    column->addWidget(m_edit);
    m_reveal = new QToolButton(m_edit);
    m_reveal->setCheckable(true);
    m_reveal->setFont(iconFont(18));
    m_reveal->setAutoRaise(true);
    m_reveal->setCursor(Qt::PointingHandCursor);
    // Without focus of its own the eye leaves the cursor in the field when clicked, and Tab passes
    // over it.
    m_reveal->setFocusPolicy(Qt::NoFocus);
    m_reveal->setStyleSheet(
        QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_edit->setTextMargins(0, 0, 32, 0);
    // Installed after m_reveal exists, since the filter moves it.
    m_edit->installEventFilter(this);
    m_error = new LinesLabel(2, QString(), this);
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(currentTheme().scheme.error.name()));
    m_error->hide();
    column->addWidget(m_error);
    caption->setBuddy(m_edit);
    setRevealed(false);
    QObject::connect(m_reveal, &QToolButton::toggled, this, [this](bool on) { setRevealed(on); });
    // textEdited reports the user's typing but not setText, so filling the field from code does
    // not call m_changed.
    QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (m_changed)
            m_changed();
    });
    QObject::connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_submitted)
            m_submitted();
    });
}

// Moves the eye when the edit is resized or shown; the event is not consumed, so the edit still
// handles it.
bool BackupPasswordField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        placeReveal();
    return QWidget::eventFilter(watched, event);
}

// A 30-pixel square, centred in height and 6 pixels from the right edge: an edit of 200 by 40 puts
// it at x 164, y 5.
void BackupPasswordField::placeReveal()
{
    m_reveal->setGeometry(m_edit->width() - 36, (m_edit->height() - 30) / 2, 30, 30);
}

// Tip and glyph change with the echo mode, so the tip names what the next click does: hide while
// the text is shown, show while it is hidden.
void BackupPasswordField::setRevealed(bool revealed)
{
    m_edit->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    const QString tip = backupText(revealed ? "backup.hidePassword" : "backup.showPassword");
    m_reveal->setToolTip(tip);
    m_reveal->setAccessibleName(tip);
    // Material "visibility" and "visibility_off" through the icon font.
    m_reveal->setText(revealed ? QString(QChar(0xE8F5)) : QString(QChar(0xE8F4)));
}

QString BackupPasswordField::text() const
{
    return m_edit->text();
}

// An empty error hides the label, so the same call shows and clears it.
void BackupPasswordField::setError(const QString& error)
{
    m_error->setFullText(error);
    m_error->setVisible(!error.isEmpty());
}

QString BackupPasswordField::error() const
{
    return m_error->fullText();
}

} // namespace velmora
