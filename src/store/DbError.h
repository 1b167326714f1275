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

    QString message() const { return m_message; }
    QString nativeCode() const { return m_nativeCode; }
    bool isUniqueViolation() const;

private:
    QString m_message;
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
