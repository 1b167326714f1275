#pragma once

#include "notes/NotePeriod.h"
#include "notes/PriceSources.h"

#include <QDialog>
#include <QMap>
#include <optional>
#include <vector>

class QAction;
class QActionGroup;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qm {

class DataGrid;
class PriceHistoryModel;
class Services;

// "历史价格选择": the prices a product was sold at on earlier notes, of this
// customer or of everybody, over a period; the operator takes one for the line.
class TFrmOldPriceSelect : public QDialog {
    Q_OBJECT
public:
    TFrmOldPriceSelect(Services& services, const QString& itemCode, const QString& customerCode,
                       const QString& productName = QString(), QWidget* parent = nullptr,
                       const QDate& today = QDate::currentDate());
    ~TFrmOldPriceSelect() override;

    // The price of the row confirmed; nothing when cancelled, when the list
    // was empty or when the row had no price (an empty price is not 0: the
    // line keeps the price it has).
    std::optional<double> chosenPrice() const;
    // The whole row confirmed, for TakeHistoryPrice.
    std::optional<PriceHistoryRow> chosenRow() const { return m_chosen; }

    // "检索(&F)". False after a database message.
    bool search();
    void choosePeriod(NotePeriod period);
    PriceHistoryQuery currentQuery() const;
    int rowCount() const;
    DataGrid* grid() const { return m_grid; }
    // "确定(&O)", double-click, Enter or Space in the list.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Services& m_services;
    QString m_itemCode;
    QString m_customerCode;
    QDate m_today;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QToolButton* m_periodButton;
    QActionGroup* m_periods;
    QMap<NotePeriod, QAction*> m_periodItems;
    QRadioButton* m_currentCustomer;
    QRadioButton* m_allCustomers;
    DataGrid* m_grid;
    PriceHistoryModel* m_model;
    std::optional<PriceHistoryRow> m_chosen;
};

} // namespace qm
