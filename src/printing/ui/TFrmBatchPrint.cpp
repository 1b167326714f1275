/*
 * Builds the batch note printing dialog and turns its choices into one call on NotePrinting. The
 * constructor lays out the template box, the range and list modes with their number boxes and pick
 * buttons, the blank-form options and the hide-prices box, and wires them so applyMode re-enables
 * widgets whenever the mode or the blank box changes. The pick buttons, and any key typed into the
 * read-only list box, open TFrmSaleFindSelect on the target line edit, either through the settable
 * hook or modally. confirm sends blank forms to printBlankForms; otherwise it checks a
 * BatchNoteSelection, resolves it to note codes through the database and hands them to printBatch.
 */
#include "printing/ui/TFrmBatchPrint.h"

#include "core/Prompter.h"
#include "notes/ui/TFrmSaleFindSelect.h"
#include "printing/BatchNotePrint.h"
#include "printing/NotePrintSettings.h"
#include "printing/ui/NotePrinting.h"
#include "printing/ui/TemplateChoiceBox.h"
#include "security/Services.h"
#include "store/Settings.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qm {

namespace {

// All three pick buttons share the "..." caption and the 28-pixel width; only the object name
// (btnStart, btnEnd, btnCodes) tells them apart.
QPushButton* pickButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedWidth(28);
    return button;
}

} // namespace

// Both range boxes start at currentCode, so an untouched range prints just the note the caller
// showed; m_marked is later copied into the print completion.
TFrmBatchPrint::TFrmBatchPrint(NotePrinting& printing, const QString& currentCode,
                               NotePrintCommands::MarkedHandler marked, QWidget* parent)
    : QDialog(parent), m_printing(printing), m_currentCode(currentCode), m_marked(std::move(marked))
{
    setObjectName(QStringLiteral("FrmBatchPrint"));
    setWindowTitle(QStringLiteral("批量打印"));
    Services& services = printing.services();

    m_template = new TemplateChoiceBox(printing, QStringLiteral("A"), 1081, this);
    QLayout* templateRow = m_template->withLabel();

    auto* modeBox = new QGroupBox(QStringLiteral("批量打印模式"), this);
    m_modeGroup = modeBox;
    m_rangeMode = new QRadioButton(QStringLiteral("按单号范围"), modeBox);
    m_rangeMode->setObjectName(QStringLiteral("rbRange"));
    m_rangeMode->setChecked(true);
    m_listMode = new QRadioButton(QStringLiteral("按指定单号"), modeBox);
    m_listMode->setObjectName(QStringLiteral("rbList"));
    auto* modeLayout = new QHBoxLayout(modeBox);
    modeLayout->addWidget(m_rangeMode);
    modeLayout->addWidget(m_listMode);

    auto* rangeBox = new QGroupBox(QStringLiteral("单号范围"), this);
    rangeBox->setObjectName(QStringLiteral("gbRange"));
    m_rangeGroup = rangeBox;
    // From and to are both prefilled with currentCode, e.g. "X" to "X", a one-note range.
    m_from = new QLineEdit(currentCode, rangeBox);
    m_from->setObjectName(QStringLiteral("edtStart"));
    m_to = new QLineEdit(currentCode, rangeBox);
    m_to->setObjectName(QStringLiteral("edtEnd"));
    m_pickFrom = pickButton("btnStart", rangeBox);
    m_pickTo = pickButton("btnEnd", rangeBox);
    auto* rangeLayout = new QGridLayout(rangeBox);
    rangeLayout->addWidget(new QLabel(QStringLiteral("起始编号："), rangeBox), 0, 0);
    rangeLayout->addWidget(m_from, 0, 1);
    rangeLayout->addWidget(m_pickFrom, 0, 2);
    rangeLayout->addWidget(new QLabel(QStringLiteral("结束编号："), rangeBox), 1, 0);
    rangeLayout->addWidget(m_to, 1, 1);
    rangeLayout->addWidget(m_pickTo, 1, 2);

    auto* listBox = new QGroupBox(QStringLiteral("指定单号"), this);
    listBox->setObjectName(QStringLiteral("gbList"));
    m_listGroup = listBox;
    m_list = new QLineEdit(listBox);
    m_list->setObjectName(QStringLiteral("edtCodes"));
    // The list box only changes through the finder: it is read-only, and the event filter turns
    // typed keys into a finder call.
    m_list->setReadOnly(true);
    m_list->installEventFilter(this);
    // The tooltip follows the text, so a list longer than the box can still be read in full.
    connect(m_list, &QLineEdit::textChanged, m_list, [this](const QString& text) { m_list->setToolTip(text); });
    m_pickList = pickButton("btnCodes", listBox);
    auto* listLayout = new QHBoxLayout(listBox);
    listLayout->addWidget(new QLabel(QStringLiteral("单据编号："), listBox));
    listLayout->addWidget(m_list, 1);
    listLayout->addWidget(m_pickList);

    auto* blankGroup = new QGroupBox(this);
    m_blank = new QCheckBox(QStringLiteral("打印空白报表"), blankGroup);
    m_blank->setObjectName(QStringLiteral("chkBlank"));
    m_blankNumbers = new QCheckBox(QStringLiteral("空白报表中打印单据编号"), blankGroup);
    m_blankNumbers->setObjectName(QStringLiteral("chkBlankCode"));
    m_copies = new QSpinBox(blankGroup);
    m_copies->setObjectName(QStringLiteral("edtCopies"));
    // The spin box range matches the 1-999 given in the label, so no copy count outside it reaches
    // printBlankForms.
    m_copies->setRange(1, 999);
    m_copies->setValue(1);
    m_copiesLabel = new QLabel(QStringLiteral("打印份数(1-999)："), blankGroup);
    m_copiesLabel->setBuddy(m_copies);
    auto* blankLayout = new QGridLayout(blankGroup);
    blankLayout->addWidget(m_blank, 0, 0);
    blankLayout->addWidget(m_blankNumbers, 0, 1, 1, 2);
    blankLayout->addWidget(m_copiesLabel, 1, 0);
    blankLayout->addWidget(m_copies, 1, 1);
    blankLayout->setColumnStretch(2, 1);

    m_hidePrices = new QCheckBox(QStringLiteral("不显示价格"), this);
    m_hidePrices->setObjectName(QStringLiteral("chkHidePrices"));
    // The box starts from the session's hide-prices setting; confirm reads the box, not the
    // setting.
    m_hidePrices->setChecked(NotePrintSettings::fromSession(services.settings()).hidePrices);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* clear = buttons->addButton(QStringLiteral("清除(&D)"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("BtnClear"));
    QPushButton* ok = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));

    // Clear empties only the three number boxes; mode, blank options, copies and template stay as
    // they are.
    connect(clear, &QPushButton::clicked, this, [this] {
        m_from->clear();
        m_to->clear();
        m_list->clear();
    });
    // OK runs confirm wrapped by SafetyNet::guarded with the prompter and this dialog; Cancel
    // rejects at once.
    connect(ok, &QPushButton::clicked, this, SafetyNet::guarded(services.prompter(), this, [this] { confirm(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the range radio is connected: the two radios are exclusive within one group box, so
    // switching to list also toggles the range radio.
    connect(m_rangeMode, &QRadioButton::toggled, this, [this] { applyMode(); });
    connect(m_blank, &QCheckBox::toggled, this, [this] { applyMode(); });
    // The numbers match pick's targets: 1 start box, 2 end box, 3 list box.
    connect(m_pickFrom, &QPushButton::clicked, this, [this] { pick(1); });
    connect(m_pickTo, &QPushButton::clicked, this, [this] { pick(2); });
    connect(m_pickList, &QPushButton::clicked, this, [this] { pick(3); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(templateRow);
    layout->addWidget(modeBox);
    layout->addWidget(rangeBox);
    layout->addWidget(listBox);
    layout->addWidget(blankGroup);
    layout->addWidget(m_hidePrices);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    // Run once here so the starting state (range mode, blank off) enables only the range boxes and
    // focuses the start box.
    applyMode();
}

void TFrmBatchPrint::applyMode()
{
    // Blank forms print no notes: the choice of notes and the prices rest
    // until blank printing is cleared again.
    const bool blank = m_blank->isChecked();
    m_blankNumbers->setEnabled(blank);
    m_copiesLabel->setEnabled(blank);
    m_copies->setEnabled(blank);
    // With blank on, the mode radios and hide-prices are disabled, because blank forms ignore
    // them.
    m_modeGroup->setEnabled(!blank);
    m_hidePrices->setEnabled(!blank);
    const bool range = m_rangeMode->isChecked();
    m_rangeGroup->setEnabled(!blank && range);
    m_listGroup->setEnabled(!blank && !range);
    // The range widgets follow the same rule as their group box; e.g. blank off in list mode gives
    // range false, so these four are disabled while the list box and its button are enabled.
    for (QWidget* w : {static_cast<QWidget*>(m_from), static_cast<QWidget*>(m_to), static_cast<QWidget*>(m_pickFrom),
                       static_cast<QWidget*>(m_pickTo)})
        w->setEnabled(!blank && range);
    m_list->setEnabled(!blank && !range);
    m_pickList->setEnabled(!blank && !range);
    // Focus goes to the copy count for blank forms, otherwise to the first box of the active mode.
    if (blank)
        m_copies->setFocus();
    else
        (range ? m_from : m_list)->setFocus();
}

// Only m_list has this filter installed; keys reach the finder only while the list box is enabled,
// which applyMode allows just in list mode without blank.
bool TFrmBatchPrint::eventFilter(QObject* watched, QEvent* event)
{
    // Any key in the list box opens the finder to add a number; Tab and
    // Escape keep moving on and closing as everywhere.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->isEnabled()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && key != Qt::Key_Escape) {
            // Returning true consumes the key, so it never reaches the read-only box.
            pick(3);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmBatchPrint::pick(int target)
{
    // Targets 1 and 2 pick the start and end boxes; any other value falls back to the list box.
    QLineEdit* box = target == 1 ? m_from : (target == 2 ? m_to : m_list);
    // The finder lives on the stack and is destroyed when pick returns, so the m_finderShown hook
    // must be done with it before it returns.
    TFrmSaleFindSelect finder(m_printing.services(), target, box, this);
    if (m_finderShown)
        m_finderShown(finder);
    else
        finder.exec();
}

void TFrmBatchPrint::confirm()
{
    Services& services = m_printing.services();
    // Blank forms need only a template; mode, number boxes and hide-prices are not read on this
    // path.
    if (m_blank->isChecked()) {
        const std::optional<NoteTemplateRow> row = m_template->chosen();
        if (!row) {
            services.prompter().inform(this, kNoTemplateMessage);
            return;
        }
        m_printing.printBlankForms(this, *row, m_copies->value(), m_blankNumbers->isChecked());
        return;
    }
    // For notes, the selection is checked before the template, so a bad range or list is reported
    // even when no template is chosen.
    BatchNoteSelection selection;
    selection.mode = m_rangeMode->isChecked() ? BatchNoteSelection::Mode::Range : BatchNoteSelection::Mode::List;
    selection.from = m_from->text();
    selection.to = m_to->text();
    selection.list = m_list->text();
    // The refusal names the box at fault; focus goes to From or To as named, and any other box
    // value focuses the list box.
    if (const auto refusal = selection.refusal()) {
        services.prompter().inform(this, refusal->message);
        using Box = BatchNoteSelection::Box;
        (refusal->box == Box::From ? m_from : (refusal->box == Box::To ? m_to : m_list))->setFocus();
        return;
    }
    const std::optional<NoteTemplateRow> row = m_template->chosen();
    if (!row) {
        services.prompter().inform(this, kNoTemplateMessage);
        return;
    }
    // Codes are resolved from the database at the moment of confirming, not when the boxes were
    // filled.
    const QStringList codes = SelectBatchNotes(services.db(), selection);
    // Copies taken by value, so the completion lambda holds no pointer to this dialog.
    const QString current = m_currentCode;
    const NotePrintCommands::MarkedHandler marked = m_marked;
    m_printing.printBatch(this, *row, codes, m_hidePrices->isChecked(), [marked, current] {
        // marked may be empty; when set, it gets the note the window showed, not the printed
        // codes.
        if (marked)
            marked(current);
    });
}

} // namespace qm
