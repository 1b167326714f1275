#pragma once

#include <QString>

#include <memory>

namespace qm::report {

// Simplified → traditional characters for templates printed in traditional
// script (DGBToBig5). The base class leaves text as it is; a dictionary-backed
// converter derives from it, so expressions never depend on the library.
class ChineseConverter {
public:
    virtual ~ChineseConverter() = default;
    virtual QString toTraditional(const QString& simplified) const { return simplified; }

    static const ChineseConverter& unchanged();
    // The installed dictionary (phrases and characters, Taiwan forms when the
    // phrase table for them is installed); text stays unchanged when no
    // dictionary could be opened.
    static const ChineseConverter& standard();
};

// Conversion through the OpenCC dictionaries. A converter is opened once and
// shared; conversion of one text is safe from several threads.
class OpenCcConverter : public ChineseConverter {
public:
    // config: a file name under the dictionary folder ("s2t.json",
    // "s2twp.json") or a full path.
    explicit OpenCcConverter(const QString& config = QStringLiteral("s2t.json"));
    ~OpenCcConverter() override;
    OpenCcConverter(const OpenCcConverter&) = delete;
    OpenCcConverter& operator=(const OpenCcConverter&) = delete;

    bool isValid() const { return m_handle != nullptr; }
    QString errorText() const { return m_error; }
    QString toTraditional(const QString& simplified) const override;

private:
    void* m_handle = nullptr;
    QString m_error;
};

} // namespace qm::report
