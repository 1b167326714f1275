#pragma once

#include <QDialog>
#include <memory>

class QLineEdit;

namespace qm {

class DataGrid;
class GridLayoutStore;
class LazySqlModel;
class PhraseTree;
class Services;

// "短信模板检索": picks a phrase by type or by searching its text; OK or a
// double click closes with the whole text of the current phrase.
class TFrmSMSPhraseFilter : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSMSPhraseFilter(Services& services, QWidget* parent = nullptr);
    ~TFrmSMSPhraseFilter() override;

    PhraseTree* tree() const { return m_tree; }
    DataGrid* grid() const { return m_grid; }
    QLineEdit* search() const { return m_search; }
    void choose();
    QString chosenText() const { return m_chosen; }

protected:
    void done(int result) override;

private:
    void list(const QString& type);

    Services& m_services;
    PhraseTree* m_tree;
    QLineEdit* m_search;
    DataGrid* m_grid;
    LazySqlModel* m_model;
    std::unique_ptr<GridLayoutStore> m_layouts;
    QString m_chosen;
};

} // namespace qm
