#pragma once

#include <QStringList>
#include <QTreeWidget>

namespace qm::report {

// A dataset as a template names it ("FSaleXSD.XSReport") and its field names.
struct DesignerDataset {
    QString name;
    QStringList fields;
};

// The datasets and report variables the caller offers. Double-click or Enter
// on a field inserts [dataset."field"], on a variable [variable].
class DesignerDataBrowser : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int TextRole = Qt::UserRole + 1;    // the text an item inserts
    static constexpr int DatasetRole = Qt::UserRole + 2; // the dataset of a field

    explicit DesignerDataBrowser(QWidget* parent = nullptr);
    void setData(const QList<DesignerDataset>& datasets, const QStringList& variables);

    static QString fieldText(const QString& dataset, const QString& field);
    static QString variableText(const QString& variable);
    QTreeWidgetItem* findField(const QString& dataset, const QString& field) const;
    QTreeWidgetItem* findVariable(const QString& variable) const;

Q_SIGNALS:
    // text: what to insert; dataset: the field's dataset, empty for variables.
    void insertRequested(const QString& text, const QString& dataset);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void request(QTreeWidgetItem* item);
};

} // namespace qm::report
