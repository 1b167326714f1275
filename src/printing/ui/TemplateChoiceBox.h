#pragma once

#include "printing/NoteTemplateStore.h"

#include <QComboBox>
#include <QList>

#include <optional>

class QLayout;

namespace qm {

class NotePrinting;

// The "报表名称" box of the batch windows: the templates of a class, only
// the default one when the firm keeps a single format (`singleSetting` is
// "Y"), the default chosen, each template's remark as its tooltip.
class TemplateChoiceBox : public QComboBox {
    Q_OBJECT
public:
    TemplateChoiceBox(NotePrinting& printing, const QString& className, int singleSetting, QWidget* parent);

    // The chosen template; none when the class has none.
    std::optional<NoteTemplateRow> chosen() const;
    // The label "报表名称：" and the box, side by side.
    QLayout* withLabel();

private:
    QList<NoteTemplateRow> m_rows;
};

} // namespace qm
