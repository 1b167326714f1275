#include "printing/ui/PrinterCalibrationDialog.h"

#include "core/Prompter.h"
#include "printing/CupsPrintJob.h"
#include "printing/CupsQueue.h"
#include "printing/NoteTemplateStore.h"
#include "printing/PrinterCalibration.h"
#include "printing/ui/SendToPrinter.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "widgets/EnterWalk.h"
#include "widgets/SafetyNet.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

const QString kNoPrinter = QStringLiteral("没有可用的打印机。");

QDoubleSpinBox* MillimetreBox(const char* name, QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setLocale(QLocale::c());
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(-PrinterCalibration::kLimitMm, PrinterCalibration::kLimitMm);
    box->setAlignment(Qt::AlignRight);
    return box;
}

} // namespace

PrinterCalibrationDialog::PrinterCalibrationDialog(Services& services, Options options, QWidget* parent)
    : QDialog(parent), m_services(services), m_options(std::move(options))
{
    setObjectName(QStringLiteral("PrinterCalibrationDialog"));
    setWindowTitle(QStringLiteral("打印机校准"));

    m_printer = new QComboBox(this);
    m_printer->setObjectName(QStringLiteral("cbbPrinter"));
    m_printer->setMinimumWidth(220);
    m_left = MillimetreBox("edtLeft", this);
    m_top = MillimetreBox("edtTop", this);
    auto* hint = new QLabel(QStringLiteral("正数使打印内容向右、向下移动，负数向左、向上移动。先打印校准页，"
                                           "量出十字落在纸上的位置与标注位置之差，再修改数值。"),
                            this);
    hint->setObjectName(QStringLiteral("LabHint"));
    hint->setWordWrap(true);
    m_print = new QPushButton(QStringLiteral("打印校准页"), this);
    m_print->setObjectName(QStringLiteral("btnPrintPage"));
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印机："), m_printer);
    form->addRow(QStringLiteral("右移(毫米)："), m_left);
    form->addRow(QStringLiteral("下移(毫米)："), m_top);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_print);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* root = new QVBoxLayout(this);
    root->addLayout(form);
    root->addWidget(hint);
    root->addLayout(buttons);
    setMinimumWidth(380);

    // Enter walks the boxes, as everywhere in the program; on a button it presses the button.
    for (QWidget* box : {static_cast<QWidget*>(m_printer), static_cast<QWidget*>(m_left), static_cast<QWidget*>(m_top)})
        WalkOnEnter(box);

    const QStringList names = m_options.printerNames ? m_options.printerNames() : CupsQueue::names();
    m_printer->addItems(names);
    int current = int(names.indexOf(m_options.printer));
    if (current < 0 && !names.isEmpty())
        current = std::max(0, int(names.indexOf(CupsQueue(QString()).name())));
    m_printer->setCurrentIndex(current);
    showStored();

    Prompter& prompter = services.prompter();
    connect(m_printer, &QComboBox::currentIndexChanged, this, SafetyNet::guarded(prompter, this, [this] { showStored(); }));
    connect(m_print, &QPushButton::clicked, this, SafetyNet::guarded(prompter, this, [this] { printPage(); }));
    connect(m_save, &QPushButton::clicked, this, SafetyNet::guarded(prompter, this, [this] { save(); }));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_printer->setFocus(Qt::OtherFocusReason);
}

QString PrinterCalibrationDialog::printer() const
{
    return m_printer->currentText();
}

QPointF PrinterCalibrationDialog::offset() const
{
    return {m_left->value(), m_top->value()};
}

void PrinterCalibrationDialog::showStored()
{
    const QPointF stored = PrinterCalibration(m_services.store().folder()).load(printer());
    m_left->setValue(stored.x());
    m_top->setValue(stored.y());
}

bool PrinterCalibrationDialog::printPage()
{
    Prompter& prompter = m_services.prompter();
    if (printer().isEmpty()) {
        prompter.inform(this, kNoPrinter);
        return false;
    }
    if (const auto refused = PrinterCalibration::refusal(offset())) {
        prompter.inform(this, *refused);
        return false;
    }
    // The values in the boxes, stored or not: the page shows what they do.
    CupsPrintJob job(printer(), PrinterCalibrationPage::kTitle);
    job.setOffset(offset());
    job.setTimeout(m_options.jobTimeoutSeconds);
    const std::vector<report::PreparedPage> page{PrinterCalibrationPage::make(m_options.paper, printer(), offset())};
    const PrintOutcome outcome = SendToPrinter(job, prompter, this, [&page](CupsPrintJob& j, QString* error) {
        return j.addPages(page, error);
    });
    if (!outcome.printed())
        return false;
    prompter.inform(this, QStringLiteral("校准页已在打印机“%1”打印。%2").arg(job.queue().name(), outcome.logNote()));
    return true;
}

bool PrinterCalibrationDialog::save()
{
    if (const auto refused = PrinterCalibration(m_services.store().folder()).save(printer(), offset())) {
        m_services.prompter().inform(this, printer().isEmpty() ? kNoPrinter : *refused);
        return false;
    }
    accept();
    return true;
}

PrinterCalibrationDialog* OpenPrinterCalibration(Services& services, QWidget* window, const QString& printer)
{
    PrinterCalibrationDialog::Options options;
    options.printer = printer;
    NoteTemplateStore templates(services.store().templateDatabasePath());
    if (templates.exists()) {
        if (const std::optional<NoteTemplateRow> row = templates.defaultRow(QStringLiteral("A")))
            options.paper = PrinterCalibrationPage::paperOf(row->content);
    }
    auto* dialog = new PrinterCalibrationDialog(services, options, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace qm
