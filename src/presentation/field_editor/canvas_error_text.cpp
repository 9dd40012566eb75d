/*
 * Turns a caught exception into one sentence for the error banner. The exception is rethrown to
 * learn its type, and the catch clauses lead from the canvas's own failures to the general
 * application exception. Error codes are looked up in a fixed table of translation keys, and
 * whatever no clause answers ends in the generic text.
 */
#include "presentation/field_editor/canvas_error_text.h"

#include "core/network/error_text.h"
#include "i18n/error_texts.h"

#include "core/errors/error_handler.h"
#include "core/errors/storage_exceptions.h"
#include "core/errors/system_exceptions.h"
#include "core/errors/validation_exceptions.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

// Code to key path under "fieldEditor.errors.".
constexpr std::array<std::pair<const char*, const char*>, 12> codeTexts { {
    { "INVALID_DRAWING_POSITION", "objectOutsideField" },
    { "INVALID_ANNOTATION_POSITION", "objectOutsideField" },
    { "INVALID_MARKER_POSITION", "objectOutsideField" },
    { "INVALID_AREA_BOUNDS", "objectOutsideField" },
    { "EMPTY_DRAWING_PATH", "emptyDrawing" },
    { "TOO_MANY_DRAWING_POINTS", "drawingTooComplex" },
    { "INVALID_STROKE_WIDTH", "invalidStrokeWidth" },
    { "INVALID_DRAWING_TYPE", "unsupportedDrawingType" },
    { "EMPTY_ANNOTATION_TEXT", "emptyText" },
    { "ANNOTATION_TEXT_TOO_LONG", "textTooLong" },
    { "INVALID_FONT_SIZE", "invalidFontSize" },
    { "INVALID_JERSEY_NUMBER", "invalidJerseyNumber" },
} };

// Null stands for a missing code as well as for an unknown one, so callers test a single pointer.
const char* keyOfCode(const std::optional<QString>& code)
{
    if (!code)
        return nullptr;
    for (const auto& [known, key] : codeTexts) {
        if (*code == QLatin1String(known))
            return key;
    }
    return nullptr;
}

} // namespace

QString friendlyValidationMessage(const AppException& error)
{
    if (const char* key = keyOfCode(error.code()))
        return i18n::currentText(QStringLiteral("fieldEditor.errors.") + QLatin1String(key));
    return messageForPeople(error).value_or(
        UserMessageGenerator::generateUserMessage(nullptr, error.category()));
}

QString formatUserFriendlyError(std::exception_ptr error)
{
    try {
        // The pointer must not be null, as std::rethrow_exception has no defined behaviour for
        // that.
        std::rethrow_exception(error);
    } catch (const FieldEditorException& e) {
        // Without a message for people no later clause is tried: control leaves the try block and
        // reaches the generic text at the end.
        if (const std::optional<QString> message = messageForPeople(e))
            return *message;
    } catch (const ValidationException& e) {
        // ValidationException is an AppException, so its clause has to stand before the general
        // one.
        return friendlyValidationMessage(e);
    } catch (const StorageException&) {
        return i18n::currentText(QStringLiteral("fieldEditor.errors.failedToSave"));
    } catch (const AppException& e) {
        // A business rule with a known code (too many drawing points) reads like the
        // validations do.
        if (keyOfCode(e.code()))
            return friendlyValidationMessage(e);
    } catch (...) {
    }
    return i18n::currentText(QStringLiteral("errors.unexpected"));
}

} // namespace velmora
