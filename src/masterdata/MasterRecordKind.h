#pragma once

#include "security/Rights.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qm {

// A field whose blank value a save refuses when the firm marked its word
// required (tSysField); `word` is the word's row number ('004' is 4).
struct RequiredField {
    QString column;
    int word = 0;
};

// A field fed by a pick list; a new value typed into it joins the list.
// An empty type means the product categories (tProductType).
struct PickListField {
    QString column;
    QString type;
};

// One column a renamed record carries into another table: `target` there
// takes the record's `source`.
struct CarriedColumn {
    QString target;
    QString source;
};

// What differs between the customer and the product window: the table and
// its columns, the numbering class, the rights, the words of the messages
// and where a record's code is used.
struct MasterRecordKind {
    QString table;          // "Client", "ItemCode"
    QString numberingClass; // "C", "B"
    QString logCaption;     // the command's caption in the log lines
    QString noun;           // "客户", "产品"
    int nounWord = 0;       // the firm's word for the noun (3, 11)

    Right add;
    Right edit;
    Right remove;
    Right print;
    Right design;

    // The columns the window edits; code and name first.
    QStringList fields;
    QStringList numberFields; // floating point
    QStringList zeroWhenEmpty; // number fields stored as 0 when left empty
    QString flagField = QStringLiteral("Flags");
    QString spellField;       // "spell", "Spell"
    QList<RequiredField> required;
    QList<PickListField> pickLists;
    // The quick-search boxes, in the order their conditions are added.
    QStringList searchColumns;
    // Customers: the operator may be limited to his own (ywgd), and a new
    // customer gets him as salesman.
    QString salesmanField;

    // Where a code is used: a record used there cannot be deleted, and a
    // renamed record is carried there.
    QString usedTable;  // "Xsfh", "Xsfh_Content"
    QString usedColumn; // "clientcode", "itemcode"
    QList<CarriedColumn> usedCarried;
    QString quotationKey;                  // "fCCode", "fPCode"
    QList<CarriedColumn> quotationCarried; // the quotation's columns of this record

    // Messages and log details.
    QString duplicateMessage;    // "客户编号重复，请重新输入！"
    QString logCodeWord;         // " 客户编码："
    QString logNameWord;         // " 客户名称："
    QString usedCodeWord;        // "客户编号：", "产品编码："
    QString usedNameWord;        // " 客户名称："
    QString removeOneQuestion;   // the question before deleting the current record
    QString removeManyQuestion;  // … the selected records
    QString removeQuotationsTail; // "的所有产品报价吗？", "的所有客户报价吗？"

    int quotationOrderSetting = 0; // 1122, 1123: 'Y' newest first
    QString templateCode;          // "C001", "P001"
    QString datasetName;           // "Client", "Product"
    QString layoutSection;         // the grid layouts' section

    static MasterRecordKind customers();
    static MasterRecordKind products();

    bool isNumber(const QString& column) const;
};

} // namespace qm
