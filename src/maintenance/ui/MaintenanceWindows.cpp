/*
 * Three dialogs for data upkeep share one pattern: backup to a file, restore from a file, and
 * deletion of business data. Each builds a form with an OK/Cancel row whose OK runs the dialog's
 * own method, does its work under SafetyNet with a WaitShow note up, and writes an exit line in
 * done() on every close. Backup and initialisation call the upkeep functions directly and close
 * whatever the outcome. Restore only checks the file and the other seats here, then hands the
 * chosen file to the caller's request once the dialog has closed. Each WaitShow is scoped so its
 * note and busy cursor are gone before any message box opens.
 */
#include "maintenance/ui/MaintenanceWindows.h"
#include "core/DateDisplay.h"

#include "core/Prompter.h"
#include "maintenance/Backup.h"
#include "maintenance/Upkeep.h"
#include "security/Services.h"
#include "security/ui/RecordWindowUi.h"
#include "store/DataStore.h"
#include "widgets/SafetyNet.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qm {

namespace {

// File filter of both the backup save dialog and the restore open dialog: files ending in .dat.
const QString kBackupFilter = QStringLiteral("备份文件(*.dat)");

// The OK and Cancel buttons of the three windows.
QDialogButtonBox* okCancel(QDialog* dialog, const std::function<void()>& ok)
{
    // OK is wired straight to `ok` rather than to accept(), so the dialog stays open until the
    // callback itself accepts; Cancel rejects. Only these two clicked connections act, since the
    // box's own accepted and rejected signals are left unconnected.
    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* okButton = buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("OkButton"));
    // Default button, so Enter in the path box runs `ok` too.
    okButton->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(okButton, &QPushButton::clicked, dialog, ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

// A "…" button; each dialog connects it to its own browse().
QToolButton* browseButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("BrowseButton"));
    button->setText(QStringLiteral("…"));
    return button;
}

// Success shows the message as information. A failure shows an error, with the detail below a
// blank line when there is one: message "A" and detail "B" give "A\r\n\r\nB", while an empty
// detail gives just "A".
void showOutcome(Prompter& prompter, QWidget* window, const MaintenanceOutcome& outcome)
{
    if (outcome.done) {
        prompter.inform(window, outcome.message);
        return;
    }
    prompter.error(window, outcome.detail.isEmpty() ? outcome.message : outcome.message + QStringLiteral("\r\n\r\n") + outcome.detail);
}

} // namespace

WaitShow::WaitShow(QWidget* over, const QString& text)
{
    // Parented to `over` but flagged as a frameless tool window, so it floats as its own top-level
    // note above that window rather than inside its layout.
    auto* label = new QLabel(text, over, Qt::Tool | Qt::FramelessWindowHint);
    label->setObjectName(QStringLiteral("TFrmWaitShow"));
    label->setWindowTitle(QStringLiteral("请稍后"));
    label->setFrameStyle(QFrame::Panel | QFrame::Raised);
    label->setMargin(16);
    label->adjustSize();
    m_note = label;
    // Centred over the top-level window of `over`: the frame's centre minus the note's own centre
    // gives its top-left corner. With no `over` it stays where the window system puts it.
    if (over)
        m_note->move(over->window()->frameGeometry().center() - m_note->rect().center());
    m_note->show();
    // Busy cursor until the destructor restores it; each WaitShow pushes exactly one override, so
    // nested notes stay balanced.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets the note paint before the caller's blocking work starts, while user input is held back
    // so no click reaches the windows meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

WaitShow::~WaitShow()
{
    QApplication::restoreOverrideCursor();
    // Deleting the note also takes it out of its parent's children, so the parent does not delete
    // it a second time.
    delete m_note;
}

// ---------------------------------------------------------------- backup

TFrmBackupData::TFrmBackupData(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("TFrmBackupData"));
    setWindowTitle(QStringLiteral("数据备份"));
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("BackupPath"));
    // Proposed file: the data folder's backup folder joined with the name BackupFileName gives for
    // the current moment, shown with native separators.
    m_path->setText(QDir::toNativeSeparators(QDir(services.store().folder().backupFolder())
                                                 .filePath(BackupFileName(QDateTime::currentDateTime()))));
    m_path->setMinimumWidth(420);
    QToolButton* browse = browseButton(this);
    connect(browse, &QToolButton::clicked, this, [this] { this->browse(); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("备份路径："), this));
    row->addWidget(m_path, 1);
    row->addWidget(browse);
    auto* root = new QVBoxLayout(this);
    root->addLayout(row);
    root->addWidget(okCancel(this, [this] { backUp(); }));
}

QString TFrmBackupData::path() const
{
    // The box's text, trimmed and back in '/' form; a box holding only spaces gives an empty path.
    return QDir::fromNativeSeparators(m_path->text().trimmed());
}

void TFrmBackupData::browse()
{
    const QString chosen = QFileDialog::getSaveFileName(this, QStringLiteral("备份数据"), path(), kBackupFilter);
    if (!chosen.isEmpty())
        m_path->setText(QDir::toNativeSeparators(chosen));
}

void TFrmBackupData::backUp()
{
    Prompter& prompter = m_services.prompter();
    // No path: the dialog stays open with the cursor in the box.
    if (path().isEmpty()) {
        prompter.inform(this, QStringLiteral("请指定备份文件！"));
        m_path->setFocus();
        return;
    }
    SafetyNet::run(prompter, this, [&] {
        MaintenanceOutcome outcome;
        {
            // Inner block, so the WaitShow ends before showOutcome opens its message box; by then
            // the note is gone and the cursor restored.
            WaitShow wait(this, QStringLiteral("备份数据中，请稍后..."));
            outcome = BackUpDatabase(m_services.store(), path());
        }
        showOutcome(prompter, this, outcome);
    });
    // Reached after any attempt, including one SafetyNet stopped, so the window closes whatever
    // the backup's outcome.
    accept();
}

void TFrmBackupData::done(int result)
{
    // Every close, by OK or Cancel, passes through done(), so the exit line is written once per
    // window whichever way it ends.
    WriteExitLine(m_services, this, QStringLiteral("数据备份"));
    QDialog::done(result);
}

// ---------------------------------------------------------------- restore

TFrmDataRestore::TFrmDataRestore(Services& services, RestoreRequest restore, QWidget* parent)
    : QDialog(parent), m_services(services), m_restore(std::move(restore))
{
    setObjectName(QStringLiteral("TFrmDataRestore"));
    setWindowTitle(QStringLiteral("数据恢复"));
    // Red, word-wrapped warning above the file box.
    auto* warning = new QLabel(QStringLiteral("注意：数据恢复会将当前软件中所有的数据恢复到备份时的状态！请谨慎操作！"), this);
    warning->setWordWrap(true);
    QPalette red = warning->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    warning->setPalette(red);
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("RestoreFile"));
    m_file->setMinimumWidth(420);
    QToolButton* browse = browseButton(this);
    connect(browse, &QToolButton::clicked, this, [this] { this->browse(); });
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("恢复文件："), this));
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    auto* root = new QVBoxLayout(this);
    root->addWidget(warning);
    root->addLayout(row);
    root->addWidget(okCancel(this, [this] { confirm(); }));
}

void TFrmDataRestore::browse()
{
    // Opens in the data folder's backup folder, where the backup dialog proposes its files.
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("数据恢复"),
                                                        m_services.store().folder().backupFolder(), kBackupFilter);
    if (!chosen.isEmpty())
        m_file->setText(QDir::toNativeSeparators(chosen));
}

void TFrmDataRestore::confirm()
{
    Prompter& prompter = m_services.prompter();
    // The chosen name is trimmed and converted to '/' separators before it is checked or handed
    // on.
    const QString file = QDir::fromNativeSeparators(m_file->text().trimmed());
    if (file.isEmpty()) {
        prompter.inform(this, QStringLiteral("请选择一个备份文件！"));
        m_file->setFocus();
        return;
    }
    // Restoring replaces the current data, so the operator must confirm; the question's preset
    // answer is No.
    if (!prompter.confirm(this, QStringLiteral("当前数据将会删除且不可恢复，是否继续恢复数据？"), QStringLiteral("提示"),
                          Prompter::Answer::No))
        return;
    // Everything that can be known before the program lets go of its data
    // is checked here: a refused file leaves the program as it is.
    QString refusal;
    // run() reports whether the block finished; when it did not, the dialog stays open and nothing
    // further is checked.
    const bool ran = SafetyNet::run(prompter, this, [&] {
        WaitShow wait(this, QStringLiteral("恢复数据中，请稍后..."));
        // The file itself is checked first; an empty refusal means it passed.
        refusal = BackupRestore(m_services.store().folder(), m_services.store().connectionSettings()).check(file).refusal;
        // Other programs using the data are looked at only once the file passed, so at most one
        // refusal is shown.
        if (refusal.isEmpty())
            refusal = OtherSeatsRefusal(m_services.store(), QStringLiteral("恢复数据"));
    });
    if (!ran)
        return;
    if (!refusal.isEmpty()) {
        prompter.error(this, refusal);
        return;
    }
    // The dialog closes first, so done() writes its exit line while the store is still in use;
    // only then is the file handed to the restore request.
    accept();
    m_restore(file);
}

void TFrmDataRestore::done(int result)
{
    WriteExitLine(m_services, this, QStringLiteral("数据恢复"));
    QDialog::done(result);
}

// ---------------------------------------------------------------- initialisation

TFrmSysinitialize::TFrmSysinitialize(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("TFrmSysinitialize"));
    setWindowTitle(QStringLiteral("系统初始化"));
    m_notes = new QRadioButton(QStringLiteral("保留基础资料，删除所有有的送货数据。"), this);
    m_notes->setObjectName(QStringLiteral("ScopeNotes"));
    m_all = new QRadioButton(QStringLiteral("删除基础资料以及所有的送货数据。"), this);
    m_all->setObjectName(QStringLiteral("ScopeAll"));
    m_period = new QRadioButton(QStringLiteral("删除指定时间的送货数据。"), this);
    m_period->setObjectName(QStringLiteral("ScopePeriod"));
    // Notes only is the starting choice, and the period's dates stay disabled with it.
    m_notes->setChecked(true);
    const QDate today = QDate::currentDate();
    // Proposed period: the whole current year, 1 January to 31 December.
    m_from = new QDateEdit(QDate(today.year(), 1, 1), this);
    m_from->setObjectName(QStringLiteral("FromDate"));
    m_to = new QDateEdit(QDate(today.year(), 12, 31), this);
    m_to->setObjectName(QStringLiteral("ToDate"));
    // Both date boxes use the program's short date format and stay disabled until the period scope
    // is picked.
    for (QDateEdit* d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(DateDisplay::shortFormat());
        d->setEnabled(false);
    }
    // Follows the period button both ways: choosing another scope disables the dates again.
    connect(m_period, &QRadioButton::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });
    auto* dates = new QHBoxLayout;
    dates->addSpacing(24);
    dates->addWidget(new QLabel(QStringLiteral("送货日期："), this));
    dates->addWidget(m_from);
    dates->addWidget(new QLabel(QStringLiteral("至"), this));
    dates->addWidget(m_to);
    dates->addStretch();
    auto* box = new QGroupBox(this);
    auto* options = new QVBoxLayout(box);
    options->addWidget(m_notes);
    options->addWidget(m_all);
    options->addWidget(m_period);
    options->addLayout(dates);
    auto* note = new QLabel(QStringLiteral("删除前自动备份当前数据；用户、权限、参数、编号规则、公司信息和打印样式不受影响。"), this);
    note->setWordWrap(true);
    auto* root = new QVBoxLayout(this);
    root->addWidget(box);
    root->addWidget(note);
    root->addWidget(okCancel(this, [this] { run(); }));
}

void TFrmSysinitialize::run()
{
    Prompter& prompter = m_services.prompter();
    if (!prompter.confirm(this, QStringLiteral("您确定要删除选中项目中的数据吗？"), QStringLiteral("询问"),
                          Prompter::Answer::No))
        return;
    // Period is tested first, then all; with neither checked the scope is notes only.
    const InitialiseScope scope = m_period->isChecked() ? InitialiseScope::NotesOfPeriod
        : m_all->isChecked()                            ? InitialiseScope::NotesAndMasterData
                                                        : InitialiseScope::Notes;
    SafetyNet::run(prompter, this, [&] {
        MaintenanceOutcome outcome;
        {
            WaitShow wait(this, QStringLiteral("删除数据中，请稍后..."));
            // The dates go along for every scope; Upkeep.h describes them as the period used by
            // NotesOfPeriod.
            outcome = InitialiseData(m_services.store(), scope, m_from->date(), m_to->date());
        }
        // A successful run that took a backup names that backup under the message.
        if (outcome.done && !outcome.safetyBackup.isEmpty())
            outcome.message += QStringLiteral("\r\n\r\n删除前的数据已备份为：\r\n") + outcome.safetyBackup;
        showOutcome(prompter, this, outcome);
    });
    // Closes after any attempt, as the backup window does.
    accept();
}

void TFrmSysinitialize::done(int result)
{
    WriteExitLine(m_services, this, QStringLiteral("系统初始化"));
    QDialog::done(result);
}

} // namespace qm
