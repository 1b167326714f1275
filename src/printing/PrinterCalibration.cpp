#include "printing/PrinterCalibration.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <cmath>

namespace qm {

namespace {

const QString kLeft = QStringLiteral(".Left");
const QString kTop = QStringLiteral(".Top");

int tenthsOf(double mm)
{
    return int(std::lround(mm * 10));
}

// A stored axis: 0 unless it reads as an offset within bounds.
double readAxis(const QSettings& ini, const QString& key)
{
    const std::optional<double> mm = PrinterCalibration::parseMillimetres(ini.value(key).toString());
    if (!mm || std::abs(*mm) > PrinterCalibration::kLimitMm)
        return 0;
    return *mm;
}

} // namespace

PrinterCalibration::PrinterCalibration(const DataFolder& seat) : m_ini(seat.configIni()) {}

QString PrinterCalibration::keyOf(const QString& printer)
{
    QString key;
    for (const QChar c : printer) {
        if (c == u'%')
            key += QStringLiteral("%25");
        else if (c == u'/')
            key += QStringLiteral("%2F");
        else if (c == u'\\')
            key += QStringLiteral("%5C");
        else
            key += c;
    }
    return kSection + QLatin1Char('/') + key;
}

QString PrinterCalibration::text(double mm)
{
    return QString::number(tenthsOf(mm) / 10.0, 'f', 1);
}

std::optional<double> PrinterCalibration::parseMillimetres(const QString& text)
{
    static const QRegularExpression form(QStringLiteral(R"(^[+-]?(\d+(\.\d)?|\.\d)$)"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double mm = QLocale::c().toDouble(trimmed, &ok);
    if (!ok)
        return std::nullopt;
    return mm;
}

std::optional<QString> PrinterCalibration::refusal(const QPointF& mm)
{
    const QString limit = text(kLimitMm);
    const auto outOfBounds = [](double v) { return !std::isfinite(v) || std::abs(tenthsOf(v)) > tenthsOf(kLimitMm); };
    if (outOfBounds(mm.x()))
        return QStringLiteral("右移应在 -%1 到 %1 毫米之间。").arg(limit);
    if (outOfBounds(mm.y()))
        return QStringLiteral("下移应在 -%1 到 %1 毫米之间。").arg(limit);
    return std::nullopt;
}

QPointF PrinterCalibration::load(const QString& printer) const
{
    if (printer.isEmpty())
        return {};
    const QSettings ini(m_ini, QSettings::IniFormat);
    const QString key = keyOf(printer);
    return {readAxis(ini, key + kLeft), readAxis(ini, key + kTop)};
}

std::optional<QString> PrinterCalibration::save(const QString& printer, const QPointF& mm) const
{
    if (printer.isEmpty())
        return QStringLiteral("请先选择打印机。");
    if (auto refused = refusal(mm))
        return refused;
    if (tenthsOf(mm.x()) == 0 && tenthsOf(mm.y()) == 0) {
        forget(printer);
        return std::nullopt;
    }
    QSettings ini(m_ini, QSettings::IniFormat);
    const QString key = keyOf(printer);
    ini.setValue(key + kLeft, text(mm.x()));
    ini.setValue(key + kTop, text(mm.y()));
    ini.sync();
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("无法写入文件：%1").arg(m_ini);
    return std::nullopt;
}

void PrinterCalibration::forget(const QString& printer) const
{
    if (printer.isEmpty())
        return;
    QSettings ini(m_ini, QSettings::IniFormat);
    const QString key = keyOf(printer);
    ini.remove(key + kLeft);
    ini.remove(key + kTop);
    ini.sync();
}

} // namespace qm
