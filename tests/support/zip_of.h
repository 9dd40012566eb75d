#pragma once

#include <QByteArray>
#include <QString>

#include <tuple>
#include <vector>

#include <zip.h>

namespace velmora::testing {

// A ZIP of exactly these entries (name, bytes, deflated), for archives no writer makes.
inline QByteArray zipOf(const std::vector<std::tuple<QString, QByteArray, bool>>& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_source_keep(source);
    zip_t* archive = zip_open_from_source(source, ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes, deflated] : entries) {
        zip_source_t* data = zip_source_buffer(
            archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index
            = zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(
            archive, static_cast<zip_uint64_t>(index), deflated ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    zip_close(archive);
    zip_source_open(source);
    zip_source_seek(source, 0, SEEK_END);
    QByteArray out(static_cast<qsizetype>(zip_source_tell(source)), Qt::Uninitialized);
    zip_source_seek(source, 0, SEEK_SET);
    zip_source_read(source, out.data(), static_cast<zip_uint64_t>(out.size()));
    zip_source_close(source);
    zip_source_free(source);
    return out;
}

} // namespace velmora::testing
