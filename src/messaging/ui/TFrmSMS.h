#pragma once

#include "messaging/NoteMessage.h"
#include "messaging/SmsSettings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace qm {

class Database;
class Services;

// "短信发送": one message about one delivery note to its customer, from one
// of the four stored templates with the note's contact, date and number
// filled in. Closes after a send the provider took and after an answer that
// is no known code; stays open after the others.
class TFrmSMS : public QDialog {
    Q_OBJECT
public:
    // `sendLog`: the send-log database, already opened by the caller.
    TFrmSMS(Services& services, Database& sendLog, const NoteMessage& note, QWidget* parent = nullptr);

    QLineEdit* receiver() const { return m_receiver; }
    QPlainTextEdit* content() const { return m_content; }
    QLineEdit* signature() const { return m_signature; }
    QCheckBox* autoSign() const { return m_autoSign; }
    QTabBar* templates() const { return m_tabs; }

    void showTemplate(int index);
    // "确定(&O)"; true when the provider took the message.
    bool send();
    QString signedText() const;

protected:
    void done(int result) override;

private:
    Services& m_services;
    Database& m_sendLog;
    NoteMessage m_note;
    SmsSettings m_settings;
    QLineEdit* m_receiver;
    QTabBar* m_tabs;
    QPlainTextEdit* m_content;
    QLineEdit* m_signature;
    QCheckBox* m_autoSign;
};

// The note message window for one note, as the note window, the print path
// and the courier window open it: the send log first (a failure is told and
// nothing opens), then the window, modal over `parent`.
void OpenNoteMessageWindow(Services& services, QWidget* parent, const NoteMessage& note);
// The same for a stored note by its number (nothing opens for a note that is not there).
void OpenNoteMessageWindow(Services& services, QWidget* parent, const QString& noteCode);

} // namespace qm
