/*
 * Lets the user pick one stored phrase. A type tree sits on the left, a read-only single-row grid
 * on the right, and a search line above. A type from the tree, or an emptied search line, lists by
 * type through listQuery. Any other search text runs searchQuery instead. choose reads the whole
 * text of the current row's phrase by its id and accepts. The grid's column layout is restored
 * from the config file at start and saved under the same section on every close.
 */
#include "messaging/ui/TFrmSMSPhraseFilter.h"

#include "core/Prompter.h"
#include "messaging/SmsPhrases.h"
#include "messaging/ui/PhraseTree.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "widgets/LazySqlModel.h"
#include "widgets/SafetyNet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace qm {

namespace {
// Used both as the dialog's object name and as the section key for the saved grid layout.
const QString kSection = QStringLiteral("FrmSMSPhraseFilter");
}

TFrmSMSPhraseFilter::TFrmSMSPhraseFilter(Services& services, QWidget* parent) : QDialog(parent), m_services(services)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("短信模板检索"));
    auto* layout = new QVBoxLayout(this);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(new QLabel(QStringLiteral("检索内容："), this));
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("EditSearch"));
    searchLine->addWidget(m_search, 1);
    layout->addLayout(searchLine);

    auto* split = new QSplitter(this);
    m_tree = new PhraseTree(split);
    m_model = new LazySqlModel(services.db(), this);
    m_model->setColumns({
        {QStringLiteral("fID"), QStringLiteral("编号"), ColumnKind::Integer, {}, {}, {}, 50, false},
        {QStringLiteral("fName"), QStringLiteral("短信内容"), ColumnKind::Text, {}, {}, {}, 380},
        {QStringLiteral("fType"), QStringLiteral("类型"), ColumnKind::Text, {}, {}, {}, 90},
        {QStringLiteral("fUserName"), QStringLiteral("创建者"), ColumnKind::Text, {}, {}, {}, 70},
        {QStringLiteral("fDate"), QStringLiteral("创建日期"), ColumnKind::DateTime, {}, {}, {}, 130, false},
    });
    m_grid = new DataGrid(split);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    // choose reads the phrase id through this key column.
    m_grid->setKeyField(QStringLiteral("fID"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    split->addWidget(m_tree);
    split->addWidget(m_grid);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 520});
    layout->addWidget(split, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("BtnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TFrmSMSPhraseFilter::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row does the same as OK.
    connect(m_grid, &DataGrid::rowActivated, this, &TFrmSMSPhraseFilter::choose);
    connect(m_tree, &PhraseTree::typeChosen, this, &TFrmSMSPhraseFilter::list);
    // Every edit requeries. Clearing the box falls back to the type chosen in the tree instead of
    // leaving the search result on screen.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            list(m_tree->selectedType());
            return;
        }
        SafetyNet::run(m_services.prompter(), this, [&] {
            const PhraseQuery q = SmsPhrases::searchQuery(text);
            m_model->setQuery(q.sql, q.params);
        });
    });

    // The layout store reads the user's config file with a bundled resource as the second source,
    // and the layout is restored before the first query fills the grid.
    m_layouts = std::make_unique<GridLayoutStore>(services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    m_layouts->RestoreGridLayout(*m_grid, kSection);
    SafetyNet::run(services.prompter(), this, [&] { m_tree->setTypes(SmsPhrases(services.db()).types()); });
    // The first list runs with no type chosen in the tree.
    list(QString());
    resize(720, 440);
}

TFrmSMSPhraseFilter::~TFrmSMSPhraseFilter() = default;

void TFrmSMSPhraseFilter::list(const QString& type)
{
    SafetyNet::run(m_services.prompter(), this, [&] {
        const PhraseQuery q = SmsPhrases::listQuery(type);
        m_model->setQuery(q.sql, q.params);
        // Selecting the first row lets OK pick a phrase without a click; an empty result leaves no
        // current row.
        if (m_model->rowCount() > 0)
            m_grid->setCurrentRow(0);
    });
}

void TFrmSMSPhraseFilter::choose()
{
    // With no current row, OK and double click do nothing and the dialog stays open.
    if (m_grid->currentRow() < 0)
        return;
    const int id = m_grid->currentValue(QStringLiteral("fID")).toInt();
    bool read = false;
    // The list shows the first 500 characters; the whole phrase goes into the message.
    SafetyNet::run(m_services.prompter(), this, [&] {
        m_chosen = SmsPhrases(m_services.db()).text(id);
        read = true;
    });
    // The dialog accepts only when the full text was read; otherwise it stays open and m_chosen is
    // left as it was.
    if (read)
        accept();
}

void TFrmSMSPhraseFilter::done(int result)
{
    // The layout is saved on OK and cancel alike, before the base class ends the dialog.
    m_layouts->SaveGridLayout(*m_grid, kSection);
    QDialog::done(result);
}

} // namespace qm
