#include "report/TemplateJson.h"

#include "report/JsonWriter.h"
#include "report/ReportObjects.h"
#include "report/ReportTemplate.h"
#include "report/TemplateMigration.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm::report {

namespace {

const QString KeyFormat = QStringLiteral("format");
const QString KeyVersion = QStringLiteral("version");
const QString KeyPages = QStringLiteral("pages");
const QString KeyBands = QStringLiteral("bands");
const QString KeyObjects = QStringLiteral("objects");
const QString KeyKind = QStringLiteral("kind");

// ---------------------------------------------------------------- writing

void WriteProperties(JsonWriter& w, const ReportElement& element)
{
    for (const PropertySpec& spec : element.properties().specs()) {
        if (!spec.alwaysWritten && spec.isDefault(element))
            continue;
        w.key(spec.name);
        w.value(spec.toJson(element));
    }
}

void WriteUnknownKeys(JsonWriter& w, const ReportElement& element)
{
    const QJsonObject& keys = element.unknownKeys();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        w.key(it.key());
        w.value(it.value());
    }
}

void WriteObject(JsonWriter& w, const ReportObject& object)
{
    w.beginObject();
    w.key(KeyKind);
    w.value(object.kindWord());
    WriteProperties(w, object);
    WriteUnknownKeys(w, object);
    w.endObject();
}

void WriteBand(JsonWriter& w, const ReportBand& band)
{
    w.beginObject();
    WriteProperties(w, band);
    if (!band.objects().empty()) {
        w.key(KeyObjects);
        w.beginArray();
        for (const auto& object : band.objects())
            WriteObject(w, *object);
        w.endArray();
    }
    WriteUnknownKeys(w, band);
    w.endObject();
}

void WritePage(JsonWriter& w, const ReportPage& page)
{
    w.beginObject();
    WriteProperties(w, page);
    if (!page.bands().empty()) {
        w.key(KeyBands);
        w.beginArray();
        for (const auto& band : page.bands())
            WriteBand(w, *band);
        w.endArray();
    }
    WriteUnknownKeys(w, page);
    w.endObject();
}

// ---------------------------------------------------------------- reading

class Reader {
public:
    QString error;

    std::unique_ptr<ReportTemplate> readTemplate(const QJsonObject& root)
    {
        auto report = std::make_unique<ReportTemplate>();
        if (!readProperties(*report, root, {KeyFormat, KeyVersion, KeyPages}, QString()))
            return nullptr;
        const QJsonValue pages = root.value(KeyPages);
        if (!pages.isUndefined() && !pages.isArray())
            return fail(QString(), KeyPages);
        for (const QJsonValue& pageValue : pages.toArray()) {
            if (!pageValue.isObject())
                return fail(QString(), KeyPages);
            auto page = readPage(pageValue.toObject());
            if (!page)
                return nullptr;
            report->addPage(std::move(page));
        }
        return report;
    }

private:
    std::nullptr_t fail(const QString& where, const QString& key)
    {
        error = QStringLiteral("打印样式格式错误：%1“%2”的值无效").arg(where, key);
        return nullptr;
    }

    bool readProperties(ReportElement& element, const QJsonObject& json,
                        const QStringList& structural, const QString& where)
    {
        QJsonObject unknown;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (structural.contains(it.key()))
                continue;
            const PropertySpec* spec = element.properties().find(it.key());
            if (!spec) {
                unknown.insert(it.key(), it.value());
                continue;
            }
            if (!spec->fromJson(element, it.value())) {
                fail(where, it.key());
                return false;
            }
        }
        element.setUnknownKeys(unknown);
        return true;
    }

    std::unique_ptr<ReportPage> readPage(const QJsonObject& json)
    {
        auto page = std::make_unique<ReportPage>();
        if (!readProperties(*page, json, {KeyBands}, QString()))
            return nullptr;
        const QString where = page->name + u' ';
        const QJsonValue bands = json.value(KeyBands);
        if (!bands.isUndefined() && !bands.isArray())
            return fail(where, KeyBands);
        for (const QJsonValue& bandValue : bands.toArray()) {
            if (!bandValue.isObject())
                return fail(where, KeyBands);
            auto band = readBand(bandValue.toObject(), where);
            if (!band)
                return nullptr;
            page->addBand(std::move(band));
        }
        return page;
    }

    std::unique_ptr<ReportBand> readBand(const QJsonObject& json, const QString& pageWhere)
    {
        auto band = std::make_unique<ReportBand>();
        if (!json.value(KeyKind).isString())
            return fail(pageWhere, KeyKind);
        if (!readProperties(*band, json, {KeyObjects}, pageWhere))
            return nullptr;
        const QString where = pageWhere + band->name + u' ';
        const QJsonValue objects = json.value(KeyObjects);
        if (!objects.isUndefined() && !objects.isArray())
            return fail(where, KeyObjects);
        for (const QJsonValue& objectValue : objects.toArray()) {
            if (!objectValue.isObject())
                return fail(where, KeyObjects);
            auto object = readObject(objectValue.toObject(), where);
            if (!object)
                return nullptr;
            band->addObject(std::move(object));
        }
        return band;
    }

    std::unique_ptr<ReportObject> readObject(const QJsonObject& json, const QString& bandWhere)
    {
        const QString kind = json.value(KeyKind).toString();
        const QString name = json.value(QStringLiteral("name")).toString();
        if (kind.isEmpty())
            return fail(bandWhere + name + u' ', KeyKind);
        if (name.isEmpty())
            return fail(bandWhere, QStringLiteral("name"));
        std::unique_ptr<ReportObject> object = CreateObject(kind, name);
        if (!object)
            object = std::make_unique<UnknownObject>(kind, name);
        if (!readProperties(*object, json, {KeyKind}, bandWhere + name + u' '))
            return nullptr;
        return object;
    }
};

} // namespace

QByteArray TemplateJson::write(const ReportTemplate& report)
{
    JsonWriter w;
    w.beginObject();
    w.key(KeyFormat);
    w.value(QString::fromLatin1(FormatName));
    w.key(KeyVersion);
    w.value(TemplateMigration::CurrentVersion);
    WriteProperties(w, report);
    if (!report.pages().empty()) {
        w.key(KeyPages);
        w.beginArray();
        for (const auto& page : report.pages())
            WritePage(w, *page);
        w.endArray();
    }
    WriteUnknownKeys(w, report);
    w.endObject();
    return w.data();
}

std::unique_ptr<ReportTemplate> TemplateJson::read(const QByteArray& data, QString* error)
{
    auto failWith = [error](const QString& text) -> std::unique_ptr<ReportTemplate> {
        if (error)
            *error = text;
        return nullptr;
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failWith(QStringLiteral("打印样式格式错误：第 %1 个字节处%2")
                            .arg(parseError.offset)
                            .arg(parseError.errorString()));
    QJsonObject root = document.object();
    if (!document.isObject() || root.value(KeyFormat).toString() != QLatin1String(FormatName))
        return failWith(QStringLiteral("不是打印样式文件"));
    QString migrationError;
    if (!TemplateMigration::upgrade(root, &migrationError))
        return failWith(migrationError);

    Reader reader;
    std::unique_ptr<ReportTemplate> report = reader.readTemplate(root);
    if (!report)
        return failWith(reader.error);
    const QStringList duplicates = report->duplicateObjectNames();
    if (!duplicates.isEmpty())
        return failWith(QStringLiteral("打印样式格式错误：对象名称重复：%1")
                            .arg(duplicates.join(QStringLiteral("、"))));
    return report;
}

} // namespace qm::report
