#include "report/ChineseConverter.h"

#include <QFileInfo>

#include <opencc/opencc.h>

namespace qm::report {

const ChineseConverter& ChineseConverter::unchanged()
{
    static const ChineseConverter converter;
    return converter;
}

const ChineseConverter& ChineseConverter::standard()
{
    // Character by character with phrase tables: 打印 stays a word, 发 becomes
    // 發 or 髮 by context. The plain traditional table is used (not the
    // Taiwan vocabulary), so a printed note keeps the words the operator typed.
    static const OpenCcConverter converter(QStringLiteral("s2t.json"));
    if (converter.isValid())
        return converter;
    return unchanged();
}

OpenCcConverter::OpenCcConverter(const QString& config)
{
    QString path = config;
    if (!QFileInfo(path).isAbsolute()) {
        for (const char* folder : {"/usr/share/opencc/", "/usr/local/share/opencc/"}) {
            const QString candidate = QLatin1String(folder) + config;
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
    }
    opencc_t handle = opencc_open(path.toLocal8Bit().constData());
    if (handle == reinterpret_cast<opencc_t>(-1)) {
        m_error = QString::fromUtf8(opencc_error());
        return;
    }
    m_handle = handle;
}

OpenCcConverter::~OpenCcConverter()
{
    if (m_handle)
        opencc_close(static_cast<opencc_t>(m_handle));
}

QString OpenCcConverter::toTraditional(const QString& simplified) const
{
    if (!m_handle || simplified.isEmpty())
        return simplified;
    const QByteArray utf8 = simplified.toUtf8();
    char* converted = opencc_convert_utf8(static_cast<opencc_t>(m_handle), utf8.constData(), size_t(utf8.size()));
    if (!converted)
        return simplified;
    const QString result = QString::fromUtf8(converted);
    opencc_convert_utf8_free(converted);
    return result;
}

} // namespace qm::report
