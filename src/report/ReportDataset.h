#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace qm::report {

// Rows a template reads, under the name the template gives them
// ("FSaleXSD.XSReport", "DM1.Rmd_CpInfo"). Fill moves the current row and reads
// values by field name; field names compare without case ("B.Bz" finds the
// column "B.bz"). A dataset can be run several times (copies, the page-count
// pass, look-ahead for keep-together), so it must be able to go back.
class ReportDataset {
public:
    explicit ReportDataset(const QString& name) : m_name(name) {}
    virtual ~ReportDataset() = default;

    const QString& name() const { return m_name; }
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // The current row (0-based); -1 before the first row, rowCount() after the last.
    int position() const { return m_position; }
    // Moves to the row; false (and positioned after the end, or before the
    // start for a negative row) when there is no such row.
    bool seek(int row);
    bool first() { return seek(0); }
    bool next() { return seek(m_position + 1); }
    bool atEnd() const { return m_position < 0 || m_position >= rowCount(); }

    // The field of the current row; null when there is no current row or no such field.
    QVariant value(const QString& field) const;
    // The field's bytes (pictures); empty when it holds none.
    QByteArray blob(const QString& field) const;
    // The index of the field (case-insensitive), -1 when there is none.
    int fieldIndex(const QString& field) const;

protected:
    virtual QVariant valueAt(int row, int fieldIndex) const = 0;
    // Forgets cached field indexes (after the field list changed).
    void resetFieldIndex() { m_index.clear(); }

private:
    QString m_name;
    int m_position = -1;
    mutable QHash<QString, int> m_index; // case-folded name → index
};

// Rows held in memory: tests, the command line, values computed by the program.
class MemoryDataset : public ReportDataset {
public:
    MemoryDataset(const QString& name, const QStringList& fields, const QList<QVariantList>& rows = {});
    // Fields are the union of the maps' keys, in first-seen order.
    static MemoryDataset fromMaps(const QString& name, const QList<QVariantMap>& rows);

    void appendRow(const QVariantList& row);
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }

protected:
    QVariant valueAt(int row, int fieldIndex) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// Detail rows that belong to a master row: the detail dataset's rows whose
// detailField equals the master's masterField. Without a link, a detail band
// prints all rows of its dataset under every master row.
struct DatasetLink {
    QString detail;
    QString detailField;
    QString master;
    QString masterField;
};

} // namespace qm::report
