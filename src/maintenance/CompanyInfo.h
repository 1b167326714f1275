#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace qm {

class DataStore;

// A text column of Company with its label in the company window.
struct CompanyField {
    QString column; // "CPName"
    QString label;  // "公司全称："
    int maxLength = 50;
};

// The text columns, in the order the company window shows them.
const QList<CompanyField>& CompanyTextFields();
// The text column called `name` (in any case), or nothing for a name that
// is not one of them.
std::optional<CompanyField> FindCompanyTextField(const QString& name);

// The firm's own record: its texts by column, the logo and the seal as the
// contents of JPEG files (empty: no picture).
struct CompanyRecord {
    QHash<QString, QString> texts;
    QByteArray logo;
    QByteArray seal;

    QString text(const QString& column) const { return texts.value(column); }
    QString name() const { return text(QStringLiteral("CPName")); }
    friend bool operator==(const CompanyRecord&, const CompanyRecord&) = default;
};

// What a save did besides storing the row.
struct CompanySaved {
    // The templates followed the new company name.
    bool templatesCarried = false;
    // A file that already had the new name's place, set aside rather than
    // replaced (empty when there was none).
    QString setAside;
};

// Reads and stores the one Company row. The company name also names the
// print-template database: when it changes, the templates the firm designed
// go with it (see CarryTemplatesToName).
class CompanyInfo {
public:
    explicit CompanyInfo(DataStore& store) : m_store(store) {}

    // The row; an empty record when the table has none.
    CompanyRecord load();
    // Stores every column of the record (a missing row is added); empty
    // pictures are stored as NULL. A changed name carries the templates
    // first, in the same transaction, so a failure leaves both the row and
    // the templates as they were. Throws DbError.
    CompanySaved save(const CompanyRecord& record);
    // Changes one text column the same way.
    CompanySaved setText(const QString& column, const QString& value);

private:
    DataStore& m_store;
};

// When the company is renamed, the template database the program works
// with (the one named after the company name read at start-up) is copied
// whole under the new name, so the next start prints with the firm's own
// templates instead of a fresh copy of the shipped ones. The running
// program keeps using its file until then, which stays where it is. A file
// that already has the new name is set aside under a name of its own, never
// overwritten. Nothing happens when the names give the same file or there
// is no template database yet. Throws DbError with the reason.
CompanySaved CarryTemplatesToName(DataStore& store, const QString& newName);

// The main window's caption after a rename: every occurrence of `oldName`,
// in any case, replaced by `newName`.
QString ReplaceCompanyInCaption(const QString& caption, const QString& oldName, const QString& newName);

} // namespace qm
