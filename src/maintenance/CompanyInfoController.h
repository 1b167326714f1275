#pragma once

#include "maintenance/CompanyInfo.h"
#include "security/RecordWindowController.h"

#include <functional>

namespace qm {

// The company window's two pictures.
enum class CompanyPicture { Logo, Seal };

// The edit cycle of the company window ("公司信息设置") without its widgets:
// the one Company row in browse or edit mode, the right that editing and
// cancelling need, the pictures chosen, cleared and saved to files, the
// questions of cancel and close when something changed, and the save.
class CompanyInfoController : public RecordWindowController {
public:
    explicit CompanyInfoController(Services& services);

    // Reads the row afresh; the pictures go back to the stored ones.
    void load();
    const CompanyRecord& stored() const { return m_stored; }
    // The record as the window holds it: the texts of its boxes (set by the
    // window) and the pictures as chosen here.
    CompanyRecord current() const;
    void setTexts(std::function<QHash<QString, QString>()> texts) { m_texts = std::move(texts); }
    // Whether the record differs from the stored one.
    bool changed() const;

    // "取消": the right, then the question when something changed.
    bool cancelEdit(QWidget* window);

    const QByteArray& picture(CompanyPicture which) const;
    // A picture file becomes the logo or the seal; false with the reason
    // when it cannot be read as a picture (nothing changes then).
    bool choosePicture(CompanyPicture which, const QString& file, QString* error);
    void clearPicture(CompanyPicture which);
    // The picture's own bytes into `file`; false with the reason.
    bool savePictureAs(CompanyPicture which, const QString& file, QString* error) const;

    // What the last save did besides storing the row.
    const CompanySaved& lastSaved() const { return m_lastSaved; }

protected:
    bool saveRecord(QWidget* window) override;
    void discardEdit() override;
    std::optional<Prompter::Message> cancelQuestion() const override;
    std::optional<Prompter::Message> closeQuestion() const override;

private:
    QByteArray& pictureRef(CompanyPicture which);

    CompanyRecord m_stored;
    QByteArray m_logo;
    QByteArray m_seal;
    std::function<QHash<QString, QString>()> m_texts;
    CompanySaved m_lastSaved;
};

} // namespace qm
