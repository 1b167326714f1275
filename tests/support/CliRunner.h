#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qm::test {

struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs quillmark-cli (the test program's QUILLMARK_CLI) with `args`, on the
// server `serverSpec` names (empty: SQLite in the data folder), feeding `input`.
inline CliResult RunCli(const QString& program, const QStringList& args, const QString& serverSpec = {},
                        const QByteArray& input = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLMARK_DB"), serverSpec);
    env.remove(QStringLiteral("QUILLMARK_HOME"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(600000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

} // namespace qm::test
