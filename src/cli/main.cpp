#include "cli/Cli.h"
#include "report/charts/ChartMaker.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char** argv)
{
    // Rendering a note needs fonts (and charts an application they can be
    // drawn on), so printing runs on a GUI application; it needs no screen,
    // so it runs off-screen unless told otherwise. The calibration page
    // ("calibrate … --page") and the statements are drawn the same way.
    bool printing = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "print") == 0 || qstrcmp(argv[i], "statement") == 0 || qstrcmp(argv[i], "--page") == 0)
            printing = true;
    std::unique_ptr<QCoreApplication> app;
    if (printing) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = qm::report::MakeChartApplication(argc, argv);
        qm::report::InstallChartDrawing();
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("quillmark-cli"));
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return qm::runCli(args);
}
