#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace qm::report {

class ReportTemplate;

// The template file format: UTF-8 JSON,
//   { "format": "quillmark-report", "version": 1, <template properties>,
//     "pages": [ { <page properties>, "bands": [ { "kind": …, <band properties>,
//       "objects": [ { "kind": "text", "name": "Memo1", <object properties> } ] } ] } ] }
// Properties appear in the order of their element's table and only when they
// differ from their default (names, band kinds and heights always). Keys the
// program does not know follow, sorted, and are written back as they came.
class TemplateJson {
public:
    static constexpr const char* FormatName = "quillmark-report";

    static QByteArray write(const ReportTemplate& report);
    // nullptr and an error text when the data is not a readable template.
    static std::unique_ptr<ReportTemplate> read(const QByteArray& data, QString* error);
};

} // namespace qm::report
