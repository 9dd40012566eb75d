#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// How a tutorial is presented outside the editor, in the current language.
struct TutorialDisplayInfo {
    QString title;
    // A material icon font code point.
    char32_t icon = 0;
    QString description;
    QString duration;
    QStringList learns;
    friend bool operator==(const TutorialDisplayInfo&, const TutorialDisplayInfo&) = default;
};

// The texts and icon of one of the eleven tutorials; for any other id the id itself as title,
// a school icon and nothing else.
TutorialDisplayInfo tutorialInfoFor(const QString& tutorialId);

} // namespace velmora
