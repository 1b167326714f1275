#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace qm {

class Database;

// One row of ReportInfo: a note ("A") or statement ("B") template.
// Said when a note class has no template to print with.
inline const QString kNoTemplateMessage = QStringLiteral("该模块没有设置打印样式，请设置样式后在执行打印操作！");

struct NoteTemplateRow {
    int id = 0;
    QString className;
    QString name;
    QString memo;
    bool isDefault = false;
    QByteArray content;
};

// The note and statement templates in the company's template database, a
// local file of its own. Printing, the chooser and its default update first
// ask exists() and do nothing at all without the file, so nothing here
// creates it (a call without the file throws DbError). Rows come back in the order they were added (A_ID), so "the
// first default" is the same row every time. Database errors throw DbError.
class NoteTemplateStore {
public:
    explicit NoteTemplateStore(const QString& path);
    ~NoteTemplateStore();
    NoteTemplateStore(const NoteTemplateStore&) = delete;
    NoteTemplateStore& operator=(const NoteTemplateStore&) = delete;

    const QString& path() const { return m_path; }
    bool exists() const;

    QList<NoteTemplateRow> rows(const QString& className);
    // The first row of the class marked "1"; nothing when the class has none.
    std::optional<NoteTemplateRow> defaultRow(const QString& className);
    std::optional<NoteTemplateRow> row(int id);

    // Clears the default of the whole class, then marks one row, together.
    void makeDefault(const QString& className, int id);
    // A redesigned template goes back into its row with who and when.
    void storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now);
    // A template file becomes a new row (its name: the file name without
    // folder and extension); the new row's id.
    int addFromFile(const QString& className, const QString& file, const QString& maker, const QDateTime& now);
    // A template file replaces a row's class, name and content.
    void replaceFromFile(int id, const QString& className, const QString& file, const QString& maker,
                         const QDateTime& now);
    void remove(int id);

    // The rows blank note forms print from (Xsfh_Content1): the last blank
    // run's numbers with the operator, the earlier run's rows gone.
    void replaceBlankForms(const QStringList& codes, const QString& userName);
    // Every column of those rows, in number order.
    QList<QVariantMap> blankForms();

    // Closes the connection and removes the file; the next start writes it
    // again from the carried copy, nothing here does. False with the reason
    // when the file could not be removed (or was not there).
    bool deleteFile(QString* error = nullptr);

    // The name a template file gets in the list: without folder and without
    // its last four characters (".rmf").
    static QString nameFromFile(const QString& file);

private:
    Database& db();
    static QByteArray readFile(const QString& file);

    QString m_path;
    std::unique_ptr<Database> m_db;
};

// One row of tReportInfo: a list, statistics or courier-bill template.
struct ListTemplateRow {
    int id = 0;
    QString code;
    QString name;
    QString memo;
    QByteArray content;
};

// The list templates in the main database, found by their code ("S001").
class ListTemplateStore {
public:
    explicit ListTemplateStore(Database& db) : m_db(db) {}

    std::optional<ListTemplateRow> find(const QString& code);
    std::optional<ListTemplateRow> row(int id);
    // The list and statistics templates by code; courier-bill templates
    // (code empty, NULL or "1") are not among them.
    QList<ListTemplateRow> listTemplates();
    void storeContent(int id, const QByteArray& content, const QString& maker, const QDateTime& now);

    // What the operator is told when a code has no template.
    static QString missingMessage(const QString& code);

private:
    Database& m_db;
};

} // namespace qm
