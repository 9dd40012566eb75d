/*
 * Shows the about dialog and, from it, the page of third-party licences. Both dialogs are
 * coroutines that wait for their frame to finish; the about dialog's answer decides whether the
 * licence page follows. The licence texts come from a text file in the program's Qt resources,
 * which is read and parsed anew each time the page opens.
 */
#include "presentation/screens/settings/settings_about_views.h"

#include "presentation/screens/settings/settings_rows.h"
#include "presentation/theme/theme_host.h"
#include "presentation/widgets/browser/parts/browser_dialog_frame.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace velmora {

// Splits the list at lines starting with "@@ ", whose rest is the name; the lines up to the next
// marker are the text. "@@ Alpha\nMIT\n\n@@ Beta\nBSD\n" gives Alpha with "MIT" and Beta with
// "BSD". No licence text may itself have a line that starts with the marker, as it would begin a
// new entry.
std::vector<ThirdPartyLicence> parseThirdPartyLicences(const QString& list)
{
    std::vector<ThirdPartyLicence> entries;
    const QString marker = QStringLiteral("@@ ");
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        if (line.startsWith(marker)) {
            entries.push_back({ line.mid(marker.size()).trimmed(), QString() });
            continue;
        }
        // Lines ahead of the first marker belong to no entry and are dropped; this also keeps
        // back() from being called on an empty vector.
        if (entries.empty())
            continue;
        QString& text = entries.back().text;
        text += line;
        text += QLatin1Char('\n');
    }
    // Removes the line feed added after the last line and the blank lines that part one entry from
    // the next. Blank lines inside a text stay.
    for (ThirdPartyLicence& entry : entries) {
        while (entry.text.endsWith(QLatin1Char('\n')))
            entry.text.chop(1);
    }
    return entries;
}

std::vector<ThirdPartyLicence> thirdPartyLicences()
{
    QFile file(QStringLiteral(":/velmora/third_party_licences.txt"));
    // A resource that cannot be opened gives an empty list, and the page then opens without names.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseThirdPartyLicences(QString::fromUtf8(file.readAll()));
}

// The version is taken by value since it is needed again after the wait. `context` is used again
// then too, so it must still exist when the dialog closes.
Task<void> showAboutDialog(QWidget* context, QString version)
{
    auto* dialog = new BrowserDialogFrame(QStringLiteral("Velmora"), 420);
    dialog->setObjectName(QStringLiteral("aboutDialog"));
    auto* shown = new QLabel(version);
    shown->setObjectName(QStringLiteral("aboutVersion"));
    shown->setFont(currentTheme().texts.titleMedium.font());
    dialog->column()->addWidget(shown);
    // The version line already names the build; no fixed build number or date stands beside it.
    auto* description = new QLabel(settingsText("settings.aboutSection.appDescription"));
    description->setWordWrap(true);
    dialog->column()->addWidget(description);
    QPushButton* licences
        = dialog->addButton(settingsText("settings.aboutSection.openSourceLicenses"));
    QPushButton* close = dialog->addButton(settingsText("general.close"), true);
    QObject::connect(licences, &QPushButton::clicked, dialog,
        [dialog] { dialog->finish(std::any(QStringLiteral("licences"))); });
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    const std::any answer = co_await showBrowserDialog(context, QStringLiteral("about"), dialog);
    // Only the licences button passes a QString; closing passes nothing, so the cast gives null.
    // The licence page opens after this dialog has finished, not on top of it.
    if (std::any_cast<QString>(&answer))
        co_await showLicencePage(context, version);
}

Task<void> showLicencePage(QWidget* context, QString version)
{
    const std::vector<ThirdPartyLicence> entries = thirdPartyLicences();
    auto* dialog
        = new BrowserDialogFrame(settingsText("settings.aboutSection.openSourceLicenses"), 860);
    dialog->setObjectName(QStringLiteral("licencePage"));
    dialog->column()->addWidget(new QLabel(QStringLiteral("Velmora ") + version));
    auto* body = new QWidget;
    auto* line = new QHBoxLayout(body);
    line->setContentsMargins(0, 0, 0, 0);
    auto* names = new QListWidget(body);
    names->setObjectName(QStringLiteral("licenceNames"));
    names->setFixedWidth(260);
    auto* text = new QPlainTextEdit(body);
    text->setObjectName(QStringLiteral("licenceText"));
    text->setReadOnly(true);
    text->setFont(QFont(QStringLiteral("monospace"), 9));
    for (const ThirdPartyLicence& entry : entries)
        names->addItem(entry.name);
    // The closure shares ownership of the texts, so they last as long as the connection. They are
    // stored in the order of the names, which makes the row number the index.
    const auto texts = std::make_shared<std::vector<QString>>();
    for (const ThirdPartyLicence& entry : entries)
        texts->push_back(entry.text);
    // The row is -1 when nothing is selected, hence the check on both ends before the lookup.
    QObject::connect(names, &QListWidget::currentRowChanged, text, [text, texts](int row) {
        text->setPlainText(row >= 0 && size_t(row) < texts->size() ? texts->at(size_t(row)) : "");
    });
    // Comes after the connection, so that selecting the first row also fills the text pane.
    if (!entries.empty())
        names->setCurrentRow(0);
    line->addWidget(names);
    line->addWidget(text, 1);
    // Six tenths of the window's height, 540 for a window of 900. The multiplication must come
    // first: 6 / 10 in integers is 0.
    body->setFixedHeight(context && context->window() ? context->window()->height() * 6 / 10 : 460);
    dialog->column()->addWidget(body);
    QPushButton* close = dialog->addButton(settingsText("general.close"), true);
    QObject::connect(close, &QPushButton::clicked, dialog, [dialog] { dialog->finish(); });
    (void)co_await showBrowserDialog(context, QStringLiteral("licences"), dialog);
}

} // namespace velmora
