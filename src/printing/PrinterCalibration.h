#pragma once

#include "store/DataFolder.h"

#include <QPointF>
#include <QString>

#include <optional>

namespace qm {

// How far each printer of this seat must move the print so it lands on the
// pre-printed form: every printer feeds continuous paper a little
// differently. Kept per printer in the seat's Config.ini, never in the
// templates, in 0.1 mm steps:
//
//   [PrinterCalibration]
//   Quillmark-File.Left=3.5     right when positive, left when negative
//   Quillmark-File.Top=-2.0     down when positive, up when negative
//
// The printer's name is the key with '%', '/' and '\' percent-encoded
// (QSettings would read '/' and '\' as groups); QSettings escapes the rest.
class PrinterCalibration {
public:
    // The most a printer may be moved either way, in mm.
    static constexpr double kLimitMm = 50;

    explicit PrinterCalibration(const DataFolder& seat);

    // The printer's offset in mm; 0 for an axis with nothing stored or with
    // a stored text that is no offset (edited by hand, out of bounds).
    QPointF load(const QString& printer) const;
    // Stores the offset rounded to 0.1 mm (0/0 forgets the printer). The
    // refusal, with nothing stored, when it is out of bounds or the printer
    // has no name.
    std::optional<QString> save(const QString& printer, const QPointF& mm) const;
    void forget(const QString& printer) const;

    // Why an offset may not be stored; nothing when it may.
    static std::optional<QString> refusal(const QPointF& mm);
    // A millimetre count as typed ("3.5", "-2", " 0.0 "): at most one decimal.
    static std::optional<double> parseMillimetres(const QString& text);
    // "3.5", "-2.0": how offsets are stored and shown.
    static QString text(double mm);
    // Where the printer's values are: the section, '/', the escaped name
    // (".Left" and ".Top" follow).
    static QString keyOf(const QString& printer);

    static inline const QString kSection = QStringLiteral("PrinterCalibration");

private:
    QString m_ini;
};

} // namespace qm
