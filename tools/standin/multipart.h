#pragma once

#include <QByteArray>
#include <optional>

namespace velmora::standin {

// The file of a multipart/form-data upload: the part's own bytes and content type, framing gone.
struct FormFile {
    QByteArray bytes;
    QByteArray contentType; // the part's Content-Type; application/octet-stream when it has none
};

// Whether a Content-Type header names a multipart/form-data body.
bool isFormData(const QByteArray& contentType);

// The first file part (one whose Content-Disposition gives a filename) of a multipart/form-data
// body; nullopt when the header has no usable boundary, the body is not well formed up to its
// closing delimiter, or no part is a file.
std::optional<FormFile> formFile(const QByteArray& contentType, const QByteArray& body);

} // namespace velmora::standin
