#pragma once

#include <QString>
#include <QStringList>

namespace qm {

// The desktop's own programs that the tools menu starts. Each command tries
// its candidates in order and starts the first one installed; a missing
// program reports nothing.
struct ProgramCandidate {
    QString program;
    QStringList arguments;
};

class DesktopTools {
public:
    static QList<ProgramCandidate> wordProcessors();
    static QList<ProgramCandidate> spreadsheets();
    static QList<ProgramCandidate> calculators();
    static QList<ProgramCandidate> textEditors();
    static QList<ProgramCandidate> displaySettings();
    static QList<ProgramCandidate> screenCaptureTools();

    // The first candidate whose program is on the PATH, if any.
    static const ProgramCandidate* firstInstalled(const QList<ProgramCandidate>& candidates);
    // Starts the first installed candidate; false when none is installed.
    static bool startFirst(const QList<ProgramCandidate>& candidates);

    // Opens a document with the desktop's program for it; false when the
    // file does not exist.
    static bool openDocument(const QString& path);

    // The program's own manual (index.html): installed beside the program
    // (../share/quillmark/manual), or where the build put it. Empty when
    // neither is there.
    static QString helpManual();

    // The Exec value of a desktop entry that starts `program` with
    // `arguments`: every word quoted, with the entry's own escapes. Empty
    // when a word holds a line break or another control character, which
    // an Exec line cannot carry.
    static QString desktopExec(const QString& program, const QStringList& arguments);

    // Writes "<title>.desktop" into `desktopFolder`, starting `program` with
    // `arguments` in `workingFolder`. Returns the file written, or "" with
    // `error` set (in Chinese) when the file could not be written.
    static QString createShortcut(const QString& desktopFolder, const QString& title, const QString& program,
                                  const QStringList& arguments, const QString& workingFolder,
                                  QString* error = nullptr);

    // The desktop's start-at-login entries: the XDG autostart folder
    // ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default).
    static QString autostartFolder();
    // Whether "<title>.desktop" is there.
    static bool startsAtLogin(const QString& title);
    // Writes the entry (as createShortcut) or removes it; false when that fails.
    static bool setStartAtLogin(const QString& title, bool on, const QString& program, const QStringList& arguments,
                                const QString& workingFolder);
};

} // namespace qm
