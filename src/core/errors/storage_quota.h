#pragma once

#include <QString>

#include <exception>

namespace velmora {

// Whether a failure means the disk or the storage quota is full: its lower-cased text form
// contains one of the phrases that file systems and storage engines use for it ("no space left
// on device", "errno = 28", "disk full", ...). Never throws. Any thread.
bool isStorageQuotaError(const QString& errorText);
bool isStorageQuotaError(const std::exception& error);
bool isStorageQuotaError(std::exception_ptr error);

} // namespace velmora
