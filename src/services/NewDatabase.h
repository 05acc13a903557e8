#pragma once

#include <QString>

// Writes a new database at path, built under a temporary name in the same folder that it takes
// only when complete; with sample set, filled with the sample workshop. Refuses a path that
// exists. Throws AppError.
void CreateNewDatabase(const QString& path, bool sample = false);
