/*
 * Keeps the single company row in step between the store and the window. load reads the row into
 * m_stored and copies its logo and seal into working buffers. current lays the window's texts
 * (only while editing) and those buffers over the stored row, and changed compares the result with
 * m_stored. Choosing or clearing a picture touches only the buffers and marks the base controller
 * as editing. saveRecord writes current() through CompanyInfo and adopts it as the stored row,
 * discardEdit restores the buffers, and the cancel and close questions are asked only when
 * changed() holds.
 */
#include "maintenance/CompanyInfoController.h"

#include "security/Services.h"

#include <QFile>
#include <QImage>
#include <QSaveFile>

namespace qm {

namespace {

Prompter::Message question(const QString& text, Prompter::Buttons buttons, Prompter::Answer defaultAnswer)
{
    // Both questions of this window share this title and icon; each caller chooses its own buttons
    // and default answer.
    return {text, QStringLiteral("系统信息"), Prompter::Icon::Question, buttons, defaultAnswer};
}

} // namespace

CompanyInfoController::CompanyInfoController(Services& services)
    : RecordWindowController(services, {QStringLiteral("公司信息"), QStringLiteral("系统信息")})
{
    // cancelEdit checks this same right before cancelling.
    setRight(Command::Edit, Rights::CompanyInfoEdit);
    // The one row, always there to edit (a missing one is added by the save).
    setRows(1, 0);
}

void CompanyInfoController::load()
{
    // Both picture buffers are reset from the row just read, so an unsaved choice does not survive
    // a reload.
    m_stored = CompanyInfo(m_services.store()).load();
    m_logo = m_stored.logo;
    m_seal = m_stored.seal;
}

CompanyRecord CompanyInfoController::current() const
{
    CompanyRecord record = m_stored;
    // Outside edit mode, or before setTexts is called, the stored texts stand, so what the boxes
    // contain counts only while editing.
    if (m_texts && isEditing())
        record.texts = m_texts();
    record.logo = m_logo;
    record.seal = m_seal;
    return record;
}

bool CompanyInfoController::changed() const
{
    // Never true in browse mode, even if the picture buffers differ from the stored ones.
    return isEditing() && !(current() == m_stored);
}

bool CompanyInfoController::cancelEdit(QWidget* window)
{
    return requireRight(Rights::CompanyInfoEdit, window) && cancel(window);
}

const QByteArray& CompanyInfoController::picture(CompanyPicture which) const
{
    return which == CompanyPicture::Logo ? m_logo : m_seal;
}

QByteArray& CompanyInfoController::pictureRef(CompanyPicture which)
{
    return which == CompanyPicture::Logo ? m_logo : m_seal;
}

bool CompanyInfoController::choosePicture(CompanyPicture which, const QString& file, QString* error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能读取文件“%1”：%2").arg(file, in.errorString());
        return false;
    }
    const QByteArray bytes = in.readAll();
    // The bytes are checked by decoding them, so an unreadable or non-image file leaves the
    // current picture untouched.
    if (QImage::fromData(bytes).isNull()) {
        if (error)
            *error = QStringLiteral("“%1”不是有效的图片文件。").arg(file);
        return false;
    }
    // The file's own bytes are stored, as chosen.
    pictureRef(which) = bytes;
    markEditing();
    return true;
}

void CompanyInfoController::clearPicture(CompanyPicture which)
{
    pictureRef(which).clear();
    markEditing();
}

bool CompanyInfoController::savePictureAs(CompanyPicture which, const QString& file, QString* error) const
{
    QSaveFile out(file);
    // A short write and a failed commit are both reported; QSaveFile replaces the target only on
    // commit, so on failure an existing file keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(picture(which)) != picture(which).size() || !out.commit()) {
        if (error)
            *error = QStringLiteral("不能保存图片“%1”：%2").arg(file, out.errorString());
        return false;
    }
    return true;
}

bool CompanyInfoController::saveRecord(QWidget*)
{
    const CompanyRecord record = current();
    m_lastSaved = CompanyInfo(m_services.store()).save(record);
    // The stored row becomes exactly what was written, so changed() is false afterwards.
    m_stored = record;
    return true;
}

void CompanyInfoController::discardEdit()
{
    // The texts need no reset, because current() reads them from the window only while editing.
    m_logo = m_stored.logo;
    m_seal = m_stored.seal;
}

std::optional<Prompter::Message> CompanyInfoController::cancelQuestion() const
{
    if (!changed())
        return std::nullopt;
    return question(QStringLiteral("信息已发生变化，您确定要取消修改吗？"), Prompter::Buttons::OkCancel,
                    Prompter::Answer::Ok);
}

std::optional<Prompter::Message> CompanyInfoController::closeQuestion() const
{
    if (!changed())
        return std::nullopt;
    return question(QStringLiteral("信息已发生变化，是否保存当前修改？"), Prompter::Buttons::YesNoCancel,
                    Prompter::Answer::Yes);
}

} // namespace qm
