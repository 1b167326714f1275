#pragma once

#include "notes/NoteRecord.h"

#include <QString>

#include <functional>

class QWidget;

namespace qm {

// What a print command needs from the note window: the note it shows and
// what the window has counted for it. The printed data itself is read again
// from the database by the note number, so a note being edited prints as
// last saved.
struct NotePrintRequest {
    QString caption;        // the window's caption, for the log line
    NoteHeader header;      // the note shown: number, customer, amounts, sid …
    int productLines = 0;   // lines of the note that carry a product code
    bool listEmpty = false; // the window's note list is empty
};

// The print commands of the note window, lent by the printing side (the
// notes library does not print by itself). Each command is run after the
// window checked the operator's right.
class NotePrintCommands {
public:
    enum class Command {
        Print,         // "打印(F11)": the default template, to the printer
        Preview,       // "预览(F10)": the default template, in the preview
        ChoosePrint,   // "选择格式打印"
        ChoosePreview, // "选择格式预览"
        BatchPrint,    // "批量打印": the batch window, starting at this note
        BlankPrint,    // "打印空白单据": the batch window, blank forms ticked
        CourierPrint,  // "快递单打印": the courier bills, over this note
        TrackShipment, // "跟踪物流情况": the note's shipment, looked up
    };
    // Called when a print marked the note printed, with its number: the
    // window reads its list and current note again.
    using MarkedHandler = std::function<void(const QString& code)>;

    virtual ~NotePrintCommands() = default;
    virtual void run(QWidget* window, Command command, const NotePrintRequest& request, MarkedHandler marked) = 0;
};

} // namespace qm
