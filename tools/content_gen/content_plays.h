#pragma once

#include "core/json.h"

#include <QString>
#include <QStringList>

namespace velmora::content {

// What the text tree holds of one entry: where its keys live and which caption, label and
// branch keys its play must use.
struct EntryTexts {
    QString sportKey {}; // lower camel case, "tutorials" for the tutorial plays
    QString list {}; // "strategies", "templates" or "tutorials"
    QString segment {}; // the key segment of the entry
    QString keyBase {}; // "defaults.<sport>.<list>.<segment>"
    QString name {}; // English
    QString description {}; // English, may be empty
    QStringList captions {}; // leaf names under captions.
    QStringList captionTexts {}; // English, the file's own texts
    QStringList labels {};
    QStringList labelTexts {};
    QStringList branches {};
    QStringList branchTexts {}; // English, for the file's own branch names
};

// How an entry's play is composed.
struct PlayPlan {
    QString activityId {};
    QString kind {}; // "play", "drill", "rule"
    int attackers = 0;
    int defenders = 0;
    bool goalkeepers = false;
    // Keyframes of the main line; at least 2 except for an empty lesson.
    int mainFrames = 2;
    bool empty = false;
    // A branch without text keys (tutorial plays that teach branches).
    QString plainBranch {};
    // Keep-ball in a square (a rondo): the attackers on the sides of a 12 m square around the
    // centre spot, the defenders inside pressing the ball, the ball passed round the square.
    bool rondo = false;
};

// The play file's JSON map: the default field of the sport, its players, ball, zones and
// captions, posed over the keyframes, with the authoring keys "nameToken", "textKey",
// "labelKey" and the branches' "nameKey".
Json composePlay(const EntryTexts& texts, const PlayPlan& plan);

} // namespace velmora::content
