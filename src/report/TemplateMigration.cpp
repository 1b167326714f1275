#include "report/TemplateMigration.h"

namespace qm::report {

namespace {

const QList<TemplateMigration::Step>& ProgramSteps()
{
    static const QList<TemplateMigration::Step> steps; // version 1 is the first
    return steps;
}

} // namespace

bool TemplateMigration::upgrade(QJsonObject& root, QString* error)
{
    return upgrade(root, ProgramSteps(), CurrentVersion, error);
}

bool TemplateMigration::upgrade(QJsonObject& root, const QList<Step>& steps, int currentVersion,
                                QString* error)
{
    const QJsonValue versionValue = root.value(QStringLiteral("version"));
    const int version = versionValue.toInt(0);
    if (!versionValue.isDouble() || version < 1) {
        if (error)
            *error = QStringLiteral("打印样式缺少有效的版本号");
        return false;
    }
    if (version > currentVersion) {
        if (error)
            *error = QStringLiteral("打印样式版本 %1 高于本程序支持的版本 %2，请升级程序")
                         .arg(version)
                         .arg(currentVersion);
        return false;
    }
    for (int v = version; v < currentVersion; ++v) {
        if (v - 1 < steps.size() && steps[v - 1])
            steps[v - 1](root);
        root.insert(QStringLiteral("version"), v + 1);
    }
    return true;
}

} // namespace qm::report
