#pragma once

#include <QString>
#include <stdexcept>

namespace qm {

// A failed database operation. `what()` carries the engine's own text, which
// windows show as it stands; `isUniqueViolation()` tells a duplicate key apart
// so numbering can retry with the next free code.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& nativeCode = {});

    // An error the engine reported on the database at `location` (a file or
    // a server): a message in Chinese that says what went wrong and where,
    // with the engine's own text kept as its last line for whoever helps.
    static DbError fromEngine(const QString& engineText, const QString& nativeCode, const QString& location);

    // What the operator is shown.
    QString message() const { return m_message; }
    // The engine's own text (the whole message for errors of the program's own).
    QString engineText() const { return m_engineText; }
    QString nativeCode() const { return m_nativeCode; }
    bool isUniqueViolation() const;
    // Another writer holds the database (SQLite's lock): worth trying again.
    bool isBusy() const;

private:
    QString m_message;
    QString m_engineText;
    QString m_nativeCode;
};

// A stored text that does not convert to the form its reader needs
// (a non-numeric count, a malformed colour).
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace qm
