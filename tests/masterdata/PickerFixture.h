#pragma once

#include "masterdata/PickerQueries.h"
#include "support/WindowTest.h"

#include <QSqlQuery>

namespace qm::test {

// A few products and customers chosen so a search that treats % or _ as a
// wildcard, folds case wrongly or forgets the enabled flag picks a wrong row.
class PickerFixture : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Database& d = store->main();
        // code, name, spec, parent, Spell, BarCode, Flags, Choice, tysj, UnitWeight
        const QList<QVariantList> products = {
            {"P001", "Red Bolt", "M8", "五金", "HSLS", "690001", -1, 0, 2.5, 0.1},
            {"P002", "螺母 50%off", "M_10", "五金", "LM", "690002", -1, -1, 1.0, 0.2},
            {"P003", "Old Bolt", "M8", "五金", "JLS", "690003", 0, 0, 3.0, 0.3},
            {"p004", "Washer", "M810", "塑料件", "DP", "", -1, 0, 0.5, 0.4},
        };
        for (const QVariantList& p : products)
            d.exec(QStringLiteral("INSERT INTO ItemCode (code, name, spec, parent, Spell, BarCode, Flags, Choice, "
                                  "tysj, UnitWeight, cbj, unit, color) VALUES (?,?,?,?,?,?,?,?,?,?,1.5,'个','红')"),
                   p);
        // code, name, spell, tel, mobilphone, address, contactman, zones, ctype, ywgd, Flags, Choice
        const QList<QVariantList> customers = {
            {"C001", "Acme 100%", "AC", "0755-1", "13800000001", "深圳", "王五", "华南", "批发", "张三", -1, 0},
            {"C002", "Beta", "BT", "0755-2", "", "广州 A_1", "李四", "华南", "零售", "李四", -1, -1},
            {"C003", "Acme Old", "AO", "0755-3", "13800000003", "深圳", "赵六", "华北", "批发", "张三", 0, 0},
            {"c004", "Gamma", "GM", "0210-4", "13800000004", "上海", "钱七", "华东", "零售", "张三", -1, 0},
        };
        for (const QVariantList& c : customers)
            d.exec(QStringLiteral("INSERT INTO Client (code, name, spell, tel, mobilphone, address, contactman, zones, "
                                  "ctype, ywgd, Flags, Choice) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                   c);
    }

    QStringList codes(const PickerStatement& s)
    {
        QSqlQuery q = store->main().query(QStringLiteral("SELECT code FROM (%1) AS r ORDER BY code").arg(s.sql),
                                          s.params);
        QStringList result;
        while (q.next())
            result << q.value(0).toString();
        return result;
    }

    // A saved note of `client` with lines of these products.
    void addNote(const QString& note, const QString& client, const QStringList& products)
    {
        store->main().exec(QStringLiteral("INSERT INTO Xsfh (code, clientcode, clientname) VALUES (?,?,?)"),
                           {note, client, client});
        for (const QString& p : products)
            store->main().exec(QStringLiteral("INSERT INTO Xsfh_Content (mainform, itemcode, price) VALUES (?,?,1)"),
                               {note, p});
    }
};

} // namespace qm::test
