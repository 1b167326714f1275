#include "app/DesktopTools.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qm {

QList<ProgramCandidate> DesktopTools::wordProcessors()
{
    return {{QStringLiteral("libreoffice"), {QStringLiteral("--writer")}},
            {QStringLiteral("soffice"), {QStringLiteral("--writer")}},
            {QStringLiteral("abiword"), {}}};
}

QList<ProgramCandidate> DesktopTools::spreadsheets()
{
    return {{QStringLiteral("libreoffice"), {QStringLiteral("--calc")}},
            {QStringLiteral("soffice"), {QStringLiteral("--calc")}},
            {QStringLiteral("gnumeric"), {}}};
}

QList<ProgramCandidate> DesktopTools::calculators()
{
    return {{QStringLiteral("gnome-calculator"), {}}, {QStringLiteral("kcalc"), {}},
            {QStringLiteral("mate-calc"), {}},        {QStringLiteral("galculator"), {}},
            {QStringLiteral("qalculate-gtk"), {}},    {QStringLiteral("xcalc"), {}}};
}

QList<ProgramCandidate> DesktopTools::textEditors()
{
    return {{QStringLiteral("gnome-text-editor"), {}}, {QStringLiteral("gedit"), {}},
            {QStringLiteral("kate"), {}},              {QStringLiteral("kwrite"), {}},
            {QStringLiteral("mousepad"), {}},          {QStringLiteral("pluma"), {}},
            {QStringLiteral("xed"), {}},               {QStringLiteral("leafpad"), {}}};
}

QList<ProgramCandidate> DesktopTools::displaySettings()
{
    return {{QStringLiteral("gnome-control-center"), {QStringLiteral("display")}},
            {QStringLiteral("xfce4-display-settings"), {}},
            {QStringLiteral("systemsettings"), {QStringLiteral("kcm_kscreen")}},
            {QStringLiteral("lxrandr"), {}},
            {QStringLiteral("arandr"), {}}};
}

QList<ProgramCandidate> DesktopTools::screenCaptureTools()
{
    return {{QStringLiteral("flameshot"), {QStringLiteral("gui")}},
            {QStringLiteral("spectacle"), {QStringLiteral("-r")}},
            {QStringLiteral("gnome-screenshot"), {QStringLiteral("-a")}},
            {QStringLiteral("xfce4-screenshooter"), {QStringLiteral("-r")}},
            {QStringLiteral("scrot"), {QStringLiteral("-s")}}};
}

const ProgramCandidate* DesktopTools::firstInstalled(const QList<ProgramCandidate>& candidates)
{
    for (const ProgramCandidate& c : candidates)
        if (!QStandardPaths::findExecutable(c.program).isEmpty())
            return &c;
    return nullptr;
}

bool DesktopTools::startFirst(const QList<ProgramCandidate>& candidates)
{
    const ProgramCandidate* c = firstInstalled(candidates);
    return c && QProcess::startDetached(c->program, c->arguments);
}

bool DesktopTools::openDocument(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString DesktopTools::createShortcut(const QString& desktopFolder, const QString& title, const QString& program,
                                     const QString& workingFolder)
{
    if (!QDir().mkpath(desktopFolder))
        return {};
    const QString path = QDir(desktopFolder).filePath(title + QStringLiteral(".desktop"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    // Exec needs its own quoting: a path with blanks is quoted, and quotes
    // and backslashes inside are escaped.
    QString exec = program;
    exec.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\"\nPath=%3\n"
                                        "Icon=%4\nTerminal=false\nCategories=Office;\n")
                             .arg(title, exec, workingFolder, program);
    file.write(text.toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

} // namespace qm
