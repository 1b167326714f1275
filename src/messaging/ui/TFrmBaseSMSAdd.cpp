/*
 * Builds the two phrase dialogs: one that adds a phrase (id 0) or edits a stored one, and one that
 * adds a single new phrase from text it is given. Both share the type box filled from the stored
 * types, the text box, the two blank checks and the button helper in the unnamed namespace. Each
 * save runs the checks, then writes through SmsPhrases with the operator's code and name and the
 * current time. Only when that write runs to its end does the dialog go on to close or, in the
 * first dialog, start the next phrase.
 */
#include "messaging/ui/TFrmBaseSMSAdd.h"

#include "core/Prompter.h"
#include "messaging/SmsPhrases.h"
#include "security/Services.h"
#include "widgets/SafetyNet.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qm {

namespace {

QComboBox* typeBox(Services& services, QWidget* parent, const QString& preset)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("ComboType"));
    // Editable, so a type not yet stored can be typed. NoInsert keeps Enter from adding it to the
    // list; save adds it only after the phrase is stored.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    SafetyNet::run(services.prompter(), parent, [&] { box->addItems(SmsPhrases(services.db()).types()); });
    // Set after the items, so an existing type is selected; a preset that is not in the list still
    // shows as typed text because the box is editable.
    box->setCurrentText(preset);
    return box;
}

QPlainTextEdit* textBox(QWidget* parent, const QString& text)
{
    auto* edit = new QPlainTextEdit(text, parent);
    edit->setObjectName(QStringLiteral("MemoContent"));
    // Tab moves to the next widget instead of putting a tab character into the phrase.
    edit->setTabChangesFocus(true);
    return edit;
}

// The two blank tests both dialogs make; false after the message, with the focus on the box.
bool checkFilled(Prompter& prompter, QWidget* dialog, QComboBox* type, QPlainTextEdit* text)
{
    // A type or text of only spaces counts as blank, because both are trimmed before the test.
    if (type->currentText().trimmed().isEmpty()) {
        prompter.inform(dialog, QStringLiteral("短信类型不能为空！"));
        type->setFocus();
        return false;
    }
    if (text->toPlainText().trimmed().isEmpty()) {
        prompter.inform(dialog, QStringLiteral("短信内容不能为空！"));
        text->setFocus();
        return false;
    }
    return true;
}

QPushButton* addButton(QDialog* dialog, QHBoxLayout* row, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, dialog);
    b->setObjectName(QString::fromLatin1(name));
    // With auto-default off, none of these buttons becomes the default when focused, so Enter in
    // the boxes does not press save.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace

TFrmBaseSMSAdd::TFrmBaseSMSAdd(Services& services, int phraseId, const QString& presetType, QWidget* parent)
    : QDialog(parent), m_services(services), m_id(phraseId)
{
    setObjectName(QStringLiteral("FrmBaseSMSAdd"));
    setWindowTitle(QStringLiteral("短信模板添加"));
    m_type = typeBox(services, this, presetType);
    QString text;
    // Only an edit loads stored text; for a new phrase the box starts empty.
    if (phraseId)
        SafetyNet::run(services.prompter(), this, [&] { text = SmsPhrases(services.db()).text(phraseId); });
    m_text = textBox(this, text);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类    型："), m_type);
    form->addRow(QStringLiteral("短信内容："), m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    connect(addButton(this, buttons, "BtnSave", QStringLiteral("保存(&O)")), &QPushButton::clicked, this,
            [this] { save(false); });
    connect(addButton(this, buttons, "BtnCancel", QStringLiteral("取消(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(addButton(this, buttons, "BtnSaveNew", QStringLiteral("保存并新增(&S)")), &QPushButton::clicked, this,
            [this] { save(true); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, 280);
}

bool TFrmBaseSMSAdd::save(bool andNew)
{
    if (!checkFilled(m_services.prompter(), this, m_type, m_text))
        return false;
    // The type is stored trimmed, while the text is stored as typed.
    const QString type = m_type->currentText().trimmed();
    bool stored = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        SmsPhrases phrases(m_services.db());
        const OperatorSession& op = m_services.operatorSession();
        const QDateTime now = QDateTime::currentDateTime();
        // A nonzero m_id updates that phrase and may move it to another type; otherwise add
        // returns the new id, so a second save of the same dialog updates instead of adding twice.
        if (m_id)
            phrases.update(m_id, type, m_text->toPlainText(), op.code, op.name, now);
        else
            m_id = phrases.add(type, m_text->toPlainText(), op.code, op.name, now);
        stored = true;
    });
    // `stored` becomes true only on the lambda's last line, so a write that stops early leaves the
    // dialog open with nothing emitted.
    if (!stored)
        return false;
    // A type first used by this save joins the list, so the next "保存并新增" offers it.
    if (m_type->findText(type) < 0)
        m_type->addItem(type);
    Q_EMIT saved(type, m_id);
    if (andNew) {
        // Resetting to 0 makes the next save add a new phrase instead of overwriting the one just
        // stored; the type stays for the next phrase.
        m_id = 0;
        m_text->clear();
        m_text->setFocus();
    } else {
        accept();
    }
    return true;
}

TFrmBaseSMSAdd2::TFrmBaseSMSAdd2(Services& services, const QString& text, QWidget* parent)
    : QDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("FrmBaseSMSAdd2"));
    setWindowTitle(QStringLiteral("短信模板添加"));
    m_type = typeBox(services, this, QString());
    m_text = textBox(this, text);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("类    型："), m_type);
    form->addRow(QStringLiteral("短信内容："), m_text);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    connect(addButton(this, buttons, "BtnSave", QStringLiteral("保存(&O)")), &QPushButton::clicked, this,
            [this] { save(); });
    connect(addButton(this, buttons, "BtnCancel", QStringLiteral("取消(&C)")), &QPushButton::clicked, this,
            &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(460, 280);
}

// Always adds; it never updates. It returns false and leaves the dialog open on a blank field or
// an unfinished write, and accepts only once the phrase is stored.
bool TFrmBaseSMSAdd2::save()
{
    if (!checkFilled(m_services.prompter(), this, m_type, m_text))
        return false;
    bool stored = false;
    SafetyNet::run(m_services.prompter(), this, [&] {
        const OperatorSession& op = m_services.operatorSession();
        SmsPhrases(m_services.db())
            .add(m_type->currentText().trimmed(), m_text->toPlainText(), op.code, op.name, QDateTime::currentDateTime());
        stored = true;
    });
    if (stored)
        accept();
    return stored;
}

} // namespace qm
