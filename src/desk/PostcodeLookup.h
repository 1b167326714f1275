#pragma once

#include <QList>
#include <QString>

namespace qm {

class Database;

// One row of the postcode table: telephone area code, province, county or
// city, postcode.
struct PostcodeRow {
    QString areaNo;
    QString province;
    QString county;
    QString postcode;
};

namespace PostcodeLookup {

enum class By { Area, Postcode };

// The rows whose province or county (By::Area), or postcode, contain
// `text`; every row for an empty text. By area code.
QList<PostcodeRow> find(Database& reference, By by, const QString& text);

} // namespace PostcodeLookup

} // namespace qm
