/*
 * Fills a combo box with one class's templates and keeps its own list of the rows shown, so an
 * item's index maps straight to its row in chosen().
 */
#include "printing/ui/TemplateChoiceBox.h"

#include "printing/ui/NotePrinting.h"
#include "security/Services.h"
#include "store/Settings.h"

#include <QHBoxLayout>
#include <QLabel>

namespace qm {

TemplateChoiceBox::TemplateChoiceBox(NotePrinting& printing, const QString& className, int singleSetting,
                                     QWidget* parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("cbbReport"));
    setToolTip(QStringLiteral("报表名称"));
    // When single is set, only default rows are kept, so a class with no default shows an empty
    // box and chosen() gives nothing.
    const bool single = Settings(printing.services().db()).text(singleSetting) == QLatin1String("Y");
    for (const NoteTemplateRow& row : printing.templates().rows(className))
        if (!single || row.isDefault)
            m_rows << row;
    for (const NoteTemplateRow& row : m_rows) {
        addItem(row.name);
        setItemData(count() - 1, row.memo, Qt::ToolTipRole);
        // When several rows are flagged default, the last one stays current; with none, the first
        // added item is current, as QComboBox makes it.
        if (row.isDefault)
            setCurrentIndex(count() - 1);
    }
}

std::optional<NoteTemplateRow> TemplateChoiceBox::chosen() const
{
    const int index = currentIndex();
    if (index < 0 || index >= m_rows.size())
        return std::nullopt;
    return m_rows.at(index);
}

QLayout* TemplateChoiceBox::withLabel()
{
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("报表名称："), parentWidget());
    label->setBuddy(this);
    row->addWidget(label);
    row->addWidget(this, 1);
    return row;
}

} // namespace qm
