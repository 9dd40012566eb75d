// The application's version unit, built again where core/version.h names the walk's 2.0.0 (the
// target puts that folder before the sources).
#include "core/app_version.cpp"
