#include "cli/Cli.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-cli"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return qm::runCli(args);
}
