/*
 * Finds and starts the desktop's helper programs, opens documents and the manual, and writes
 * desktop entries for shortcuts and start at login. Program lists are tried in order and the first
 * one found on the PATH wins. desktopExec and entryString escape values so a written entry starts
 * exactly the given program and arguments. createShortcut writes the file atomically, and
 * setStartAtLogin reuses it inside the autostart folder under the same file name that
 * startsAtLogin checks.
 */
#include "app/DesktopTools.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace qm {

QList<ProgramCandidate> DesktopTools::wordProcessors()
{
    // The order is the preference: a program listed earlier wins when several are installed.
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
    // The returned pointer points into `candidates`, so it is only valid while that list lives;
    // startFirst uses it within the same call.
    for (const ProgramCandidate& c : candidates)
        if (!QStandardPaths::findExecutable(c.program).isEmpty())
            return &c;
    return nullptr;
}

bool DesktopTools::startFirst(const QList<ProgramCandidate>& candidates)
{
    const ProgramCandidate* c = firstInstalled(candidates);
    // False when nothing is installed or the detached start fails; the started program is not tied
    // to this process.
    return c && QProcess::startDetached(c->program, c->arguments);
}

bool DesktopTools::openDocument(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // The path is made absolute so that the file URL carries the full location.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

QString DesktopTools::helpManual()
{
    // The installed copy is preferred over the build folder, and the canonical path resolves the
    // "..".
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillmark/manual/index.html");
    for (const QString& path : {installed, QStringLiteral(QM_MANUAL_BUILD_DIR "/index.html")})
        if (QFileInfo::exists(path))
            return QFileInfo(path).canonicalFilePath();
    return {};
}

namespace {

// A string value of a desktop entry: backslash and the blanks that would be
// lost are escaped.
QString entryString(QString value)
{
    // Backslashes are doubled before the leading blank becomes "\s", so the backslash inserted for
    // the blank is not doubled. Example: " a\b" becomes "\sa\\b".
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    if (value.startsWith(QLatin1Char(' ')))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

bool hasControlCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString DesktopTools::desktopExec(const QString& program, const QStringList& arguments)
{
    QStringList words;
    // The program is the first word, followed by each argument. Example: the argument a$b%c is
    // quoted as "a\$b%%c", and entryString later turns the backslash into two.
    for (const QString& word : QStringList{program} + arguments) {
        // An empty result signals failure without ambiguity, because every successful result holds
        // at least one pair of quotes.
        if (hasControlCharacter(word))
            return {};
        // Inside the quotes '"', '`', '$' and '\' take a backslash; '%'
        // would start a field code and is doubled.
        QString quoted;
        for (QChar c : word) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            else if (c == QLatin1Char('%'))
                quoted += QLatin1Char('%');
            quoted += c;
        }
        words << QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // The value is a string too: its backslashes are escaped once more.
    return entryString(words.join(QLatin1Char(' ')));
}

QString DesktopTools::createShortcut(const QString& desktopFolder, const QString& title, const QString& program,
                                     const QStringList& arguments, const QString& workingFolder, QString* error)
{
    // Records the reason only when the caller passed an error pointer, and always returns the
    // empty string that marks failure.
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const QString exec = desktopExec(program, arguments);
    // The title and working folder go into the Name and Path lines, where a line break would begin
    // another key; the program is covered by the exec check.
    if (exec.isEmpty() || hasControlCharacter(title) || hasControlCharacter(workingFolder))
        return fail(QStringLiteral("创建桌面快捷方式失败：程序或数据文件夹的路径含有换行等控制字符。"));
    if (!QDir().mkpath(desktopFolder))
        return fail(QStringLiteral("创建桌面快捷方式失败：无法创建桌面文件夹“%1”。")
                        .arg(QDir::toNativeSeparators(desktopFolder)));
    // The title is the file name, so a second shortcut with the same title replaces the first.
    const QString path = QDir(desktopFolder).filePath(title + QStringLiteral(".desktop"));
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nPath=%3\n"
                                        "Icon=%4\nTerminal=false\nCategories=Office;\n")
                             .arg(entryString(title), exec, entryString(workingFolder), entryString(program));
    // Written whole or not at all, so a full disk leaves no broken shortcut.
    QSaveFile file(path);
    // Evaluation stops at the first failing step; commit moves the finished file into place only
    // after a full write.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return fail(QStringLiteral("创建桌面快捷方式失败：无法写入文件“%1”（%2）。")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    // Adds owner execute bits to the file's current permissions; if this fails, the path is still
    // returned.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QString DesktopTools::autostartFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("autostart"));
}

bool DesktopTools::startsAtLogin(const QString& title)
{
    return QFileInfo::exists(QDir(autostartFolder()).filePath(title + QStringLiteral(".desktop")));
}

bool DesktopTools::setStartAtLogin(const QString& title, bool on, const QString& program,
                                   const QStringList& arguments, const QString& workingFolder)
{
    const QString path = QDir(autostartFolder()).filePath(title + QStringLiteral(".desktop"));
    // Removing an entry that does not exist counts as success.
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    // createShortcut writes "<title>.desktop" into the autostart folder, which is the same path
    // that startsAtLogin tests.
    return !createShortcut(autostartFolder(), title, program, arguments, workingFolder).isEmpty();
}

} // namespace qm
