#pragma once

#include <QAbstractTableModel>
#include <QSet>
#include <functional>

namespace qm {

class NoteDraft;

// The line grid's model: the lines of the note in the draft, one column per
// line-grid field. Cells are editable only while the note is edited and
// their column is not read-only; an edit is handed to `CellStore`, which
// stores it as typing would (product fill, field-change rules).
class NoteLineModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using CellStore = std::function<void(const QString& column, const QVariant& value)>;

    explicit NoteLineModel(NoteDraft& draft, QObject* parent = nullptr);

    void setCellStore(CellStore store) { m_store = std::move(store); }
    void setReadOnlyColumns(const QStringList& columns);
    void setTitle(const QString& column, const QString& title);

    QString columnName(int column) const;
    int columnOf(const QString& name) const;

    // The lines changed in number or all at once (new note, save, cancel).
    void reload();
    // Values of the lines changed (a rule ran): repaint them.
    void repaint();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    NoteDraft& m_draft;
    CellStore m_store;
    QSet<QString> m_readOnly; // lower-case column names
    QHash<QString, QString> m_titles;
};

} // namespace qm
