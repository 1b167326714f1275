/*
 * PickerWindow is the modal base of the pick dialogs. A subclass calls setUpGrid before runSearch,
 * since runSearch uses the model that setUpGrid creates, and done saves the grid layout whenever
 * the dialog closes. The model's tick field is "Choice", rows are keyed by "code", and the layout
 * section is the objectName set in the constructor.
 */
#include "masterdata/ui/PickerWindow.h"

#include "masterdata/ui/PickerGrid.h"
#include "security/Services.h"
#include "store/DataStore.h"
#include "store/DbError.h"
#include "widgets/DataGrid.h"
#include "widgets/GridLayoutStore.h"
#include "core/Prompter.h"
#include "widgets/SafetyNet.h"

#include <QPushButton>

namespace qm {

PickerWindow::PickerWindow(Services& services, const QString& name, const QString& caption, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(name);
    setWindowTitle(caption);
    setModal(true);
}

PickerWindow::~PickerWindow() = default;

void PickerWindow::setUpGrid(const QList<GridColumn>& columns)
{
    m_model = new PickerListModel(m_services.db(), QStringLiteral("Choice"), this);
    m_model->setColumns(columns);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setModel(m_model);
    m_grid->setKeyField(QStringLiteral("code"));
    m_layouts = std::make_unique<GridLayoutStore>(m_services.store().folder().configIni(),
                                                  QStringLiteral(":/app/_Config.ini"));
    // The section is the objectName, so each pick dialog keeps its own layout.
    m_layouts->attachLayoutMenu(*m_grid, objectName());
    m_layouts->RestoreGridLayout(*m_grid, objectName());
    connect(m_grid, &DataGrid::loadFailed, this,
            [this](const QString& message) { m_services.prompter().error(this, message); });
}

bool PickerWindow::runSearch(const PickerStatement& statement)
{
    // Returns false when SafetyNet::run reports failure; otherwise the first row, if any, becomes
    // current.
    if (!SafetyNet::run(m_services.prompter(), this, [&] {
        m_model->setQuery(statement.sql, statement.params, QStringLiteral("code"));
    }))
        return false;
    if (m_model->rowCount() > 0)
        m_grid->setCurrentRow(0);
    return true;
}

QPushButton* PickerWindow::button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QString::fromLatin1(name));
    // Enter belongs to the list (it chooses); no button is a default one.
    b->setAutoDefault(false);
    return b;
}

QString PickerWindow::titleWord(int number) const
{
    QString word = m_services.words().word(number);
    // Removes both ASCII spaces and U+3000 ideographic spaces.
    word.remove(QLatin1Char(' '));
    word.remove(QChar(0x3000));
    return word;
}

void PickerWindow::done(int result)
{
    // The layout is saved on accept and on reject alike; this step is skipped when setUpGrid never
    // ran.
    if (m_grid && m_layouts)
        m_layouts->SaveGridLayout(*m_grid, objectName());
    QDialog::done(result);
}

} // namespace qm
