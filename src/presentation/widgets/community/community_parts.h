#pragma once

#include "data/models/community/community_post_metadata.h"

#include "i18n/text_value.h"

#include "core/async/task.h"
#include "presentation/widgets/foundation/detached_task.h"

#include <QColor>
#include <QIcon>
#include <QString>

#include <exception>

class QFont;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace velmora {

class OneLineLabel;

// Small pieces every community view shares: texts, counts, author labels and icon buttons.
namespace CommunityParts {

// Material icon glyphs of the community views.
namespace Icons {
inline constexpr char32_t people = 0xE7FB;
inline constexpr char32_t menuBook = 0xEA19;
inline constexpr char32_t school = 0xE80C;
inline constexpr char32_t search = 0xE8B6;
inline constexpr char32_t searchOff = 0xEA76;
inline constexpr char32_t dashboard = 0xE871;
inline constexpr char32_t sports = 0xEA30;
inline constexpr char32_t fitness = 0xEB43;
inline constexpr char32_t schedule = 0xE8B5;
inline constexpr char32_t trendingUp = 0xE8E5;
inline constexpr char32_t refresh = 0xE5D5;
inline constexpr char32_t person = 0xE7FD;
inline constexpr char32_t flame = 0xE80E;
inline constexpr char32_t share = 0xE80D;
inline constexpr char32_t bookmarkOutline = 0xE867;
inline constexpr char32_t bookmark = 0xE866;
inline constexpr char32_t openInNew = 0xE89E;
inline constexpr char32_t route = 0xEACD;
inline constexpr char32_t eye = 0xE8F4;
inline constexpr char32_t moreVert = 0xE5D4;
inline constexpr char32_t flag = 0xE153;
inline constexpr char32_t personOff = 0xE510;
inline constexpr char32_t block = 0xE14B;
inline constexpr char32_t back = 0xE5C4;
inline constexpr char32_t edit = 0xE3C9;
inline constexpr char32_t deleteOutline = 0xE92E;
inline constexpr char32_t gavel = 0xE90E;
inline constexpr char32_t article = 0xEF42;
inline constexpr char32_t cloudOff = 0xE2C1;
inline constexpr char32_t tour = 0xEF75;
inline constexpr char32_t chevronRight = 0xE5CC;
inline constexpr char32_t playCircle = 0xE038;
inline constexpr char32_t help = 0xE887;
inline constexpr char32_t tag = 0xE9EF;
inline constexpr char32_t bolt = 0xEA0B;
inline constexpr char32_t chevronUp = 0xE316;
inline constexpr char32_t add = 0xE145;
inline constexpr char32_t error = 0xE000;
inline constexpr char32_t brokenImage = 0xE3AD;
inline constexpr char32_t unpublished = 0xF236;
inline constexpr char32_t sportsRugby = 0xEA2E;
// A ball: the strategies among the content types.
inline constexpr char32_t sportsSoccer = 0xEA2F;
inline constexpr char32_t copy = 0xE14D;
inline constexpr char32_t save = 0xE161;
inline constexpr char32_t folderOpen = 0xE2C8;
inline constexpr char32_t globe = 0xE80B; // "public"
inline constexpr char32_t videocam = 0xE04B;
inline constexpr char32_t publish = 0xE255;
} // namespace Icons

// The dark ground of every community frame.
inline constexpr unsigned int kFrameGround = 0xFF1A1A2E;

// A text of the current language by key path (the key itself when missing).
QString text(const char* keyPath);
QString text(const char* keyPath, const i18n::TextArgs& args);

// Counts of the card's action column: "999", "1.0K", "1000.0K", "2.3M".
QString formatCount(int64_t count);
// Counts of the profile: K only ("1.5K", "1500.0K").
QString formatCountShort(int64_t count);

// "@handle" when the post has a handle, else its display name.
QString authorLabel(const CommunityPostMetadata& post);
// The first grapheme of the handle (else the display name), upper-cased; "?" when both are empty.
QString authorInitial(const std::optional<QString>& handle, const QString& displayName);

// A flat button showing one icon glyph; `name` is its tooltip and accessible name.
QToolButton* iconButton(
    char32_t glyph, const QString& name, QColor color, int size, QWidget* parent = nullptr);
// One glyph as an icon of `size` logical pixels (drawn at twice that for sharp screens).
QIcon glyphIcon(char32_t glyph, QColor color, int size);
// A label in `color` with the given pixel size and weight; plain text only.
QLabel* plainLabel(
    const QString& text, QColor color, int pixelSize, int weight = 400, QWidget* parent = nullptr);
// The same on one line, cut with "…" at the room the layout gives it.
OneLineLabel* oneLineLabel(
    const QString& text, QColor color, int pixelSize, int weight = 400, QWidget* parent = nullptr);

// The style of a row of a menu or an actions sheet in `ink`: a left-aligned flat row 48 high that
// shades on hover, not the app's filled button.
QString menuRowSheet(QColor ink);

// A small right-aligned "n/limit" under `field` that follows its length as it is typed.
QLabel* lengthCounter(QLineEdit* field, int limit, QWidget* parent = nullptr);
// Makes `field` as tall as its text's lines, from `minLines` to `maxLines`; past that it
// scrolls.
void growWithText(QPlainTextEdit* field, int minLines, int maxLines);

// What a user reads of a failure (userErrorText), for the messages that name it.
QString errorText(std::exception_ptr error);

} // namespace CommunityParts

} // namespace velmora
