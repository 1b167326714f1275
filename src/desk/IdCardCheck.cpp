#include "desk/IdCardCheck.h"

#include "store/Database.h"

#include <QDate>
#include <QSqlQuery>

namespace qm::IdCard {

std::optional<QChar> checkDigit(const QString& first17)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char digits[] = "10X98765432";
    if (first17.size() != 17)
        return std::nullopt;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        if (!first17.at(i).isDigit())
            return std::nullopt;
        sum += first17.at(i).digitValue() * weights[i];
    }
    return QChar(QLatin1Char(digits[sum % 11]));
}

IdCardReport check(Database& reference, const QString& typed)
{
    const QString number = typed.trimmed().toUpper();
    IdCardReport report;
    const bool old = number.size() == 15;
    if (number.size() != 15 && number.size() != 18) {
        report.refusal = QStringLiteral("您输入的不是有效的身份证号码，常见的应该是15位或18位！");
        return report;
    }
    // The birth date: yyyy at 7–10 of the new numbers, 19yy at 7–8 of the old ones.
    const QString year = old ? QStringLiteral("19") + number.mid(6, 2) : number.mid(6, 4);
    const QString month = number.mid(old ? 8 : 10, 2);
    const QString day = number.mid(old ? 10 : 12, 2);
    if (month > QLatin1String("12") || month == QLatin1String("00")) {
        report.refusal = QStringLiteral("您输入的月份有误，请重新检查！");
        return report;
    }
    if (day > QLatin1String("31") || day == QLatin1String("00")) {
        report.refusal = QStringLiteral("您输入的日期有误，请重新检查！");
        return report;
    }
    // A day that no calendar has (30 February, 31 April, 29 February of a
    // common year) or that has not come yet is no birth date.
    const QDate birth(year.toInt(), month.toInt(), day.toInt());
    if (!birth.isValid() || birth > QDate::currentDate()) {
        report.refusal = QStringLiteral("您输入的日期有误，请重新检查！");
        return report;
    }
    QString area;
    bool codeOk = false;
    const int code = number.left(6).toInt(&codeOk);
    if (codeOk) {
        QSqlQuery q = reference.query(QStringLiteral("SELECT DQ FROM IDCard WHERE BM = ?"), {code});
        if (q.next())
            area = q.value(0).toString();
    }
    const QChar sexDigit = number.at(old ? 14 : 16);
    report.lines << QStringLiteral("身份证号：") + number << QStringLiteral("原户籍地：") + area
                 << QStringLiteral("出生年月：%1年%2月%3日").arg(year, month, day)
                 << (sexDigit.isDigit() && sexDigit.digitValue() % 2 == 1 ? QStringLiteral("性    别：男")
                                                                          : QStringLiteral("性    别：女"));
    if (old) {
        report.lines << QStringLiteral("校 验 码：15位号码没有校验码");
    } else {
        const std::optional<QChar> expected = checkDigit(number.left(17));
        if (expected && *expected == number.at(17))
            report.lines << QStringLiteral("校 验 码：正确");
        else if (expected)
            report.lines << QStringLiteral("校 验 码：错误，最后一位应为“%1”，号码有误！").arg(*expected);
        else
            report.lines << QStringLiteral("校 验 码：前17位应为数字，号码有误！");
    }
    return report;
}

} // namespace qm::IdCard
