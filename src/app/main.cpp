#include "app/Startup.h"
#include "report/charts/ChartMaker.h"
#include "widgets/GuardedApplication.h"
#include "widgets/MessageBoxPrompter.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv)
{
    qm::GuardedApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmark v2017"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
    // Notes look the same on every seat: ask for the CJK font the program installs.
    for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}) {
        if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
            QFont font(QString::fromLatin1(family));
            font.setPointSize(10);
            QApplication::setFont(font);
            break;
        }
    }
    // Qt's own dialogs (file chooser, colour picker, buttons) speak Chinese
    // like the rest of the program, whatever the seat's language.
    QTranslator qtTranslation;
    if (qtTranslation.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslation);
    qm::report::InstallChartDrawing();
    qm::MessageBoxPrompter prompter;
    app.setPrompter(&prompter);
    return qm::Startup(prompter).run();
}
