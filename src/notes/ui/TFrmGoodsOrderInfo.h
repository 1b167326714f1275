#pragma once

#include "notes/NoteParameters.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPair>

class QComboBox;
class QTabWidget;

namespace qm {

class Services;

// "送货单参数设置": the settings that shape how delivery notes are written,
// listed and printed, one DataBaseInfo row per control. Opening reads every
// row (a non-numeric number row throws ConversionError, so the window does
// not open); "确定(&O)" checks, writes, refreshes the session snapshot, sets
// the template defaults and closes; "取消(&C)" and Esc close without writing.
class TFrmGoodsOrderInfo : public QDialog {
    Q_OBJECT
public:
    TFrmGoodsOrderInfo(Services& services, QWidget* parent = nullptr, NoteParametersHooks hooks = {});

    // The controls' values in their stored forms, and setting them.
    NoteParameters::Values values() const;
    void setValues(const NoteParameters::Values& values);

    // "确定(&O)"; true when the settings were written and the window closed.
    bool confirm();

    // The report variables as the last confirm left them.
    const QList<QPair<QString, QString>>& reportVariables() const { return m_reportVariables; }

Q_SIGNALS:
    // Right after the settings were written: "送货备注", "联色说明" and
    // "对账备注" with their new texts, for the report engine.
    void reportVariablesChanged(const QList<QPair<QString, QString>>& variables);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildTabs();
    QWidget* control(int id) const { return m_controls.value(id); }
    void renameCaptions();
    void loadTemplates();
    void applyTemplateDefaults();
    void focusControl(int id);

    Services& m_services;
    NoteParametersHooks m_hooks;
    QTabWidget* m_tabs = nullptr;
    QHash<int, QWidget*> m_controls;
    QComboBox* m_noteTemplates = nullptr;
    QComboBox* m_statementTemplates = nullptr;
    QString m_storedPrinter; // kept when there is no printer to choose
    bool m_templatesLoaded = false;
    bool m_shown = false;
    QList<QPair<QString, QString>> m_reportVariables;
};

} // namespace qm
