#pragma once

#include <QDialog>

class QComboBox;
class QPlainTextEdit;

namespace qm {

class Services;

// "短信模板添加": adds a phrase (phraseId 0) or edits one. "保存(&O)" saves
// and closes; "保存并新增(&S)" saves and starts the next phrase of the same
// type. An edited phrase given another type moves to that type.
class TFrmBaseSMSAdd : public QDialog {
    Q_OBJECT
public:
    TFrmBaseSMSAdd(Services& services, int phraseId, const QString& presetType, QWidget* parent = nullptr);

    QComboBox* type() const { return m_type; }
    QPlainTextEdit* text() const { return m_text; }
    int phraseId() const { return m_id; }

    // True when the phrase was stored.
    bool save(bool andNew);

Q_SIGNALS:
    // A phrase was stored under `type`.
    void saved(const QString& type, int phraseId);

private:
    Services& m_services;
    int m_id;
    QComboBox* m_type;
    QPlainTextEdit* m_text;
};

// The same caption, for "保存模板" of the bulk window: the text given, a type
// to choose, and one new phrase on "保存(&O)".
class TFrmBaseSMSAdd2 : public QDialog {
    Q_OBJECT
public:
    TFrmBaseSMSAdd2(Services& services, const QString& text, QWidget* parent = nullptr);

    QComboBox* type() const { return m_type; }
    QPlainTextEdit* text() const { return m_text; }
    bool save();

private:
    Services& m_services;
    QComboBox* m_type;
    QPlainTextEdit* m_text;
};

} // namespace qm
