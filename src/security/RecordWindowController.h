#pragma once

#include "core/Prompter.h"
#include "security/Rights.h"

#include <QHash>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class Services;

// The edit cycle of a record window, without its widgets: the mode (browse,
// adding, editing), the rows it moves through, the rights its commands
// check, and the decisions of new, edit, save, cancel, delete, closing with
// the save question and moving to the first/prior/next/last row; the log
// lines the window writes ("进入", "退出") are written here.
//
// A window owns one controller of its own kind (a subclass that does the
// record's part in the hooks) and calls it from its commands; it listens to
// mode changes to enable its commands and boxes. Questions and refusals go
// through the Prompter over the window passed in. What the database throws
// goes through: the window runs its commands through the SafetyNet.
class RecordWindowController {
public:
    enum class Mode { Browse, Adding, Editing };
    enum class Command { Add, Edit, Remove };
    enum class Step { First, Prior, Next, Last };

    struct Texts {
        QString logCaption;     // the window in its log lines: "用户管理", "送货开单"
        QString messageCaption; // the caption of its questions: "提示", "系统信息"
    };

    RecordWindowController(Services& services, Texts texts);
    virtual ~RecordWindowController();

    Services& services() { return m_services; }
    Prompter& prompter();
    const Texts& texts() const { return m_texts; }
    void setLogCaption(const QString& caption) { m_texts.logCaption = caption; }

    Mode mode() const { return m_mode; }
    bool isEditing() const { return m_mode != Mode::Browse; }
    bool isAdding() const { return m_mode == Mode::Adding; }
    // Told the new mode whenever it changes.
    void setModeListener(std::function<void(Mode)> listener) { m_modeListener = std::move(listener); }

    // ---- rights: a command without one is open to everyone
    void setRight(Command command, Right right);
    // True when the operator may run the command; otherwise "您没有该操作权限！" and false.
    bool checkRight(Command command, QWidget* window);
    // The same for a right of another command of the window.
    bool requireRight(Right right, QWidget* window);

    // ---- the rows of the window's list
    void setRows(int count, int current);
    int rowCount() const { return m_rowCount; }
    int currentRow() const { return m_currentRow; }
    bool hasRecord() const { return m_currentRow >= 0 && m_currentRow < m_rowCount; }
    bool atFirst() const { return m_currentRow <= 0; }
    bool atLast() const { return m_currentRow >= m_rowCount - 1; }
    // The row a navigation command moves to; nothing while editing, on an
    // empty list, or where it already is.
    std::optional<int> rowFor(Step step) const;

    // ---- the cycle; each answers whether it happened. `ready`, when given,
    // runs once the checks and questions passed and before the mode
    // changes: the window readies the record (a new one's defaults, the
    // stored one read afresh, an open cell editor closed).
    bool add(QWidget* window, const std::function<void()>& ready = {});
    bool edit(QWidget* window, const std::function<void()>& ready = {});
    bool save(QWidget* window);
    bool cancel(QWidget* window, const std::function<void()>& ready = {});
    bool remove(QWidget* window);
    // Enters edit mode without a command: a window whose records are changed
    // in place (ticking rights) is editing from the first change.
    void markEditing();
    // Leaves edit mode without saving or asking (the changes are given up).
    void discard();
    // Closing: while editing, "是否保存当前修改？" — Yes saves, No gives the
    // changes up, Cancel stays. True when the window may close.
    bool mayClose(QWidget* window);

    // The window's "退出" line when it closes ("进入" is written by the
    // command that opens it).
    void writeExitLog();

protected:
    // The record's part of each step. The prepare hooks run the checks in
    // the window's order (the rights with checkRight among them) and make
    // the record ready; false leaves the mode as it was. The defaults check
    // the command's right.
    virtual bool prepareAdd(QWidget* window);
    virtual bool prepareEdit(QWidget* window);
    // Stores the edited record; false keeps the window editing.
    virtual bool saveRecord(QWidget* window) = 0;
    // Gives the edit up (the window then shows the record it left).
    virtual void discardEdit() {}
    // The cancel question; none cancels at once.
    virtual std::optional<Prompter::Message> cancelQuestion() const { return std::nullopt; }
    // The question of closing while editing (Yes saves, No gives the
    // changes up, Cancel stays); none closes at once, giving the edit up.
    // By default "是否保存当前修改？".
    virtual std::optional<Prompter::Message> closeQuestion() const;
    // Deletes the current record(s) after the checks and questions; true when deleted.
    virtual bool removeRecords(QWidget* window);

    // Told first whenever the mode changes (before the window's listener).
    virtual void modeEntered(Mode) {}

    void setMode(Mode mode);

    Services& m_services;

private:
    Texts m_texts;
    Mode m_mode = Mode::Browse;
    std::function<void(Mode)> m_modeListener;
    QHash<int, Right> m_rights;
    int m_rowCount = 0;
    int m_currentRow = -1;
};

} // namespace qm
