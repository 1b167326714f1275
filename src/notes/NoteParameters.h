#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class FieldWords;
class Settings;
class SessionSettings;

// One control of the delivery-note parameters window and the DataBaseInfo
// row it edits. What the row may hold, and its default, are the setting's
// definition (SettingDefinitions); the control adds how the window shows it.
struct NoteParameter {
    enum class Form {
        Check,        // "Y" / "N"
        List,         // drop-down list: the item index in decimal
        Number,       // number box 0 … 999: the integer
        Text,         // one-line text
        Memo,         // several lines of text
        EditableList, // drop-down list that may be typed in: its text
        Options,      // option group: the index of the chosen option
        Printer,      // the computer's printers: the index of the chosen one
    };

    int id = 0;
    Form form = Form::Check;
    QString caption;   // check box text, or the label before the control
    QString suffix;    // the label after a number box or list ("行", "天", "单据")
    QStringList items; // lists and option groups
    QString initial;   // the control's state before values are loaded, in its stored form
    int min = 0;       // number boxes: the range of the setting's definition
    int max = 0;
    QString example;   // memos and the legend box: the example shown beside them
    QString tab;
    QString group;
};

// A print template as the parameters window lists it.
struct NoteTemplateEntry {
    int id = 0;
    QString name;
    bool isDefault = false;
};

// What the printing side lends the parameters window. Until the printing code
// fills these, the printer box and the template boxes stay empty and the
// stored printer index is kept as it is.
struct NoteParametersHooks {
    // The computer's printers in order, and the index of the current one (-1: none).
    std::function<QStringList()> printerNames;
    std::function<int()> currentPrinter;
    // The templates of class "A" (delivery notes) or "B" (statements);
    // nothing when the template file does not exist.
    std::function<std::optional<QList<NoteTemplateEntry>>(const QString& className)> templates;
    // Makes one template the only default of its class; throws DbError.
    std::function<void(const QString& className, int templateId)> makeDefault;
    // "打印机校准…": the printers' calibration over the window, the printer of
    // its printer box chosen (empty: none). Without it there is no button.
    std::function<void(QWidget* window, const QString& printer)> calibratePrinters;
};

// The printers the parameters window offers: how many, and which one is current.
struct NotePrinters {
    int count = 0;
    int current = -1;
};

// The delivery-note parameters without their window: every control with its
// ID, stored form and initial state; loading, the checks and the saving of
// "确定(&O)"; and the renaming of captions by the field words.
class NoteParameters {
public:
    // The controls the window places, fills or focuses by themselves, and
    // those the checks and the snapshot name.
    enum Id : int {
        UpdateCustomer = 1065,       // focused when the window opens
        QuantityMode = 1177,
        WeightMode = 1178,
        MaxLines = 1074,
        DefaultLines = 1191,
        DefaultQuantity = 1072,      // whole numbers only
        StartWindow = 1071,          // counts from the next start
        OneNoteTemplate = 1081,      // beside the note template box
        OneStatementTemplate = 1082, // beside the statement template box
        HidePrices = 1080,
        HideMaker = 1158,
        ChoosePrinter = 1068,
        FixedPrinter = 1069,         // beside the printer box
        Printer = 1070,
    };

    // The values of the controls by ID, each in its stored form.
    using Values = QMap<int, QString>;

    // Every control, in the order the window shows them.
    static const QList<NoteParameter>& all();
    static const NoteParameter* find(int id);
    // The order in which "确定(&O)" writes the rows.
    static const QList<int>& writeOrder();
    // The IDs whose new values the session snapshot takes at once.
    static const QList<int>& sessionIds();
    // The control's objectName: a prefix for its kind and the ID ("cb1046", "cbb1011").
    static QString objectName(int id);

    // The tabs in order, and the headers of the window.
    static const QStringList& tabs();
    static QString title() { return QStringLiteral("送货单参数设置"); }
    static QString hint() { return QStringLiteral("可设置送货单参数，单据备注、联纸颜色说明及其他一些基本参数。"); }

    using Printers = NotePrinters;

    // The controls' states before anything is loaded.
    static Values initialValues(const Printers& printers = {});
    // The stored rows taken into the controls: a check box is checked exactly
    // on "Y"; a list takes the index, or the setting's default when the text is
    // no index of it; a number box takes the integer (clamped to its range) and throws
    // ConversionError when the text is not one; texts stay as stored. A missing
    // row leaves the control as it was. Without printers the printer row's text
    // is kept unchanged.
    static Values fromStored(const QMap<int, QString>& rows, const Printers& printers = {});

    // The first check of "确定(&O)" that fails: its message and the control to focus.
    struct Refusal {
        QString text;
        int focusId = 0;
    };
    static std::optional<Refusal> check(const Values& values);

    // Writes the rows that exist, all together, then refreshes the session
    // snapshot. Returns the report variables "送货备注", "联色说明" and
    // "对账备注" with their new texts.
    static QList<QPair<QString, QString>> save(Settings& settings, SessionSettings& session, const Values& values);

    // The default words of the window's captions and the firm's words that
    // replace them, in the order they are applied; only fields whose word is
    // set and differs from its default.
    static QList<QPair<QString, QString>> renamedWords(const FieldWords& words);
    // A caption with the words replaced and, when there is any word to
    // replace, without blanks (a firm's word may hold blanks the captions
    // have no room for).
    static QString renameCaption(const QString& caption, const QList<QPair<QString, QString>>& renamed);
};

} // namespace qm
