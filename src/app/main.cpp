#include "app/StartupWindow.h"
#include "store/DataStore.h"
#include "store/DbError.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quillmark"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("数据文件夹"), QStringLiteral("DIR"));
    parser.addOption(dataDir);
    parser.process(app);

    std::unique_ptr<qm::DataStore> store;
    try {
        store = qm::DataStore::open(qm::DataFolder::resolve(parser.value(dataDir)));
    } catch (const qm::DbError& e) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("连接数据库失败，原因：\r") + e.message());
        return 1;
    }
    qm::StartupWindow window(*store);
    window.show();
    return app.exec();
}
