#pragma once

#include <QStringList>
#include <QTextStream>

namespace qm {

// Runs one quillmark-cli command. Results go to `out` one value per line;
// errors go to `err` as one clear line, and the return value is 1.
int runCli(const QStringList& args, QTextStream& out, QTextStream& err);
// The same on the process's standard output and error.
int runCli(const QStringList& args);

} // namespace qm
