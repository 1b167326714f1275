#pragma once

#include "masterdata/ui/MasterRecordWindow.h"

class QLabel;

namespace qm {

// "产品资料管理": the products, their pictures, the prices quoted for each,
// and the batch change of their category.
class TFProduct : public MasterRecordWindow {
    Q_OBJECT
public:
    explicit TFProduct(Services& services, QWidget* parent = nullptr);

    // Where the browse button gets a picture file (default: a file chooser).
    void setPictureChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    QLabel* picturePreview() const { return PicPreview; }
    // The preview's double click.
    void previewDoubleClicked();
    // "批量修改类别".
    void batchCategory();

protected:
    QList<GridColumn> listColumns() const override;
    QList<GridColumn> quotationColumns() const override;
    void pickForQuotations() override;
    void opened() override;
    void recordShown(const MasterRecord& record) override;
    void modeChangedExtra(bool editing) override;
    void addGridMenuItems() override;

private:
    void choosePicture();
    void showPicture(const QString& path);

    std::function<QString()> m_chooser;
    QLabel* PicPreview = nullptr;
    QString m_picturePath; // the file shown; empty when none
};

} // namespace qm
