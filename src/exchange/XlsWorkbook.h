#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

namespace qm {

// The cells of an .xls workbook (BIFF8 as Excel 97 to 2003, WPS and
// LibreOffice save it, and BIFF5 of Excel 95), read straight from the
// compound file. Our own reader: the .xls library the distribution ships
// gives up on a whole file for one empty text cell, which LibreOffice writes
// for every cell that holds "".
class XlsWorkbook {
public:
    struct Cell {
        enum Kind { Text, Number, Date, Boolean, Error };
        Kind kind = Text;
        QString text;     // Text, Error ("#N/A")
        double number = 0; // Number, Date (the day serial, 1900 system), Boolean (1 or 0)
    };
    // One sheet: its cells by row and column (both from 0); a merged range's
    // other cells are not in it, see merges.
    struct Sheet {
        QMap<int, QMap<int, Cell>> rows;
        struct Range {
            int firstRow, lastRow, firstColumn, lastColumn;
        };
        QList<Range> merges;
    };

    // Nothing, with the reason in Chinese, when `bytes` is no workbook this
    // reader can open (damaged, encrypted, or another kind of document).
    static std::unique_ptr<XlsWorkbook> open(const QByteArray& bytes, QString* why);

    QStringList sheetNames() const;
    // False with the reason when the sheet is damaged.
    bool readSheet(int index, Sheet& sheet, QString* why) const;

private:
    XlsWorkbook() = default;
    bool readGlobals(QString* why);
    QString decodeBytes(const QByteArray& bytes) const;

    QByteArray m_stream; // the workbook stream
    bool m_biff8 = true;
    bool m_date1904 = false;
    int m_codePage = 1252;
    QStringList m_strings; // shared strings
    QList<bool> m_dateStyles; // by cell style (XF)
    struct SheetEntry {
        QString name;
        quint32 offset;
    };
    QList<SheetEntry> m_sheets;
};

// Whether a number format code shows a date or a time ("yyyy-mm-dd",
// "[h]:mm"), ignoring quoted texts and colour or locale brackets.
bool IsDateFormatCode(const QString& code);

} // namespace qm
