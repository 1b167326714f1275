#pragma once

#include <QDialog>

class QComboBox;
class QRadioButton;

namespace qm {

class Services;
class TFProduct;

// "批量分类": gives the products of the product window's list, all of them
// or the selected ones, one category.
class TFrmProductTypeBatch : public QDialog {
    Q_OBJECT
public:
    TFrmProductTypeBatch(Services& services, TFProduct& products, QWidget* parent = nullptr);

    // "确定(&O)".
    void confirm();

private:
    Services& m_services;
    TFProduct& m_products;
    QComboBox* m_category;
    QRadioButton* m_all;
    QRadioButton* m_selected;
};

} // namespace qm
