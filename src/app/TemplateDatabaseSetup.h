#pragma once

#include <QString>

namespace qm {

// Makes sure the per-company template database exists at `path`: a folder
// of that name is removed first; an existing file is never replaced; a
// missing one is written from the carried seed. Throws DbError on failure.
void EnsureTemplateDatabase(const QString& path);

} // namespace qm
