#pragma once

#include "masterdata/ui/PickerWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace qm {

// "产品检索": finds enabled products by code, name, spec, mnemonic code or
// barcode and hands each choice to its target (the note's lines or the
// customer window's pending quotations). A double click, Enter, space or a
// tick box chooses and leaves the window open for the next product; the OK
// button chooses and closes. exec() answers Accepted after the OK button.
class TFrmSelectProduct : public PickerWindow {
    Q_OBJECT
public:
    TFrmSelectProduct(Services& services, ProductPickerTarget& target, QWidget* parent = nullptr);

    // Lists the products for the search box, category and list choice.
    void search();
    // The current row chosen in the given way.
    void choose(ChoiceWay way);
    void clearSearch();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tickClicked(int row);

    ProductPickerTarget& m_target;
    QLineEdit* m_search;
    QComboBox* m_category;
    QRadioButton* m_all;
    QRadioButton* m_bought;
    bool m_shownOnce = false;
};

} // namespace qm
