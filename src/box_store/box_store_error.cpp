/*
 * Renders the prefixed text once, for what() to return as UTF-8.
 */
#include "box_store/box_store_error.h"

namespace velmora::box_store {

BoxStoreError::BoxStoreError(QString message)
    : m_message(std::move(message))
    , m_utf8(toString().toStdString())
{
}

} // namespace velmora::box_store
