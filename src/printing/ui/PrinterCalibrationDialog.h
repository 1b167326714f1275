#pragma once

#include "printing/PrinterCalibrationPage.h"

#include <QDialog>
#include <QSizeF>
#include <QStringList>

#include <functional>

class QComboBox;
class QDoubleSpinBox;
class QPushButton;

namespace qm {

class Services;

// "打印机校准": how far one printer of this seat moves the print. The printer
// box lists the printing system's queues; the two boxes show the chosen
// printer's stored offset. "打印校准页" prints the calibration page on that
// printer with the values in the boxes (not yet stored) and says how the job
// ended; "保存" stores them and closes; "取消" and Esc close the dialog only.
class PrinterCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    struct Options {
        QString printer;                                   // chosen at first; empty or not listed: the default queue
        QSizeF paper = PrinterCalibrationPage::kFormSize;  // the calibration page's size
        std::function<QStringList()> printerNames;         // default: the printing system's queues
        int jobTimeoutSeconds = 120;
    };

    PrinterCalibrationDialog(Services& services, Options options, QWidget* parent = nullptr);

    QString printer() const;
    QPointF offset() const;

    // "打印校准页": true when the page printed.
    bool printPage();
    // "保存": true when stored (the dialog then closes).
    bool save();

private:
    void showStored();

    Services& m_services;
    Options m_options;
    QComboBox* m_printer = nullptr;
    QDoubleSpinBox* m_left = nullptr;
    QDoubleSpinBox* m_top = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
};

// Opens the dialog over `window` (window-modal, deleted when closed), the
// printer chosen, the page at the size of the default note template.
// Throws DbError when the template file cannot be read.
PrinterCalibrationDialog* OpenPrinterCalibration(Services& services, QWidget* window, const QString& printer);

} // namespace qm
