#pragma once

#include "maintenance/SystemParameters.h"
#include "security/LoginService.h"

#include <QColor>
#include <QDialog>
#include <QHash>

#include <functional>
#include <optional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace qm {

class Services;

// What the parameters window borrows from the program and the desktop.
// Choosers left empty open the standard dialogs.
struct SystemParametersHooks {
    // "随Windows登录启动系统": the seat's start-at-login entry.
    std::function<bool()> startsAtLogin;
    std::function<void(bool on)> setStartsAtLogin;
    // Sets the computer's clock from an RFC 868 server; false on any failure.
    std::function<bool(const QString& host)> synchroniseClock;
    // The seat's Config.ini, which keeps its date format.
    QString configIni;
    std::function<QString(const QString& start)> chooseFolder;
    std::function<QString()> choosePicture;
    std::function<std::optional<QColor>(const QColor& current)> chooseColour;
};

// "系统参数设置": numbering rules, system options, field words, status
// colours and number formats, written together on "确定(&O)".
class TFrmSysInfo : public QDialog {
    Q_OBJECT
public:
    TFrmSysInfo(Services& services, QWidget* parent = nullptr, SystemParametersHooks hooks = {});

    QTabWidget* tabs() const { return m_tabs; }
    // The control of a setting by its ID.
    QWidget* control(int id) const { return m_controls.value(id); }
    QTableWidget* rulesGrid() const { return m_rules; }
    QTableWidget* wordsGrid() const { return m_words; }
    QComboBox* separatorBox() const { return m_separator; }
    QComboBox* dateFormatBox() const { return m_dateFormat; }
    QLabel* dateSample() const { return m_dateSample; }

Q_SIGNALS:
    // The field words were saved: the commands' new captions.
    void commandsRenamed(const qm::CommandCaptions& captions);

protected:
    void done(int result) override;

private:
    QWidget* buildRulesTab();
    QWidget* buildOptionsOneTab();
    QWidget* buildOptionsTwoTab();
    QWidget* buildWordsTab();
    QWidget* buildColoursTab();
    QWidget* buildFormatsTab();

    QCheckBox* check(int id, const QString& caption, QWidget* parent);
    QSpinBox* spin(int id, int min, int max, QWidget* parent, int step = 1);
    QPushButton* colourButton(int id, QWidget* parent);
    QComboBox* maskBox(int id, QWidget* parent);
    void enableWith(QCheckBox* box, const QList<QWidget*>& dependants);

    void load();
    void loadWords();
    void setRuleRow(int row, const NumberingRule& rule);
    void ruleEdited(int row, int column);
    void fillDateFormats(int keepIndex);
    void updateDateSample();
    void updateKeyFieldSample();
    void updateMaskSamples(int id);
    void setColour(int id, const QString& stored);
    void chooseColour(int id);
    void browseBackupFolder();
    void browsePicture();
    void synchroniseClock();

    SystemParameters::Values collect() const;
    QList<NumberingRule> collectRules() const;
    QList<FieldWordRow> collectWords() const;
    void confirm();

    Services& m_services;
    SystemParametersHooks m_hooks;
    QTabWidget* m_tabs = nullptr;
    QHash<int, QWidget*> m_controls;
    QHash<int, QString> m_colours; // stored texts of the colour settings shown
    QHash<int, QPair<QLabel*, QLabel*>> m_maskSamples;
    QList<NumberingRule> m_ruleRows;
    QTableWidget* m_rules = nullptr;
    QList<QRadioButton*> m_restartButtons;
    QTableWidget* m_words = nullptr;
    bool m_wordsLoaded = false;
    QList<FieldWordRow> m_wordRows;
    QCheckBox* m_startAtLogin = nullptr;
    QComboBox* m_separator = nullptr;
    QComboBox* m_dateFormat = nullptr;
    QLabel* m_dateSample = nullptr;
    QLabel* m_keySample = nullptr;
    QRadioButton* m_keepLogDays = nullptr;
    QRadioButton* m_clearLog = nullptr;
    QRadioButton* m_centred = nullptr;
    QRadioButton* m_stretched = nullptr;
    QPushButton* m_syncNow = nullptr;
    bool m_loading = false;
};

} // namespace qm
