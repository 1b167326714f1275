/*
 * Runs the 格式选择 window. One class's note templates are loaded from the template store into an
 * in-memory list model shown in a grid. The prepared note is printed or previewed through
 * NotePrinting with the highlighted template, which is first read again from the store. Key
 * presses in the grid go through handleKey first: Return confirms, and Ctrl+Alt+D and Ctrl+Alt+R
 * delete the template file or run a password-gated developer command. reload refreshes the list
 * after each change and keeps the right row highlighted, and done makes the highlighted template
 * its class's default on the way out.
 */
#include "printing/ui/TFrmSelectReport.h"
#include "widgets/RowListModel.h"

#include "printing/ui/NotePrinting.h"
#include "printing/DeveloperWords.h"
#include "printing/NotePrintSettings.h"
#include "report/ReportTemplate.h"
#include "security/Services.h"
#include "store/DbError.h"
#include "store/Settings.h"
#include "widgets/DataGrid.h"
#include "widgets/GridFooter.h"
#include "widgets/GridTableModel.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlField>
#include <QVBoxLayout>

namespace qm {

// The chooser's rows, held in memory: a class has a dozen templates at most.
class TemplateRowsModel : public RowListModel<NoteTemplateRow> {
public:
    using RowListModel::RowListModel;

protected:
    // Only two columns are set up in the constructor, so every field other than A_ReportName is
    // answered with the remark.
    QVariant value(const NoteTemplateRow& row, const QString& field) const override
    {
        return field == QLatin1String("A_ReportName") ? row.name : row.memo;
    }
};

TFrmSelectReport::TFrmSelectReport(NotePrinting& printing, const QString& className, bool print, QWidget* owner)
    : QDialog(owner), m_printing(printing), m_className(className), m_print(print)
{
    setObjectName(QStringLiteral("TFrmSelectReport"));
    setWindowTitle(QStringLiteral("格式选择"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    Services& services = printing.services();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::StyledPanel);
    top->setAutoFillBackground(true);
    top->setBackgroundRole(QPalette::Base);
    auto* topLayout = new QVBoxLayout(top);
    m_heading = new QLabel(QStringLiteral("通用打印模板设置"), top);
    m_heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    m_heading->setFont(headingFont);
    auto* hint = new QLabel(QStringLiteral("请选择格式后双击或点击“确定”"), top);
    hint->setObjectName(QStringLiteral("Label2"));
    topLayout->addWidget(m_heading);
    topLayout->addWidget(hint);
    layout->addWidget(top);

    // The heading says what the chosen template is for.
    const QString verb = print ? QStringLiteral("打印") : QStringLiteral("预览");
    // For class "A" the heading is the first custom word, then 单, then the verb; any other class
    // reads 对账单打印 or 对账单预览.
    m_heading->setText(className == QLatin1String("A") ? services.words().customWord(1) + QStringLiteral("单") + verb
                                                       : QStringLiteral("对账单") + verb);

    m_model = new TemplateRowsModel(this);
    GridColumn name{QStringLiteral("A_ReportName"), QStringLiteral("名称")};
    name.width = 130;
    GridColumn memo{QStringLiteral("A_Memo"), QStringLiteral("备注")};
    memo.width = 214;
    m_model->setColumns({name, memo});
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (auto* footer = m_grid->findChild<GridFooter*>()) {
        QFont bold = footer->font();
        bold.setBold(true);
        footer->setFont(bold);
    }
    // Lets eventFilter see the grid's key presses before the grid handles them.
    m_grid->installEventFilter(this);
    connect(m_grid, &DataGrid::rowActivated, this, [this] { confirm(); });
    layout->addWidget(m_grid, 1);

    auto* bottom = new QHBoxLayout;
    m_hidePrices = new QCheckBox(QStringLiteral("不显示单价和金额"), this);
    m_hidePrices->setObjectName(QStringLiteral("CheckBox1"));
    m_hideMaker = new QCheckBox(QStringLiteral("不显示制单人"), this);
    m_hideMaker->setObjectName(QStringLiteral("CheckBox2"));
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_cancel->setObjectName(QStringLiteral("BtnCancel"));
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_ok->setDefault(true);
    bottom->addWidget(m_hidePrices);
    bottom->addWidget(m_hideMaker);
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_ok);
    layout->addLayout(bottom);
    connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The check boxes start from the session's saved print settings, and confirm reads them again
    // at every print.
    const NotePrintSettings settings = NotePrintSettings::fromSession(services.settings());
    m_hidePrices->setChecked(settings.hidePrices);
    m_hideMaker->setChecked(settings.hideMaker);

    // No row is current yet, so reload clamps the start to row 0; on an empty list it highlights
    // nothing.
    reload(-1);
    // The default template is highlighted first (the first row when the class has none).
    int start = 0;
    // The first row flagged as default wins; for example, flags false, true, true give row 1.
    for (int i = 0; i < m_model->rows().size(); ++i)
        if (m_model->rows().at(i).isDefault) {
            start = i;
            break;
        }
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(start);
    resize(450, 490); // the ten shipped note templates show without scrolling
    if (owner)
        move(owner->geometry().center() - rect().center());
    m_grid->setFocus();
}

TFrmSelectReport::~TFrmSelectReport() = default;

const QList<NoteTemplateRow>& TFrmSelectReport::rows() const
{
    return m_model->rows();
}

std::optional<NoteTemplateRow> TFrmSelectReport::currentRow() const
{
    const int row = m_grid->currentRow();
    // A current row of -1 (nothing highlighted) or one past the model's rows gives nothing.
    if (row < 0 || row >= m_model->rows().size())
        return std::nullopt;
    return m_model->rows().at(row);
}

void TFrmSelectReport::reload(int keepId)
{
    const int before = m_grid->currentRow();
    QList<NoteTemplateRow> rows;
    if (m_printing.templates().exists())
        rows = m_printing.templates().rows(m_className);
    m_model->setRows(rows);
    m_grid->setFooterText(QStringLiteral("A_ReportName"), QStringLiteral("共%1种格式").arg(rows.size()));
    // A row without keepId as its id leaves the old position, clamped to the new list: position 5
    // in a list now of 3 rows becomes 2. An empty list gives -1, and nothing is highlighted. A row
    // whose id equals keepId overrides the clamp.
    int target = std::min<int>(std::max(before, 0), int(rows.size()) - 1);
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).id == keepId)
            target = i;
    if (target >= 0)
        m_grid->setCurrentRow(target);
}

void TFrmSelectReport::confirm()
{
    const std::optional<NoteTemplateRow> shown = currentRow();
    if (!shown)
        return;
    // The hide flags follow the check boxes at the moment of confirming.
    TemplateAdjustments how;
    how.chooser = true;
    how.hidePrices = m_hidePrices->isChecked();
    how.hideMaker = m_hideMaker->isChecked();
    try {
        // The list may be older than the template: designed, replaced or
        // deleted since, or the file is gone. Print what is stored now.
        std::optional<NoteTemplateRow> row;
        if (m_printing.templates().exists())
            row = m_printing.templates().row(shown->id);
        // A template that is gone from the store is not printed; the reload drops it from the list
        // and the window stays open.
        if (!row) {
            reload(-1);
            return;
        }
        // The row just read from the store is used, not the list's copy; m_print chooses printing
        // over preview.
        m_printing.printWithTemplate(this, *row, how, m_print);
    } catch (const DbError& e) {
        m_printing.services().prompter().error(this, e.message());
    }
}

void TFrmSelectReport::makeHighlightedDefault()
{
    const std::optional<NoteTemplateRow> row = currentRow();
    // Nothing is written when no row is highlighted, when the highlighted row is already the
    // default, or when the store does not exist.
    if (!row || row->isDefault || !m_printing.templates().exists())
        return;
    m_printing.templates().makeDefault(m_className, row->id);
}

void TFrmSelectReport::done(int result)
{
    // done can be reached more than once (OK, cancel, closing the window). m_closed lets the
    // default change happen only on the first call, while QDialog::done still runs every time.
    if (!m_closed) {
        m_closed = true;
        SafetyNet::run(m_printing.services().prompter(), this, [&] {
            makeHighlightedDefault();
        });
    }
    QDialog::done(result);
}

bool TFrmSelectReport::handleKey(QKeyEvent* event)
{
    // Only Ctrl, Alt and Shift are compared, so the keypad flag carried by the numeric pad's Enter
    // does not stop it from confirming.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // This needs exactly Ctrl+Alt; with Shift also held, neither command runs.
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) {
        if (event->key() == Qt::Key_D) {
            deleteTemplateFile();
            return true;
        }
        if (event->key() == Qt::Key_R) {
            developerCommand();
            return true;
        }
    }
    if (mods == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        confirm();
        return true;
    }
    return false;
}

void TFrmSelectReport::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

bool TFrmSelectReport::eventFilter(QObject* watched, QEvent* event)
{
    // The form sees the keys before the grid does.
    if (watched == m_grid && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    // Returning true above keeps the grid from handling a key the form already used.
    return QDialog::eventFilter(watched, event);
}

void TFrmSelectReport::deleteTemplateFile()
{
    QString error;
    const bool deleted = m_printing.templates().deleteFile(&error);
    // The list is reloaded whether or not the delete worked, so it shows what the store holds now.
    reload(-1);
    if (deleted)
        m_printing.services().prompter().inform(this, QStringLiteral("Successful Deleting Files!"));
    else
        m_printing.services().prompter().error(this, QStringLiteral("打印样式文件删除失败：%1").arg(error));
}

void TFrmSelectReport::developerCommand()
{
    Services& services = m_printing.services();
    Settings settings(services.db());
    bool anySet = false;
    // The settings are read in turn, and once one is non-empty the short-circuit skips reading the
    // rest.
    for (int id : {kDesignWordId, kAddWordId, kReplaceWordId, kDeleteWordId})
        anySet = anySet || !settings.text(id).isEmpty();
    // With no developer word set, the command returns before any password is asked.
    if (!anySet)
        return;
    const std::optional<QString> typed =
        services.prompter().askPassword(this, QStringLiteral("密码"), QStringLiteral("请输入开发人员密码："));
    if (!typed)
        return;
    const std::optional<DeveloperWord> word = MatchDeveloperWord(services.db(), *typed);
    // A password that matches no word gives 0, which the switch ignores.
    const int chosen = word ? int(*word) : 0;
    // The highlighted row is read once, before the command runs; design, replace and delete need
    // one, but add does not.
    const std::optional<NoteTemplateRow> row = currentRow();
    SafetyNet::run(services.prompter(), this, [&] {
        switch (chosen) {
        case kDesignWordId:
            if (row)
                m_printing.designTemplate(this, row->id);
            break;
        case kAddWordId:
            importFile(false);
            break;
        case kReplaceWordId:
            if (row)
                importFile(true);
            break;
        case kDeleteWordId:
            if (row) {
                // After the removal, the reload keeps the highlight at the same position, clamped
                // to the shorter list.
                m_printing.templates().remove(row->id);
                reload(-1);
            }
            break;
        default:
            break;
        }
    });
}

QString TFrmSelectReport::chooseFile()
{
    QString file = m_chooseFile ? m_chooseFile()
                                : QFileDialog::getOpenFileName(this, QString(), QString(),
                                                               QStringLiteral("打印模板文件(*.rmf)"));
    if (file.isEmpty())
        return {};
    // A name typed without an extension gets .rmf; for example, notes becomes notes.rmf.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".rmf");
    // A file that does not exist is treated as a cancel: an empty answer and no message.
    return QFileInfo::exists(file) ? file : QString();
}

void TFrmSelectReport::importFile(bool replace)
{
    const QString file = chooseFile();
    if (file.isEmpty())
        return;
    Services& services = m_printing.services();
    const QString word = replace ? QStringLiteral("替换") : QStringLiteral("导入");
    const QString failed = QStringLiteral("打印样式") + word + QStringLiteral("失败！");
    // A file that is no template would only fail later, at every print.
    QFile source(file);
    // The file is parsed as a report template before the store is touched; an unreadable or
    // unparsable file stops here with the failure message.
    if (!source.open(QIODevice::ReadOnly) || !report::ReportTemplate::load(source.readAll())) {
        services.prompter().error(this, failed, QStringLiteral("提示"));
        return;
    }
    // keep ends as the id to highlight: the replaced row's own id, or the id addFromFile returns
    // for the new row.
    int keep = -1;
    try {
        const QString maker = services.operatorSession().name;
        if (replace) {
            keep = currentRow()->id;
            m_printing.templates().replaceFromFile(keep, m_className, file, maker, m_printing.now());
        } else {
            keep = m_printing.templates().addFromFile(m_className, file, maker, m_printing.now());
        }
    } catch (const DbError&) {
        services.prompter().error(this, failed, QStringLiteral("提示"));
        return;
    }
    // The reload highlights the new or replaced template before the success message appears.
    reload(keep);
    services.prompter().inform(this, QStringLiteral("打印样式") + word + QStringLiteral("成功！"));
}

} // namespace qm
