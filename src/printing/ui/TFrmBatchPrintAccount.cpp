/*
 * Builds the batch statement dialog: a template box, all-or-chosen customer mode, a read-only
 * customer code box filled through TFrmCustomerSelect, a date range with a period shortcut combo,
 * three mutually exclusive status boxes and hide-prices. The starting dates and status come from
 * the caller's ReportCondition, and this month's range fills any invalid date. confirm gathers
 * everything into a BatchStatementRequest, lets the request refuse itself, checks the template,
 * and passes the request to NotePrinting::printStatements. The two ShowBatchStatements functions
 * open the window through NotePrinting; the second does so only when the ListPrintCommands pointer
 * is really a NotePrinting.
 */
#include "printing/ui/TFrmBatchPrintAccount.h"

#include "core/DateDisplay.h"
#include "core/Prompter.h"
#include "masterdata/ui/TFrmCustomerSelect.h"
#include "notes/NoteFinder.h"
#include "notes/NotePeriod.h"
#include "printing/BatchStatementPrint.h"
#include "printing/NotePrintSettings.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/TemplateChoiceBox.h"
#include "security/Services.h"
#include "store/Settings.h"
#include "widgets/SafetyNet.h"
#include "widgets/WindowActions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace qm {

TFrmBatchPrintAccount::TFrmBatchPrintAccount(NotePrinting& printing, const ReportCondition& start, QWidget* parent)
    : QDialog(parent), m_printing(printing), m_start(start)
{
    setObjectName(QStringLiteral("FrmBatchPrintAccount"));
    setWindowTitle(QStringLiteral("批量打印对账单"));
    Services& services = printing.services();

    m_template = new TemplateChoiceBox(printing, QStringLiteral("B"), 1082, this);
    QLayout* templateRow = m_template->withLabel();

    auto* modeBox = new QGroupBox(QStringLiteral("批量打印模式"), this);
    m_allMode = new QRadioButton(QStringLiteral("按所有客户"), modeBox);
    m_allMode->setObjectName(QStringLiteral("rbAll"));
    m_allMode->setChecked(true);
    m_chosenMode = new QRadioButton(QStringLiteral("按指定客户"), modeBox);
    m_chosenMode->setObjectName(QStringLiteral("rbChosen"));
    auto* modeLayout = new QHBoxLayout(modeBox);
    modeLayout->addWidget(m_allMode);
    modeLayout->addWidget(m_chosenMode);

    m_customerGroup = new QGroupBox(QStringLiteral("指定客户"), this);
    m_customerGroup->setObjectName(QStringLiteral("gbCustomers"));
    m_customers = new QLineEdit(m_customerGroup);
    m_customers->setObjectName(QStringLiteral("edtClients"));
    m_customers->setReadOnly(true);
    // The tooltip mirrors the code list, so a list wider than the box can still be read.
    connect(m_customers, &QLineEdit::textChanged, m_customers,
            [this](const QString& text) { m_customers->setToolTip(text); });
    m_pick = new QPushButton(QStringLiteral("..."), m_customerGroup);
    m_pick->setObjectName(QStringLiteral("btnClients"));
    m_pick->setFixedWidth(28);
    auto* customerLayout = new QHBoxLayout(m_customerGroup);
    auto* customerLabel = new QLabel(QStringLiteral("客户编号："), m_customerGroup);
    customerLabel->setBuddy(m_customers);
    customerLayout->addWidget(customerLabel);
    customerLayout->addWidget(m_customers, 1);
    customerLayout->addWidget(m_pick);

    auto* rangeGroup = new QGroupBox(QStringLiteral("统计范围"), this);
    m_from = new QDateEdit(rangeGroup);
    m_from->setObjectName(QStringLiteral("dtpFrom"));
    m_to = new QDateEdit(rangeGroup);
    m_to->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateDisplay::shortFormat());
    }
    // Each date falls back on its own: a valid start.from with an invalid start.to gives
    // start.from up to this month's range end.
    const DateRange month = PeriodRange(NotePeriod::ThisMonth);
    m_from->setDate(start.from.isValid() ? start.from : month.from);
    m_to->setDate(start.to.isValid() ? start.to : month.to);
    m_period = new QComboBox(rangeGroup);
    m_period->setObjectName(QStringLiteral("cbbPeriod"));
    m_period->setToolTip(QStringLiteral("点击刷新当前时间段"));
    // The caption item has no data, so activating it leaves the dates alone; NotePeriod::All is
    // left out of the list.
    m_period->addItem(QStringLiteral("时段选择"));
    for (NotePeriod p : AllNotePeriods())
        if (p != NotePeriod::All)
            m_period->addItem(NotePeriodCaption(p), int(p));
    // activated fires even when the same item is picked again, so picking the shown period
    // reapplies its dates, as the tooltip promises.
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        const QVariant p = m_period->itemData(index);
        if (!p.isValid())
            return;
        const DateRange range = PeriodRange(NotePeriod(p.toInt()));
        m_from->setDate(range.from);
        m_to->setDate(range.to);
    });
    auto* rangeLayout = new QHBoxLayout(rangeGroup);
    auto* dateLabel = new QLabel(QStringLiteral("日期："), rangeGroup);
    dateLabel->setBuddy(m_from);
    rangeLayout->addWidget(dateLabel);
    rangeLayout->addWidget(m_from);
    rangeLayout->addWidget(new QLabel(QStringLiteral("至"), rangeGroup));
    rangeLayout->addWidget(m_to);
    rangeLayout->addWidget(m_period);

    auto* statusRow = new QHBoxLayout;
    m_printed = new QCheckBox(QStringLiteral("已打印"), this);
    m_printed->setObjectName(QStringLiteral("chkPrinted"));
    m_signed = new QCheckBox(QStringLiteral("已签回"), this);
    m_signed->setObjectName(QStringLiteral("chkSigned"));
    m_paid = new QCheckBox(QStringLiteral("已收款"), this);
    m_paid->setObjectName(QStringLiteral("chkPaid"));
    // start.status is a single value, so at most one box starts ticked; ReportStatus::Any leaves
    // all three clear.
    m_printed->setChecked(start.status == ReportStatus::Printed);
    m_signed->setChecked(start.status == ReportStatus::Signed);
    m_paid->setChecked(start.status == ReportStatus::Paid);
    // One status at a time: ticking one clears the others; none is ticked
    // for every note that is not void.
    for (QCheckBox* box : {m_printed, m_signed, m_paid}) {
        statusRow->addWidget(box);
        // clicked fires only on operator clicks, not on setChecked, so clearing the others does
        // not call back in; unticking the ticked box leaves none ticked, read as Any.
        connect(box, &QCheckBox::clicked, this, [this, box](bool checked) {
            if (!checked)
                return;
            for (QCheckBox* other : {m_printed, m_signed, m_paid})
                if (other != box)
                    other->setChecked(false);
        });
    }
    m_hidePrices = new QCheckBox(QStringLiteral("不显示价格"), this);
    m_hidePrices->setObjectName(QStringLiteral("chkHidePrices"));
    m_hidePrices->setChecked(NotePrintSettings::fromSession(services.settings()).hidePrices);
    statusRow->addStretch(1);
    statusRow->addWidget(m_hidePrices);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* clear = buttons->addButton(QStringLiteral("清除(&D)"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("BtnClear"));
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Clear only empties the customer box; dates, status and mode stay.
    connect(clear, &QPushButton::clicked, m_customers, &QLineEdit::clear);
    connect(ok, &QPushButton::clicked, this, SafetyNet::guarded(services.prompter(), this, [this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The picker runs under SafetyNet::guarded like OK, with this dialog as parent.
    connect(m_pick, &QPushButton::clicked, this,
            SafetyNet::guarded(services.prompter(), this, [this] { pickCustomers(); }));
    // Connecting only the chosen radio covers both switches, since the exclusive pair toggles
    // together.
    connect(m_chosenMode, &QRadioButton::toggled, this, [this] { applyMode(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(templateRow);
    layout->addWidget(modeBox);
    layout->addWidget(m_customerGroup);
    layout->addWidget(rangeGroup);
    layout->addLayout(statusRow);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    applyMode();
}

// In all-customers mode the group is disabled but its text stays, and confirm still passes it in
// request.customerBox.
void TFrmBatchPrintAccount::applyMode()
{
    const bool chosen = m_chosenMode->isChecked();
    m_customerGroup->setEnabled(chosen);
    if (chosen)
        m_customers->setFocus();
}

// Maps the ticked box to a ReportStatus; the click handler keeps at most one ticked, and none
// means Any.
ReportStatus TFrmBatchPrintAccount::status() const
{
    if (m_printed->isChecked())
        return ReportStatus::Printed;
    if (m_signed->isChecked())
        return ReportStatus::Signed;
    if (m_paid->isChecked())
        return ReportStatus::Paid;
    return ReportStatus::Any;
}

void TFrmBatchPrintAccount::pickCustomers()
{
    TFrmCustomerSelect picker(m_printing.services(), this);
    // The hook must return the dialog result as exec would; anything other than Accepted adds
    // nothing.
    const int result = m_pickerShown ? m_pickerShown(picker) : picker.exec();
    if (result != QDialog::Accepted)
        return;
    // Codes are appended to what the box already holds; a code for which AppendChosenNoteNumber
    // returns no value leaves the text as it was.
    QString box = m_customers->text();
    for (const QSqlRecord& customer : picker.chosenCustomers())
        if (const auto appended = AppendChosenNoteNumber(box, customer.value(QStringLiteral("code")).toString()))
            box = *appended;
    // The text is set once, after all codes are added, so the tooltip slot runs a single time.
    m_customers->setText(box);
}

void TFrmBatchPrintAccount::confirm()
{
    Services& services = m_printing.services();
    BatchStatementRequest request;
    // The request carries both the mode and the box text; the request's own refusal rule decides
    // whether an empty box is acceptable.
    request.chosenCustomers = m_chosenMode->isChecked();
    request.customerBox = m_customers->text();
    request.condition.from = m_from->date();
    request.condition.to = m_to->date();
    request.condition.status = status();
    // An operator who may see only his own notes sees only their statements.
    if (services.operatorSession().lookSelf)
        request.condition.ownNotesOf = services.operatorSession().name;
    request.hidePrices = m_hidePrices->isChecked();
    // Focus goes to the customer box whatever the refusal message says.
    if (const auto refusal = request.refusal()) {
        services.prompter().inform(this, *refusal);
        m_customers->setFocus();
        return;
    }
    // The template is checked only after the request passes, so request errors come first.
    const std::optional<NoteTemplateRow> row = m_template->chosen();
    if (!row) {
        services.prompter().inform(this, kNoTemplateMessage);
        return;
    }
    m_printing.printStatements(this, *row, request);
}

// Goes straight to NotePrinting, which opens the statement window.
void ShowBatchStatements(QWidget* parent, NotePrinting& printing, const ReportCondition& start)
{
    printing.openStatementWindow(parent, start);
}

void ShowBatchStatements(QWidget* parent, Services& services, ListPrintCommands* printing,
                         const ReportCondition& start)
{
    // A null pointer or any other ListPrintCommands type fails the cast and only gets the
    // not-yet-open message.
    if (auto* notes = dynamic_cast<NotePrinting*>(printing)) {
        notes->openStatementWindow(parent, start);
        return;
    }
    services.prompter().inform(parent, NotYetOpenMessage(QStringLiteral("批量打印对账单")));
}

} // namespace qm
