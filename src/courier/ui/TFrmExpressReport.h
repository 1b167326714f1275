#pragma once

#include "printing/NoteTemplateStore.h"

#include <QDialog>

#include <functional>
#include <optional>

namespace qm {

class CourierBillsModel;
class CourierPrintData;
class DataGrid;
class NotePrinting;
class Services;

// "快递单打印": the courier-bill templates, one per carrier form; the chosen
// one previewed, printed or designed over the note that opened the window,
// brought in from or written out to a ".rmf" file, removed or remarked.
// The bill highlighted when the window closes is highlighted first the
// next time.
class TFrmExpressReport : public QDialog {
    Q_OBJECT
public:
    // `data` holds the courier datasets of the prepared note (the note's own
    // are kept by `printing`).
    TFrmExpressReport(Services& services, NotePrinting& printing, const CourierPrintData& data,
                      QWidget* parent = nullptr);
    ~TFrmExpressReport() override;

    DataGrid* grid() const { return m_grid; }
    std::optional<ListTemplateRow> currentRow() const;

    // The buttons.
    void newBill();
    void preview();
    void print();
    void design();
    void importBill();
    void exportBill();
    void removeBill();
    void editRemark();

    // Where import reads (default: an open dialog) and export writes
    // (default: a save dialog given the proposed name); empty is a cancel.
    void setOpenFileChooser(std::function<QString()> chooser) { m_chooseOpen = std::move(chooser); }
    void setSaveFileChooser(std::function<QString(const QString& proposed)> chooser)
    {
        m_chooseSave = std::move(chooser);
    }

    void done(int result) override;

private:
    void reload(int selectId);
    void output(bool print);
    void openDesigner(const ListTemplateRow& row);

    Services& m_services;
    NotePrinting& m_printing;
    const CourierPrintData& m_data;
    DataGrid* m_grid = nullptr;
    CourierBillsModel* m_model = nullptr;
    std::function<QString()> m_chooseOpen;
    std::function<QString(const QString&)> m_chooseSave;
};

} // namespace qm
